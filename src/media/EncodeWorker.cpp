/*
 * Hands jobs from a producer to one thread through a bounded queue. One mutex guards the queue,
 * the flags and the stored exception, and one condition variable wakes both sides. finish() comes
 * after the last push(), as nothing runs jobs once the thread has ended.
 */
#include "EncodeWorker.h"

namespace lumen {

// m_thread is declared last, so loop() starts only when the members it uses exist.
EncodeWorker::EncodeWorker(std::size_t capacity)
    : m_capacity(capacity)
    , m_thread([this] { loop(); })
{}

EncodeWorker::~EncodeWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_abandoned = true;
        m_closing = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void EncodeWorker::push(std::function<void()> job)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_jobs.size() < m_capacity || m_failure; });
    if (m_failure)
        std::rethrow_exception(m_failure);
    m_jobs.push_back(std::move(job));
    lock.unlock();
    m_changed.notify_all();
}

void EncodeWorker::finish()
{
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    rethrowFailure();
}

void EncodeWorker::rethrowFailure()
{
    std::lock_guard lock(m_mutex);
    if (m_failure)
        std::rethrow_exception(m_failure);
}

void EncodeWorker::loop()
{
    while (true) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [this] { return !m_jobs.empty() || m_closing; });
            // After finish() the queue is drained before this holds; the destructor sets
            // m_abandoned, so waiting jobs are dropped.
            if (m_abandoned || m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        m_changed.notify_all();
        try {
            job();
        } catch (...) {
            std::lock_guard lock(m_mutex);
            m_failure = std::current_exception();
            m_jobs.clear();
            // Wakes a producer waiting for room, whose push() then throws.
            m_changed.notify_all();
            return;
        }
    }
}

} // namespace lumen
