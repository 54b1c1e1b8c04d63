// What the calendar asks of the service: its history of posts (the account's own and those made
// elsewhere), and moving a planned post to another time.
#include "Ayrshare.h"
#include "AyrshareExchange.h"
#include "AyrshareJson.h"
#include "model/PublishError.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace lumen::Ayrshare {

using namespace detail;
using json::isSuccess;
using json::objectOf;
using json::text;

namespace {

std::optional<Channel> channelOf(const QString &platform)
{
    for (Channel c : EnumCases<Channel>::values) {
        if (apiName(c) == platform)
            return c;
    }
    return std::nullopt;
}

QString utcText(const QDateTime &when)
{
    return when.toUTC().toString(Qt::ISODate);
}

} // namespace

std::optional<QDateTime> serviceTime(const QJsonValue &value)
{
    if (value.isString()) {
        const QDateTime when = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
        return when.isValid() ? std::optional(when.toUTC()) : std::nullopt;
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        if (object.value(u"utc"_s).isString())
            return serviceTime(object.value(u"utc"_s));
        if (object.value(u"_seconds"_s).isDouble())
            return QDateTime::fromSecsSinceEpoch(qint64(object.value(u"_seconds"_s).toDouble()), Qt::UTC);
    }
    return std::nullopt;
}

QList<ServicePost> readHistory(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonArray items =
        document.isArray() ? document.array() : document.object().value(u"history"_s).toArray();
    QList<ServicePost> posts;
    for (const QJsonValue &v : items) {
        const QJsonObject item = v.toObject();
        ServicePost post;
        post.id = text(item, "id"_L1).value_or(QString());
        if (post.id.isEmpty())
            continue;
        post.text = text(item, "post"_L1).value_or(QString());
        for (const QJsonValue &p : item.value(u"platforms"_s).toArray()) {
            if (const auto channel = channelOf(p.toString()); channel && !post.channels.contains(*channel))
                post.channels.append(*channel);
        }
        post.status = text(item, "status"_L1).value_or(QString());
        post.schedule = serviceTime(item.value(u"scheduleDate"_s));
        post.created = serviceTime(item.value(u"created"_s)).value_or(QDateTime());
        for (const QJsonValue &m : item.value(u"mediaUrls"_s).toArray()) {
            if (m.isString())
                post.mediaUrls.append(m.toString());
        }
        const auto failedOn = [&post](const QJsonValue &element) {
            const QJsonObject o = element.toObject();
            if (const auto channel = channelOf(o.value(u"platform"_s).toString());
                channel && !post.failed.contains(*channel))
                post.failed.append(*channel);
        };
        for (const QJsonValue &e : item.value(u"errors"_s).toArray())
            failedOn(e);
        for (const QJsonValue &p : item.value(u"postIds"_s).toArray()) {
            if (p.toObject().value(u"status"_s).toString() == u"error"_s)
                failedOn(p);
        }
        // Neither planned nor made: nothing the calendar can place.
        if (!post.schedule && !post.created.isValid())
            continue;
        posts.append(post);
    }
    return posts;
}

QCoro::Task<QList<ServicePost>> history(Connection connection, QString key, QString profileKey, QDateTime from,
                                        QDateTime to)
{
    checkKeys(key, profileKey, {}, false);
    QNetworkRequest ask = request(connection.apiRoot, u"/history"_s, key, profileKey,
                                  {{u"startDate"_s, utcText(from.addDays(-90))},
                                   {u"endDate"_s, utcText(to)},
                                   {u"limit"_s, u"1000"_s}});
    ask.setTransferTimeout(int(connection.timeouts.request.count()));
    auto asking = exchange(connection.network, ask, "GET", {});
    const Response answer = co_await std::move(asking);
    if (isRefused(answer.status))
        throw PublishError(keyRefused);
    if (!isSuccess(answer.status))
        throw PublishError(withoutKey(message(answer.body).value_or(u"Verlauf des Posting-Dienstes nicht abrufbar "
                                                                    "(Fehler "_s +
                                                                    QString::number(answer.status) + u")."_s),
                                      key));
    QList<ServicePost> posts;
    for (ServicePost &post : readHistory(answer.body)) {
        const QDateTime when = post.when();
        if (when >= from && when < to) {
            post.profileKey = profileKey;
            posts.append(post);
        }
    }
    co_return posts;
}

QCoro::Task<> reschedule(Connection connection, QString postId, QDateTime when, QString key, QString profileKey)
{
    checkKeys(key, profileKey, {}, false);
    QNetworkRequest send = request(connection.apiRoot, u"/post"_s, key, profileKey, {});
    send.setTransferTimeout(int(connection.timeouts.request.count()));
    send.setRawHeader("Content-Type", "application/json");
    const QByteArray body =
        QJsonDocument(QJsonObject{{u"id"_s, postId}, {u"scheduleDate"_s, utcText(when)}}).toJson(QJsonDocument::Compact);
    auto sending = exchange(connection.network, send, "PATCH", body);
    const Response answer = co_await std::move(sending);
    if (isRefused(answer.status))
        throw PublishError(keyRefused);
    if (!isSuccess(answer.status) || text(objectOf(answer.body), "status"_L1) == u"error"_s)
        throw PublishError(withoutKey(message(answer.body).value_or(u"Verschieben abgelehnt (Fehler "_s +
                                                                    QString::number(answer.status) + u")."_s),
                                      key));
}

} // namespace lumen::Ayrshare
