#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace lumen {

// Runs jobs one after the other on a thread of its own, in the order they were handed over. The video
// export decodes and filters on its own thread while this one feeds the encoders and the muxer, so the
// two halves overlap instead of taking turns. The queue is short: a full one makes the producer wait,
// which bounds the frames held in memory. The first job that throws stops the worker; its exception
// comes back to the producer at the next hand-over or at finish().
class EncodeWorker
{
public:
    explicit EncodeWorker(std::size_t capacity);
    ~EncodeWorker(); // stops without running what is left
    EncodeWorker(const EncodeWorker &) = delete;
    EncodeWorker &operator=(const EncodeWorker &) = delete;

    void push(std::function<void()> job);
    // Runs everything handed over, then stops; rethrows a job's exception.
    void finish();

private:
    void loop();
    void rethrowFailure();

    std::size_t m_capacity;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_jobs;
    bool m_closing = false;
    bool m_abandoned = false;
    std::exception_ptr m_failure;
    std::thread m_thread;
};

} // namespace lumen
