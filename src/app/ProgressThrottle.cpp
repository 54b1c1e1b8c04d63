#include "ProgressThrottle.h"

#include "app/PublishStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <mutex>

namespace lumen {

struct ProgressThrottle::State
{
    QPointer<PublishStore> store; // read on the main thread only
    QElapsedTimer sinceDelivery;  // main thread only

    std::mutex mutex;
    double latest = 0;
    bool scheduled = false; // a delivery is on its way to the main thread
    bool stopped = false;
};

namespace {

void deliver(const std::shared_ptr<ProgressThrottle::State> &state);

void scheduleDelivery(const std::shared_ptr<ProgressThrottle::State> &state, int delayMs)
{
    if (delayMs <= 0)
        QMetaObject::invokeMethod(QCoreApplication::instance(), [state] { deliver(state); }, Qt::QueuedConnection);
    else
        QTimer::singleShot(delayMs, QCoreApplication::instance(), [state] { deliver(state); });
}

// On the main thread: the latest value goes to the store, unless the last one went less than an
// interval ago; then it waits for the rest of that interval, collecting newer values meanwhile.
void deliver(const std::shared_ptr<ProgressThrottle::State> &state)
{
    double value = 0;
    {
        std::lock_guard lock(state->mutex);
        if (state->stopped) {
            state->scheduled = false;
            return;
        }
        if (state->sinceDelivery.isValid()) {
            const qint64 waited = state->sinceDelivery.elapsed();
            if (waited < ProgressThrottle::intervalMs) {
                scheduleDelivery(state, int(ProgressThrottle::intervalMs - waited));
                return;
            }
        }
        value = state->latest;
        state->scheduled = false;
    }
    state->sinceDelivery.start();
    if (state->store)
        state->store->setPublishProgress(value);
}

} // namespace

ProgressThrottle::ProgressThrottle(PublishStore *store)
    : m_state(std::make_shared<State>())
{
    m_state->store = store;
}

ProgressThrottle::~ProgressThrottle()
{
    stop();
}

std::function<void(double)> ProgressThrottle::reporter() const
{
    return [state = m_state](double fraction) {
        {
            std::lock_guard lock(state->mutex);
            state->latest = fraction;
            if (state->stopped || state->scheduled)
                return;
            state->scheduled = true;
        }
        scheduleDelivery(state, 0);
    };
}

void ProgressThrottle::stop()
{
    bool flush = false;
    double value = 0;
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->stopped)
            return;
        m_state->stopped = true;
        // The step's last value (its end, usually 1) still shows before the next step begins.
        flush = m_state->scheduled;
        value = m_state->latest;
    }
    if (flush && m_state->store)
        m_state->store->setPublishProgress(value);
}

} // namespace lumen
