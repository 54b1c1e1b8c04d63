#pragma once

#include "model/Channel.h"
#include "model/PostOptions.h"
#include "model/PostResult.h"
#include "model/PostType.h"
#include "model/Ratio.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QNetworkRequest>
#include <QJsonValue>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

// The client of the posting service. Stateless: the network access, the service address and both keys
// come in with every call. Failures the user must read are PublishErrors with a German sentence; a
// network that gives no answer at all raises a TransportError; a file that cannot be read a FileError.
// The API key never appears in any message.
namespace lumen::Ayrshare {

// One posting request: the post for the networks that get the same words.
struct Job
{
    QString caption;
    QList<Channel> channels; // channels without a service name are skipped
    PostType postType = PostType::post;
    Ratio ratio = Ratio::portrait;
    // The uploaded media's public addresses in the post's order; several make a carousel.
    QStringList mediaURLs;
    bool isVideo = false; // said to the service only for a post of one medium
    QString location; // as entered, untrimmed
    QString youtubeTitle;
    std::optional<QDateTime> schedule; // absent: publish at once
    QString profileKey;
    // Lets the service recognise a second arrival of the same request and publish it only once.
    // Empty: post() makes a fresh one for the call.
    QString idempotencyKey;
    // Said under the post once it is out; empty: none. Only in a request whose networks take one.
    QString firstComment;
    // Each medium's description, in the media's order (empty where it has none); sent in the option
    // objects of the networks that take descriptions, none when every one is empty.
    QStringList altTexts;
    PostOptions options;

    friend bool operator==(const Job &, const Job &) = default;

    // The developer tool's form: channels and enumerations by raw value, schedule in ISO 8601; the
    // addresses as "mediaURLs" (a list) or, as a job of one medium, "mediaURL"; "firstComment",
    // "altTexts" (a list) and "options" (PostOptions' form) when given.
    [[nodiscard]] static std::optional<Job> fromJson(const QJsonObject &object);
};

// The credentials of the account's own X app. The service refuses every operation on X without them;
// they travel only with a posting request that names X.
struct XApp
{
    QString apiKey;
    QString apiSecret;

    [[nodiscard]] bool isComplete() const { return !apiKey.isEmpty() && !apiSecret.isEmpty(); }
};

// Inactivity timeouts: a request fails when nothing moves for this long. Tests shorten them.
struct Timeouts
{
    std::chrono::milliseconds request{60'000};
    std::chrono::milliseconds post{300'000};
    std::chrono::milliseconds transfer{600'000};
};

// Where and how to reach the service.
struct Connection
{
    QNetworkAccessManager *network = nullptr;
    QUrl apiRoot;
    Timeouts timeouts;
};

// Uploads a local media file in two steps (ask for an upload address, then PUT the file, streamed from
// disk) and returns the file's public address.
// `progress` hears the transfer's progress (0…1).
[[nodiscard]] QCoro::Task<QString> upload(Connection connection, QString file, QString key,
                                          std::function<void(double)> progress = {});

// The platform names, as the service spells them, that have a connected account.
[[nodiscard]] QCoro::Task<QStringList> connectedAccounts(Connection connection, QString key,
                                                         QString profileKey);

// Posts or schedules the job; one result per channel with a service name, in the job's order.
// A job that names X carries the X app's credentials in two headers when both are there.
[[nodiscard]] QCoro::Task<QList<PostResult>> post(Connection connection, Job job, QString key,
                                                  XApp xApp = {});

// Looks a post up at the service by the id it gave the post: one result per channel of `job` (the
// post as it was sent), read like a posting answer. A post the service reports deleted fails on every
// channel with "Gelöscht".
[[nodiscard]] QCoro::Task<QList<PostResult>> lookup(Connection connection, QString postId, Job job, QString key);

// Deletes a post, usually a planned one, at the service by its id. Fails with the service's words.
[[nodiscard]] QCoro::Task<> deletePost(Connection connection, QString postId, QString key, QString profileKey);

// One post the service holds, as its history lists it: the account's own and those made elsewhere
// (the service's web page), planned or sent.
struct ServicePost
{
    QString id;                        // the service's id of the post
    QString text;
    QList<Channel> channels;           // its platforms this program knows
    QString status;                    // the service's: "success", "error", "pending", "processing", …
    std::optional<QDateTime> schedule; // UTC; the time it is planned for
    QDateTime created;                 // UTC
    QStringList mediaUrls;
    QList<Channel> failed;             // the platforms it reported an error for
    QString profileKey;                // the profile it was asked for (the account's own: empty)

    // When the post goes out or went out: its planned time, else when it was made.
    [[nodiscard]] QDateTime when() const { return schedule.value_or(created); }
    friend bool operator==(const ServicePost &, const ServicePost &) = default;
};

// The service's history answer, {"history": [ … ]} or the bare list; items without an id are left
// out. Its times come as text or as an object with "utc" (or "_seconds"); both are read.
[[nodiscard]] QList<ServicePost> readHistory(const QByteArray &body);
[[nodiscard]] std::optional<QDateTime> serviceTime(const QJsonValue &value);

// The posts the service holds for the profile that were made or are planned around [from, to): it
// is asked for the posts made from 90 days before `from` until `to` (a planned post is made before
// its time), the answer kept to the span by each post's time.
[[nodiscard]] QCoro::Task<QList<ServicePost>> history(Connection connection, QString key, QString profileKey,
                                                      QDateTime from, QDateTime to);

// Moves a planned post to another time at the service (its documented update of a scheduled post).
// Fails with the service's words when it refuses.
[[nodiscard]] QCoro::Task<> reschedule(Connection connection, QString postId, QDateTime when, QString key,
                                       QString profileKey);

// Whether an uploaded medium's public address still serves it: false when its server refuses it (a
// 4xx answer to a HEAD request, as an expired or removed upload gets). An address that cannot be
// asked (no connection, a server error) counts as serving: the posting request will tell. No key goes
// along; the address is public.
[[nodiscard]] QCoro::Task<bool> stillServed(Connection connection, QString address);

// ---- the pieces, open for tests and the publish run

// Whether a key can go into a request header as it is: a line break or any other control character
// would end the header there and smuggle the rest in as another header or as the body.
[[nodiscard]] bool isSendable(const QString &key);

// Refuses, with a PublishError naming which key it is, the first key that is not sendable: the API key,
// the profile key, and the X app's credentials when `forX`. Nothing is sent with a refused key.
void checkKeys(const QString &key, const QString &profileKey, const XApp &xApp, bool forX);

// An authenticated request for a path below the API root. The key goes only over https (plain http
// only to this machine, for tests); anything else is "Ungültige Adresse.". A key that is not sendable
// is refused (see checkKeys).
[[nodiscard]] QNetworkRequest request(const QUrl &apiRoot, const QString &path, const QString &key,
                                      const QString &profileKey,
                                      const QList<std::pair<QString, QString>> &query);

// The service's own explanation in an error body, if it gave one.
[[nodiscard]] std::optional<QString> message(const QByteArray &body);

// The JSON body of a posting request.
[[nodiscard]] QJsonObject postBody(const Job &job);

// The results of a posting answer.
[[nodiscard]] QList<PostResult> readPostAnswer(const Job &job, int status, const QByteArray &body);

} // namespace lumen::Ayrshare
