#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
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

    QList<Request> requests;
    qint64 recordLimit = 16 * 1024 * 1024;

Q_SIGNALS:
    void received();

private:
    struct Connection;
    void onConnection();
    void onReadable(QTcpSocket *socket);
    void answer(QTcpSocket *socket);

    QList<Reply> m_replies;
    QHash<QTcpSocket *, std::shared_ptr<Connection>> m_connections;
    QTcpServer m_server; // last: its sockets report their end while the members above still exist
};

} // namespace lumen::test

Q_DECLARE_METATYPE(lumen::test::FakePostingService::Reply)
