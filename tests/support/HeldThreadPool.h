#pragma once

#include <QSemaphore>
#include <QThreadPool>

namespace lumen::test {

// Keeps the shared thread pool's only thread busy, so work handed to it waits until let go. Work that
// comes back in well under a millisecond (a refused connection, a tiny picture) may otherwise be done
// before the call that started it has returned; held, the order of what a test does and what the
// work finds is the test's own.
class HeldThreadPool
{
public:
    HeldThreadPool() : m_threads(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        QThreadPool::globalInstance()->start([this] { m_gate.acquire(); });
    }
    ~HeldThreadPool()
    {
        letGo();
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(m_threads);
    }
    HeldThreadPool(const HeldThreadPool &) = delete;
    HeldThreadPool &operator=(const HeldThreadPool &) = delete;

    void letGo()
    {
        if (!m_released) {
            m_released = true;
            m_gate.release();
        }
    }

private:
    const int m_threads;
    QSemaphore m_gate;
    bool m_released = false;
};

} // namespace lumen::test
