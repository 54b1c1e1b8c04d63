#pragma once

#include <functional>
#include <memory>

namespace lumen {

class PublishStore;

// Hands the progress of one step of a run (the export, the upload) to the store at most 30 times a
// second, however often the worker or the network reports it: the encoder reports every frame and the
// upload every chunk, and each value in the store redraws the window. The latest value always
// arrives, at most one interval late.
//
// Made and stopped on the main thread; the reporter may be called from any thread, also after the
// step has ended or the store has gone. stop() hands a value still waiting to the store at once;
// from then on nothing more reaches it.
class ProgressThrottle
{
public:
    // 34 ms, not 33: that would be 30.3 a second.
    static constexpr int intervalMs = 34;

    explicit ProgressThrottle(PublishStore *store);
    ~ProgressThrottle();
    ProgressThrottle(const ProgressThrottle &) = delete;
    ProgressThrottle &operator=(const ProgressThrottle &) = delete;

    // A fraction 0…1 of the step, callable from any thread.
    [[nodiscard]] std::function<void(double)> reporter() const;
    void stop();

    struct State; // shared with the reporter and the deliveries on their way

private:
    std::shared_ptr<State> m_state;
};

} // namespace lumen
