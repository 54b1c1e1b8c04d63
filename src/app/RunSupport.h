#pragma once

// The pieces the publish run, its retry and the re-send of a recorded post share.
#include "publishing/Ayrshare.h"
#include "history/HistoryEntry.h"
#include "model/PostResult.h"
#include "app/PublishStore.h"

#include <QList>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

namespace lumen {

// The last run's post as it went (or would have gone) to the service, kept for retrying the channels
// that failed. The one-time upload address is not kept: it expires after 30 minutes, while the
// service keeps the uploaded file itself, reachable through its access address, for 30 days.
struct PublishStore::RunRecord
{
    // One posting request of the run: the networks that get the same words.
    struct Request
    {
        Ayrshare::Job job; // its key is the one it goes (or went) out under
        // The history entry that records it: the run's, or a retry's; null when nothing is recorded.
        QUuid entry;
        HistoryRequest::State state = HistoryRequest::State::waiting;
        // Went out and got no answer: sent again, it keeps its key, and it may have posted already.
        bool unanswered = false;
        QList<PostResult> results; // its channels' lines, once sent
    };
    QList<Request> requests;
    // The exports in the post's order, and each one's access address once it is uploaded (empty before).
    QStringList files;
    QStringList addresses;
    // The run's history entry as it was begun; retries' entries are made from it.
    std::optional<HistoryEntry> entry;
    // The history the run is recorded in: a retry after the settings switched to another one still
    // writes there, next to the run's entry.
    HistoryStore *history = nullptr;

    [[nodiscard]] bool allUploaded() const
    {
        return addresses.size() >= files.size() && !addresses.mid(0, files.size()).contains(QString());
    }
    [[nodiscard]] bool anyUnanswered() const
    {
        return std::any_of(requests.cbegin(), requests.cend(), [](const Request &r) { return r.unanswered; });
    }
    // The service channels of every request, in the requests' order.
    [[nodiscard]] QList<Channel> channels() const;
    // The requests of one entry as the history keeps them.
    [[nodiscard]] QList<HistoryRequest> recorded(const QUuid &entry) const;
    // The request that sent `channel` last; -1 when none did.
    [[nodiscard]] int lastRequestOf(Channel channel) const;
};

namespace sending {

// What a failure says to the user: a PublishError's sentence, else the engine's own description.
[[nodiscard]] QString describe(const std::exception_ptr &failure);
// What the user reads for a failed upload or post: a PublishError's sentence as it is, anything else
// is the network's (or the file system's) own description after "Keine Verbindung: ".
[[nodiscard]] QString serviceFailure(const std::exception_ptr &failure);
[[nodiscard]] Ayrshare::XApp storedXApp();
[[nodiscard]] QString freshIdempotencyKey();
// The results of a posting request that went out and got no answer: every channel of it unclear.
[[nodiscard]] QList<PostResult> unclearResults(const QList<Channel> &channels);
// The same for a request refused or never sent, with the words that say why.
[[nodiscard]] QList<PostResult> failedResults(const QList<Channel> &channels, const QString &why);
// What the status line says after an unanswered request.
[[nodiscard]] QString unclearStatus();

// What the failure that ended a sending attempt means for the post, `posting` telling whether the
// posting request itself was under way (rather than the checks or the upload before it).
struct Ending
{
    QString failure;        // the words for the results and the status line
    bool unanswered = false; // the request went out and no answer came: it may have posted
    bool answered = false;   // the service answered the request by refusing it
    bool before = false;     // refused before the request: nothing went out
};
[[nodiscard]] Ending endingOf(const std::exception_ptr &failure, bool posting);

// A recorded outcome as a line of the results sheet.
[[nodiscard]] PostResult resultOf(const HistoryOutcome &outcome);
// `lines` with each of `fresh`'s channels' lines replaced where it stood; the others as they were.
[[nodiscard]] QList<PostResult> replaced(QList<PostResult> lines, const QList<PostResult> &fresh);
[[nodiscard]] QList<HistoryOutcome> replaced(QList<HistoryOutcome> outcomes, const QList<HistoryOutcome> &fresh);

} // namespace sending
} // namespace lumen
