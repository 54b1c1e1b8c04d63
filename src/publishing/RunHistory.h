#pragma once

#include "history/HistoryEntry.h"
#include "model/PostResult.h"

#include <optional>

namespace lumen {

class HistoryStore;

// The history's side of one run or retry: its entry is written, and made durable, before the posting
// request goes out, and completed from the outcome. Without a history it does nothing. A write that
// fails does not stop the run; failed() says so, for the status line.
class RunHistory
{
public:
    explicit RunHistory(HistoryStore *store);

    // Records the entry in state "sending", once; later calls do nothing.
    void begin(HistoryEntry entry);
    [[nodiscard]] bool begun() const { return m_entry.has_value(); }
    [[nodiscard]] const std::optional<HistoryEntry> &entry() const { return m_entry; }
    // Completes the entry from the run's results (one per channel, hand-offs included); an unclear
    // result leaves it interrupted.
    void complete(const QList<PostResult> &results);
    [[nodiscard]] bool failed() const { return m_failed; }

    // One channel's outcome as the history keeps it.
    [[nodiscard]] static HistoryOutcome outcomeOf(const PostResult &result);
    // Every result's outcome, and the service's id of the post (the first one given).
    [[nodiscard]] static std::pair<QList<HistoryOutcome>, QString> outcomesOf(const QList<PostResult> &results);
    // The sentence the status line gets when the history could not be kept.
    [[nodiscard]] static QString failureSentence();

private:
    HistoryStore *m_store;
    std::optional<HistoryEntry> m_entry;
    bool m_failed = false;
};

} // namespace lumen
