#include "FakePostingService.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <QJsonDocument>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace lumen::test {

struct FakePostingService::Connection
{
    QByteArray head; // request line and headers, until the blank line
    bool inBody = false;
    qint64 remaining = 0; // body bytes still to come
    Request request;
};

QJsonObject FakePostingService::Request::json() const
{
    return QJsonDocument::fromJson(body).object();
}

FakePostingService::Reply FakePostingService::Reply::json(int status, const QByteArray &body, int delayMs)
{
    Reply r;
    r.status = status;
    r.headers = {{"Content-Type", "application/json"}};
    r.body = body;
    r.delayMs = delayMs;
    return r;
}

FakePostingService::Reply FakePostingService::Reply::text(int status, const QByteArray &body,
                                                          const QByteArray &contentType)
{
    Reply r;
    r.status = status;
    r.headers = {{"Content-Type", contentType}};
    r.body = body;
    return r;
}

FakePostingService::Reply FakePostingService::Reply::closeConnection()
{
    Reply r;
    r.action = Action::close;
    return r;
}

FakePostingService::Reply FakePostingService::Reply::stall()
{
    Reply r;
    r.action = Action::stall;
    return r;
}

FakePostingService::Reply FakePostingService::Reply::cutOff(int status, const QByteArray &body)
{
    Reply r = json(status, body);
    r.action = Action::cutOff;
    return r;
}

FakePostingService::Reply FakePostingService::Reply::garbage()
{
    Reply r;
    r.action = Action::garbage;
    return r;
}

FakePostingService::FakePostingService(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakePostingService::onConnection);
    m_server.listen(QHostAddress::LocalHost);
}

QUrl FakePostingService::apiRoot() const
{
    return url(u"/api"_s);
}

QUrl FakePostingService::url(const QString &path) const
{
    return QUrl(u"http://127.0.0.1:%1%2"_s.arg(m_server.serverPort()).arg(path));
}

void FakePostingService::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        m_connections.insert(socket, std::make_shared<Connection>());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_connections.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakePostingService::onReadable(QTcpSocket *socket)
{
    const auto state = m_connections.value(socket);
    if (!state)
        return;
    Connection &c = *state;
    while (socket->bytesAvailable() > 0) {
        if (!c.inBody) {
            c.head += socket->read(64 * 1024);
            const qsizetype end = c.head.indexOf("\r\n\r\n");
            if (end < 0)
                continue;
            QByteArray rest = c.head.mid(end + 4);
            const QList<QByteArray> lines = c.head.left(end).split('\n');
            c.head.clear();
            c.request = Request();
            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            c.request.method = requestLine.value(0);
            const QUrl target(QString::fromLatin1(requestLine.value(1)));
            c.request.path = target.path();
            c.request.rawQuery = target.query(QUrl::FullyEncoded).toLatin1();
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    c.request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                             lines[i].mid(colon + 1).trimmed());
            }
            c.remaining = c.request.header("content-length").toLongLong();
            c.inBody = true;
            // Whatever came after the head belongs to the body.
            const qint64 take = std::min<qint64>(rest.size(), c.remaining);
            c.request.bodySize += take;
            c.request.body += rest.left(std::min<qint64>(take, recordLimit));
            c.remaining -= take;
        } else if (c.remaining > 0) {
            const QByteArray chunk = socket->read(std::min<qint64>(c.remaining, 1024 * 1024));
            c.request.bodySize += chunk.size();
            c.remaining -= chunk.size();
            const qint64 room = recordLimit - c.request.body.size();
            if (room > 0)
                c.request.body += chunk.left(room);
        }
        if (c.inBody && c.remaining == 0) {
            c.inBody = false;
            answer(socket);
        }
    }
}

void FakePostingService::answer(QTcpSocket *socket)
{
    const auto state = m_connections.value(socket);
    requests.append(state->request);
    std::optional<Reply> routed = route ? route(state->request) : std::nullopt;
    Reply reply = routed                ? *routed
                  : m_replies.isEmpty() ? Reply::json(500, R"({"message": "no scripted reply"})")
                                        : m_replies.takeFirst();
    Q_EMIT received();

    const QPointer<QTcpSocket> guard(socket);
    auto send = [guard, reply] {
        if (!guard)
            return;
        switch (reply.action) {
        case Reply::Action::stall:
            return;
        case Reply::Action::close:
            guard->abort();
            return;
        case Reply::Action::garbage:
            guard->write("\x01\x02 no HTTP here\r\n\r\n");
            guard->flush();
            guard->disconnectFromHost();
            return;
        case Reply::Action::respond:
        case Reply::Action::cutOff:
            break;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n";
        for (const auto &[name, value] : reply.headers)
            head += name + ": " + value + "\r\n";
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
        if (reply.action == Reply::Action::cutOff) {
            guard->write(head + reply.body.left(reply.body.size() / 2));
            guard->flush();
            guard->disconnectFromHost();
            return;
        }
        guard->write(head + reply.body);
    };
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, this, send);
    else
        send();
}

QString FakePostingService::accessAddress(int n, const QString &extension)
{
    return QStringLiteral("https://cdn.example/m%1.%2").arg(n).arg(extension);
}

void FakePostingService::routeUploads(std::function<int(int)> status)
{
    auto counter = std::make_shared<int>(0);
    route = [this, status, counter](const Request &r) -> std::optional<Reply> {
        if (r.method == "GET" && r.path.endsWith(QStringLiteral("/media/uploadUrl"))) {
            const QString name = r.query().queryItemValue(QStringLiteral("fileName"), QUrl::FullyDecoded);
            static const QRegularExpression position(QStringLiteral("-(\\d+)(-\\(\\d+\\))?\\.(\\w+)$"));
            const QRegularExpressionMatch m = position.match(name);
            const int n = m.hasMatch() ? m.captured(1).toInt() : ++*counter;
            const QString extension = m.hasMatch() ? m.captured(3) : QStringLiteral("jpg");
            return Reply::json(200, QJsonDocument(QJsonObject{{QStringLiteral("uploadUrl"),
                                                               url(QStringLiteral("/bucket/%1").arg(n)).toString()},
                                                              {QStringLiteral("accessUrl"), accessAddress(n, extension)}})
                                        .toJson());
        }
        if (r.method == "PUT" && r.path.startsWith(QStringLiteral("/bucket/"))) {
            const int n = r.path.section(QLatin1Char('/'), -1).toInt();
            return Reply::text(status ? status(n) : 200, {});
        }
        return std::nullopt;
    };
}

} // namespace lumen::test
