#include "Ayrshare.h"

#include "AyrshareExchange.h"
#include "AyrshareJson.h"
#include "TransportError.h"
#include "model/FileError.h"
#include "model/PublishError.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUuid>

#include <qcoro/qcoronetworkreply.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace lumen::Ayrshare {

using json::isSuccess;
using json::objectOf;
using json::text;

// g++ 12 may destroy a temporary twice when it is built inside a co_await expression, so every
// awaited task here is created in a statement of its own first.

namespace {

struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

bool isLoopback(const QString &host)
{
    if (host.compare("localhost"_L1, Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// A request body that can be read through once only.
//
// Qt's HTTP layer sends a request again, unasked, when the connection closes before an answer has
// arrived (up to three more times). For a post that may already be public, or an upload the service
// already stored, that publishes twice. Before sending again Qt rewinds the body, and when the body
// cannot be rewound it gives up with ContentReSendError instead. This body refuses to be rewound as
// soon as a single byte of it has been handed out, so every publishing or uploading request reaches the
// wire at most once.
class SendOnceBody final : public QIODevice
{
public:
    explicit SendOnceBody(std::unique_ptr<QIODevice> source)
        : m_source(std::move(source))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_source->size(); }
    bool seek(qint64 position) override
    {
        if (m_handedOut)
            return position == pos();
        return m_source->seek(position) && QIODevice::seek(position);
    }
    bool reset() override { return seek(0); }
    // Whether any of the body was handed to the network: from then on the request may have arrived.
    [[nodiscard]] bool handedOut() const { return m_handedOut; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 read = m_source->read(data, maxSize);
        if (read > 0)
            m_handedOut = true;
        return read;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    std::unique_ptr<QIODevice> m_source;
    bool m_handedOut = false;
};

} // namespace

namespace detail {

const QString keyRefused = u"Der API-Schlüssel stimmt nicht. Bitte in den Einstellungen prüfen."_s;

QString withoutKey(QString text, const QString &key)
{
    if (!key.isEmpty())
        text.replace(key, u"•••"_s);
    return text;
}

bool isRefused(int status)
{
    return status == 401 || status == 403;
}

QCoro::Task<Response> exchange(QNetworkAccessManager *network, QNetworkRequest request, QByteArray method,
                               QByteArray body, std::unique_ptr<QIODevice> bodyDevice,
                               std::function<void(double)> progress)
{
    if (!network)
        throw TransportError(u"Kein Netzwerkzugang."_s);
    const bool hasBody = bodyDevice || !body.isEmpty() || method == "POST" || method == "PUT";
    std::unique_ptr<QNetworkReply, DeleteLater> reply;
    QPointer<SendOnceBody> sentBody;
    if (hasBody) {
        if (!bodyDevice) {
            auto bytes = std::make_unique<QBuffer>();
            bytes->setData(body);
            bytes->open(QIODevice::ReadOnly);
            bodyDevice = std::move(bytes);
        }
        auto *once = new SendOnceBody(std::move(bodyDevice));
        // Qt would otherwise copy a body it may rewind; the length is known from the body itself.
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        request.setHeader(QNetworkRequest::ContentLengthHeader, once->size());
        // The once-only guarantee is the HTTP/1.1 layer's, checked against a server that drops the
        // connection; HTTP/2 would replay unanswered streams on its own terms. One request per run
        // gains nothing from multiplexing.
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        reply.reset(network->sendCustomRequest(request, method, once));
        once->setParent(reply.get());
        sentBody = once;
    } else {
        reply.reset(network->sendCustomRequest(request, method));
    }
    if (progress) {
        QObject::connect(reply.get(), &QNetworkReply::uploadProgress, reply.get(),
                         [progress](qint64 sent, qint64 total) {
                             if (total > 0)
                                 progress(double(sent) / double(total));
                         });
    }
    co_await reply.get();

    const QNetworkReply::NetworkError error = reply->error();
    // Network-layer and proxy errors (1…199) mean no complete answer, even if a status line came in:
    // a body cut off halfway must not be read as an answer. A refused re-send means the connection
    // went down after the request had gone out, with no answer.
    if (error == QNetworkReply::ContentReSendError) {
        // Qt describes the refused re-send as "Unknown error"; what happened is its "Connection closed".
        throw UnansweredError(QCoreApplication::translate("QHttp", "Connection closed"));
    }
    if (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) {
        // A body that reached the network may have been acted on; one that never left was not.
        if (sentBody && sentBody->handedOut())
            throw UnansweredError(reply->errorString());
        throw TransportError(reply->errorString());
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    co_return Response{status.isValid() ? status.toInt() : 0, reply->readAll()};
}

} // namespace detail

using namespace detail;

bool isSendable(const QString &key)
{
    // Control characters of every range (C0, DEL, C1) and the Unicode line and paragraph separators:
    // no key holds them, and a header cannot carry the first ones.
    return std::none_of(key.cbegin(), key.cend(), [](QChar c) {
        const QChar::Category category = c.category();
        return category == QChar::Other_Control || category == QChar::Separator_Line ||
               category == QChar::Separator_Paragraph;
    });
}

void checkKeys(const QString &key, const QString &profileKey, const XApp &xApp, bool forX)
{
    if (!isSendable(key)) {
        throw PublishError(
            u"Der API-Schlüssel enthält einen Zeilenumbruch oder ein Steuerzeichen und wird so "
            u"nicht gesendet. Bitte in den Einstellungen neu einfügen."_s);
    }
    if (!isSendable(profileKey)) {
        throw PublishError(u"Der Profil-Schlüssel des Kunden enthält einen Zeilenumbruch oder ein "
                           u"Steuerzeichen und wird so nicht gesendet. Bitte beim Kunden neu eintragen."_s);
    }
    if (forX && (!isSendable(xApp.apiKey) || !isSendable(xApp.apiSecret))) {
        throw PublishError(
            u"Die Schlüssel der X-App enthalten einen Zeilenumbruch oder ein Steuerzeichen und "
            u"werden so nicht gesendet. Bitte in den Einstellungen neu einfügen."_s);
    }
}

QNetworkRequest request(const QUrl &apiRoot, const QString &path, const QString &key,
                        const QString &profileKey, const QList<std::pair<QString, QString>> &query)
{
    checkKeys(key, profileKey, XApp(), false);
    QUrl url(apiRoot.toString(QUrl::FullyEncoded) + path, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        throw PublishError(u"Ungültige Adresse."_s);
    const bool secure = url.scheme() == "https"_L1 || (url.scheme() == "http"_L1 && isLoopback(url.host()));
    if (!secure)
        throw PublishError(u"Ungültige Adresse."_s);
    if (!query.isEmpty()) {
        // Every reserved character of names and values is encoded, "+" and "&" included, so the service
        // reads back exactly the file name it was given.
        QStringList items;
        for (const auto &[name, value] : query) {
            items.append(QString::fromLatin1(QUrl::toPercentEncoding(name)) + u'=' +
                         QString::fromLatin1(QUrl::toPercentEncoding(value)));
        }
        url.setQuery(items.join(u'&'), QUrl::StrictMode);
        if (!url.isValid())
            throw PublishError(u"Ungültige Adresse."_s);
    }
    QNetworkRequest r(url);
    r.setTransferTimeout(60'000);
    // The key must not follow a redirect to another host.
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    r.setRawHeader("Authorization", "Bearer " + key.toUtf8());
    if (!profileKey.isEmpty())
        r.setRawHeader("Profile-Key", profileKey.toUtf8());
    return r;
}

std::optional<QString> message(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    if (auto m = text(object, "message"_L1))
        return m;
    const QJsonArray errors = object.value("errors"_L1).toArray();
    if (!errors.isEmpty() && errors.first().isObject())
        return text(errors.first().toObject(), "message"_L1);
    return std::nullopt;
}

QCoro::Task<QString> upload(Connection connection, QString file, QString key,
                            std::function<void(double)> progress)
{
    const QString suffix = QFileInfo(file).suffix().toLower();
    const bool isVideo = suffix == "mp4"_L1 || suffix == "mov"_L1;
    const QString contentKind = isVideo ? suffix : u"jpg"_s;
    const QString fileName = QFileInfo(file).fileName().replace(u' ', u'-');

    QNetworkRequest ask = request(connection.apiRoot, u"/media/uploadUrl"_s, key, QString(),
                                  {{u"fileName"_s, fileName}, {u"contentType"_s, contentKind}});
    ask.setTransferTimeout(int(connection.timeouts.request.count()));
    auto asking = exchange(connection.network, ask, "GET", {});
    const Response answer = co_await std::move(asking);
    if (isRefused(answer.status))
        throw PublishError(keyRefused);

    const QJsonObject object = objectOf(answer.body);
    const auto uploadUrl = text(object, "uploadUrl"_L1);
    const auto accessUrl = text(object, "accessUrl"_L1);
    const QUrl target(uploadUrl.value_or(QString()), QUrl::StrictMode);
    // Only a web address is a place to send the file to; a file: address would write to this machine.
    const bool usable = answer.status == 200 && uploadUrl && accessUrl && target.isValid() &&
                        (target.scheme() == "https"_L1 || target.scheme() == "http"_L1) &&
                        !target.host().isEmpty();
    if (!usable) {
        throw PublishError(withoutKey(
            message(answer.body)
                .value_or(u"Hochladen nicht möglich (Fehler "_s + QString::number(answer.status) + u")."_s),
            key));
    }

    auto body = std::make_unique<QFile>(file);
    if (!body->open(QIODevice::ReadOnly))
        throw FileError(body->errorString());
    QNetworkRequest transfer(target);
    transfer.setTransferTimeout(int(connection.timeouts.transfer.count()));
    const QString contentType =
        text(object, "contentType"_L1).value_or(isVideo ? u"video/mp4"_s : u"image/jpeg"_s);
    transfer.setRawHeader("Content-Type", contentType.toUtf8());
    auto sending = exchange(connection.network, transfer, "PUT", {}, std::move(body), progress);
    const Response sent = co_await std::move(sending);
    if (!isSuccess(sent.status))
        throw PublishError(u"Hochladen fehlgeschlagen (Fehler "_s + QString::number(sent.status) + u")."_s);
    co_return *accessUrl;
}

QCoro::Task<QStringList> connectedAccounts(Connection connection, QString key, QString profileKey)
{
    QNetworkRequest ask = request(connection.apiRoot, u"/user"_s, key, profileKey, {});
    ask.setTransferTimeout(int(connection.timeouts.request.count()));
    auto asking = exchange(connection.network, ask, "GET", {});
    const Response answer = co_await std::move(asking);
    if (isRefused(answer.status))
        throw PublishError(keyRefused);
    if (!isSuccess(answer.status)) {
        throw PublishError(withoutKey(message(answer.body)
                                          .value_or(u"Verbindungen nicht abrufbar (Fehler "_s +
                                                    QString::number(answer.status) + u")."_s),
                                      key));
    }
    const QJsonDocument document = QJsonDocument::fromJson(answer.body);
    if (!document.isObject())
        throw PublishError(u"Antwort vom Posting-Dienst nicht lesbar."_s);
    const QJsonValue accounts = document.object().value("activeSocialAccounts"_L1);
    QStringList names;
    if (!accounts.isArray())
        co_return names;
    for (const QJsonValue &v : accounts.toArray()) {
        if (!v.isString())
            co_return QStringList(); // not an array of texts
        names.append(v.toString());
    }
    co_return names;
}

QCoro::Task<QList<PostResult>> post(Connection connection, Job job, QString key, XApp xApp)
{
    const bool forX = job.channels.contains(Channel::x);
    checkKeys(key, job.profileKey, xApp, forX);
    QNetworkRequest send = request(connection.apiRoot, u"/post"_s, key, job.profileKey, {});
    send.setTransferTimeout(int(connection.timeouts.post.count()));
    send.setRawHeader("Content-Type", "application/json");
    if (forX && xApp.isComplete()) {
        send.setRawHeader("X-Twitter-OAuth1-Api-Key", xApp.apiKey.toUtf8());
        send.setRawHeader("X-Twitter-OAuth1-Api-Secret", xApp.apiSecret.toUtf8());
    }
    if (job.idempotencyKey.isEmpty())
        job.idempotencyKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QByteArray body = QJsonDocument(postBody(job)).toJson(QJsonDocument::Compact);
    auto posting = exchange(connection.network, send, "POST", body);
    const Response answer = co_await std::move(posting);
    if (isRefused(answer.status))
        throw PublishError(keyRefused);
    QList<PostResult> results = readPostAnswer(job, answer.status, answer.body);
    for (PostResult &r : results)
        r.detail = withoutKey(withoutKey(withoutKey(r.detail, key), xApp.apiKey), xApp.apiSecret);
    co_return results;
}

QCoro::Task<QList<PostResult>> lookup(Connection connection, QString postId, Job job, QString key)
{
    // The id is the service's, but it becomes part of the path: encoded, it cannot leave it.
    QNetworkRequest ask = request(connection.apiRoot, u"/post/"_s + QString::fromLatin1(QUrl::toPercentEncoding(postId)),
                                  key, job.profileKey, {});
    ask.setTransferTimeout(int(connection.timeouts.request.count()));
    auto asking = exchange(connection.network, ask, "GET", {});
    const Response answer = co_await std::move(asking);
    if (isRefused(answer.status))
        throw PublishError(keyRefused);
    if (!isSuccess(answer.status))
        throw PublishError(withoutKey(message(answer.body).value_or(u"Status nicht abrufbar (Fehler "_s +
                                                                    QString::number(answer.status) + u")."_s),
                                      key));
    if (text(objectOf(answer.body), "status"_L1) == u"deleted"_s) {
        QList<PostResult> deleted;
        for (Channel c : job.channels) {
            if (apiName(c))
                deleted.append(PostResult{QUuid::createUuid(), displayName(c), false, u"Gelöscht"_s});
        }
        co_return deleted;
    }
    QList<PostResult> results = readPostAnswer(job, answer.status, answer.body);
    for (PostResult &r : results) {
        if (r.servicePostId.isEmpty())
            r.servicePostId = postId;
    }
    co_return results;
}

QCoro::Task<bool> stillServed(Connection connection, QString address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"https"_s && url.scheme() != u"http"_s))
        co_return false;
    QNetworkRequest ask(url);
    ask.setTransferTimeout(int(connection.timeouts.request.count()));
    try {
        auto asking = exchange(connection.network, ask, "HEAD", {});
        const Response answer = co_await std::move(asking);
        co_return answer.status < 400 || answer.status >= 500;
    } catch (const TransportError &) {
        co_return true;
    }
}

QCoro::Task<> deletePost(Connection connection, QString postId, QString key, QString profileKey)
{
    checkKeys(key, profileKey, {}, false);
    QNetworkRequest send = request(connection.apiRoot, u"/post"_s, key, profileKey, {});
    send.setTransferTimeout(int(connection.timeouts.request.count()));
    send.setRawHeader("Content-Type", "application/json");
    const QByteArray body = QJsonDocument(QJsonObject{{u"id"_s, postId}}).toJson(QJsonDocument::Compact);
    auto sending = exchange(connection.network, send, "DELETE", body);
    const Response answer = co_await std::move(sending);
    if (isRefused(answer.status))
        throw PublishError(keyRefused);
    if (!isSuccess(answer.status) || text(objectOf(answer.body), "status"_L1) == u"error"_s)
        throw PublishError(withoutKey(message(answer.body).value_or(u"Löschen fehlgeschlagen (Fehler "_s +
                                                                    QString::number(answer.status) + u")."_s),
                                      key));
}

} // namespace lumen::Ayrshare
