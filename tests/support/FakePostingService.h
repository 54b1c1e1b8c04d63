#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <optional>

class QTcpSocket;

namespace lumen::test {

// A real HTTP/1.1 server on 127.0.0.1 standing in for the posting service. It records every request
// and answers from a script, in order: a status with headers and body, a closed connection, silence,
// an answer cut off halfway, or a few bytes that are not HTTP at all.
class FakePostingService : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QString path;                          // decoded path
        QByteArray rawQuery;                   // as sent, still percent-encoded
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;                       // at most `recordLimit` bytes
        qint64 bodySize = 0;                   // all bytes received

        [[nodiscard]] bool has(const QByteArray &name) const { return headers.contains(name.toLower()); }
        [[nodiscard]] QByteArray header(const QByteArray &name) const
        {
            return headers.value(name.toLower());
        }
        [[nodiscard]] QUrlQuery query() const { return QUrlQuery(QString::fromLatin1(rawQuery)); }
        [[nodiscard]] QJsonObject json() const;
    };

    struct Reply
    {
        enum class Action { respond, close, stall, cutOff, garbage };
        Action action = Action::respond;
        int status = 200;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
        int delayMs = 0;

        static Reply json(int status, const QByteArray &body, int delayMs = 0);
        static Reply text(int status, const QByteArray &body, const QByteArray &contentType = "text/html");
        static Reply closeConnection();
        static Reply stall();
        // Announces the whole body, sends half of it and closes.
        static Reply cutOff(int status, const QByteArray &body);
        // Answers with a line that is no status line, then closes.
        static Reply garbage();
    };

    explicit FakePostingService(QObject *parent = nullptr);

    // The API root to configure the client with: http://127.0.0.1:PORT/api
    [[nodiscard]] QUrl apiRoot() const;
    // Any address on this server.
    [[nodiscard]] QUrl url(const QString &path) const;

    void enqueue(Reply reply) { m_replies.append(std::move(reply)); }

    // Answers a request by what it is rather than by its place in the script, where the order of
    // arrival is not fixed (uploads under way side by side); what it leaves unanswered takes the
    // script's next reply.
    std::function<std::optional<Reply>(const Request &)> route;

    // A route for uploads of a post's media: the upload address of the medium at position n (read from
    // the export's name, "… <n>.jpg") is /bucket/<n> on this server and its access address
    // "https://cdn.example/m<n>.<ext>"; the upload itself is answered with `status(n)` (200 when none).
    // Every other request is left to the script.
    void routeUploads(std::function<int(int)> status = {});
    [[nodiscard]] static QString accessAddress(int n, const QString &extension = QStringLiteral("jpg"));

    // The posts the service holds, by profile key (empty: the account's own), each as its history lists
    // it: "id", "post", "platforms", "postIds", "errors", "status", "type", "created" and "scheduleDate"
    // in either of the forms the service writes it.
    QHash<QString, QList<QJsonObject>> held;

    // How a post's time is written: the object {"_seconds", "_nanoseconds", "utc"} the service sends
    // now, or the text it announced it will send instead.
    enum class TimeForm { object, text };
    [[nodiscard]] static QJsonValue serviceTime(const QDateTime &when, TimeForm form);
    // A post as the history lists it, made at `created`, planned for `schedule` when there is one.
    [[nodiscard]] static QJsonObject servicePost(const QString &id, const QString &text,
                                                 const QStringList &platforms, const QString &status,
                                                 const QDateTime &created,
                                                 const std::optional<QDateTime> &schedule = std::nullopt,
                                                 TimeForm form = TimeForm::object);

    // Adds to the route a service over `held`, for the profile the Profile-Key header names:
    // GET /history answers {"history": [...]}, newest made first, kept to the posts made between
    // "startDate" and "endDate" (else in the last "lastDays", 30 when not given, 0: all) and to "limit";
    // PATCH /post {"id", "scheduleDate"} moves a pending post and answers {"status": "success", "id"},
    // else 400 with {"status": "error", "message"}. What it does not answer goes on to the route
    // before it (uploads, say), then to the script.
    void routeHistory();

    QList<Request> requests;
    qint64 recordLimit = 16 * 1024 * 1024;

Q_SIGNALS:
    void received();

private:
    struct Connection;
    [[nodiscard]] Reply historyOf(const Request &request) const;
    [[nodiscard]] Reply reschedule(const Request &request);
    void onConnection();
    void onReadable(QTcpSocket *socket);
    void answer(QTcpSocket *socket);

    QList<Reply> m_replies;
    QHash<QTcpSocket *, std::shared_ptr<Connection>> m_connections;
    QTcpServer m_server; // last: its sockets report their end while the members above still exist
};

} // namespace lumen::test

Q_DECLARE_METATYPE(lumen::test::FakePostingService::Reply)
