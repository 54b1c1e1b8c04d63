#include "FakePostingService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QRegularExpression>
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

QJsonValue FakePostingService::serviceTime(const QDateTime &when, TimeForm form)
{
    const QDateTime utc = when.toUTC();
    if (form == TimeForm::text)
        return utc.toString(Qt::ISODateWithMs);
    const qint64 ms = utc.toMSecsSinceEpoch();
    return QJsonObject{{u"_seconds"_s, double(ms / 1000)},
                       {u"_nanoseconds"_s, double(ms % 1000) * 1e6},
                       {u"utc"_s, utc.toString(Qt::ISODate)}};
}

QJsonObject FakePostingService::servicePost(const QString &id, const QString &text,
                                            const QStringList &platforms, const QString &status,
                                            const QDateTime &created,
                                            const std::optional<QDateTime> &schedule, TimeForm form)
{
    QJsonArray postIds;
    if (status == "success"_L1) {
        for (const QString &p : platforms)
            postIds.append(
                QJsonObject{{u"platform"_s, p}, {u"status"_s, u"success"_s}, {u"id"_s, id + u'-' + p}});
    }
    QJsonObject post{{u"id"_s, id},
                     {u"post"_s, text},
                     {u"platforms"_s, QJsonArray::fromStringList(platforms)},
                     {u"postIds"_s, postIds},
                     {u"errors"_s, QJsonArray()},
                     {u"status"_s, status},
                     {u"type"_s, schedule ? u"scheduled"_s : u"immediate"_s},
                     {u"created"_s, created.toUTC().toString(Qt::ISODateWithMs)}};
    if (schedule)
        post.insert(u"scheduleDate"_s, serviceTime(*schedule, form));
    return post;
}

namespace {

QDateTime timeOf(const QJsonValue &value)
{
    if (value.isObject())
        return timeOf(value.toObject().value(u"utc"_s));
    return QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
}

FakePostingService::Reply refusal(const QString &message)
{
    return FakePostingService::Reply::json(
        400, QJsonDocument(QJsonObject{{u"status"_s, u"error"_s}, {u"message"_s, message}}).toJson());
}

} // namespace

FakePostingService::Reply FakePostingService::historyOf(const Request &request) const
{
    const QUrlQuery query = request.query();
    const auto asked = [&query](const QString &name) {
        return query.queryItemValue(name, QUrl::FullyDecoded);
    };
    QDateTime start = QDateTime::fromString(asked(u"startDate"_s), Qt::ISODateWithMs);
    const QDateTime end = QDateTime::fromString(asked(u"endDate"_s), Qt::ISODateWithMs);
    if (!start.isValid() && !end.isValid()) {
        const int lastDays = query.hasQueryItem(u"lastDays"_s) ? asked(u"lastDays"_s).toInt() : 30;
        if (lastDays > 0)
            start = QDateTime::currentDateTimeUtc().addDays(-lastDays);
    }
    const int limit = query.hasQueryItem(u"limit"_s) ? asked(u"limit"_s).toInt() : 25;

    QList<QJsonObject> posts;
    for (const QJsonObject &post : held.value(QString::fromUtf8(request.header("Profile-Key")))) {
        const QDateTime created = timeOf(post.value(u"created"_s));
        if ((!start.isValid() || created >= start) && (!end.isValid() || created <= end))
            posts.append(post);
    }
    std::stable_sort(posts.begin(), posts.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return timeOf(a.value(u"created"_s)) > timeOf(b.value(u"created"_s));
    });
    QJsonArray history;
    for (const QJsonObject &post : posts.first(std::min<qsizetype>(posts.size(), std::max(limit, 0))))
        history.append(post);
    return Reply::json(200, QJsonDocument(QJsonObject{{u"history"_s, history}}).toJson());
}

FakePostingService::Reply FakePostingService::reschedule(const Request &request)
{
    const QJsonObject body = request.json();
    const QString id = body.value(u"id"_s).toString();
    const QDateTime when = QDateTime::fromString(body.value(u"scheduleDate"_s).toString(), Qt::ISODate);
    if (!when.isValid())
        return refusal(u"scheduleDate must be a date in UTC: YYYY-MM-DDThh:mm:ssZ."_s);
    QList<QJsonObject> &posts = held[QString::fromUtf8(request.header("Profile-Key"))];
    const auto it = std::find_if(posts.begin(), posts.end(),
                                 [&id](const QJsonObject &p) { return p.value(u"id"_s).toString() == id; });
    if (it == posts.end())
        return refusal(u"Post id not found."_s);
    if (it->value(u"status"_s).toString() != "pending"_L1 || !it->contains(u"scheduleDate"_s))
        return refusal(u"Only a scheduled post that is pending can be updated."_s);
    const TimeForm form = it->value(u"scheduleDate"_s).isString() ? TimeForm::text : TimeForm::object;
    it->insert(u"scheduleDate"_s, serviceTime(when, form));
    return Reply::json(200, QJsonDocument(QJsonObject{{u"status"_s, u"success"_s}, {u"id"_s, id}}).toJson());
}

void FakePostingService::routeHistory()
{
    auto before = route;
    route = [this, before](const Request &r) -> std::optional<Reply> {
        if (r.method == "GET" && r.path.endsWith(u"/history"_s))
            return historyOf(r);
        if (r.method == "PATCH" && r.path.endsWith(u"/post"_s))
            return reschedule(r);
        return before ? before(r) : std::nullopt;
    };
}

} // namespace lumen::test
