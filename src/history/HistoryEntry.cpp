#include "HistoryEntry.h"

#include "model/Enumeration.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QMessageAuthenticationCode>

using namespace Qt::StringLiterals;

namespace lumen {

QString rawValue(HistoryEntry::Kind kind)
{
    switch (kind) {
    case HistoryEntry::Kind::run:
        return u"run"_s;
    case HistoryEntry::Kind::retry:
        return u"retry"_s;
    case HistoryEntry::Kind::draft:
        break;
    }
    return u"draft"_s;
}

QString rawValue(HistoryEntry::State state)
{
    switch (state) {
    case HistoryEntry::State::sending:
        return u"sending"_s;
    case HistoryEntry::State::done:
        return u"done"_s;
    case HistoryEntry::State::interrupted:
        return u"interrupted"_s;
    case HistoryEntry::State::deleted:
        return u"deleted"_s;
    case HistoryEntry::State::draft:
        break;
    }
    return u"draft"_s;
}

QString HistoryMedium::name() const
{
    return QFileInfo(medium.url.toLocalFile()).fileName();
}

QJsonObject HistoryMedium::toJson() const
{
    QJsonObject object = mediumToJson(medium);
    object[u"size"_s] = double(size);
    object[u"export"_s] = exportPath;
    object[u"accessUrl"_s] = accessUrl;
    return object;
}

std::optional<HistoryMedium> HistoryMedium::fromJson(const QJsonObject &object)
{
    const std::optional<MediaItem> medium = mediumFromJson(object);
    if (!medium)
        return std::nullopt;
    return HistoryMedium{*medium, qint64(object.value(u"size"_s).toDouble()), object.value(u"export"_s).toString(),
                         object.value(u"accessUrl"_s).toString()};
}

namespace {

QJsonObject outcomeToJson(const HistoryOutcome &o)
{
    return QJsonObject{{u"channel"_s, o.channel},
                       {u"ok"_s, o.ok},
                       {u"link"_s, o.link},
                       {u"postId"_s, o.postId},
                       {u"error"_s, o.error}};
}

HistoryOutcome outcomeFromJson(const QJsonObject &o)
{
    return HistoryOutcome{o.value(u"channel"_s).toString(), o.value(u"ok"_s).toBool(), o.value(u"link"_s).toString(),
                          o.value(u"postId"_s).toString(), o.value(u"error"_s).toString()};
}

QString stateName(HistoryRequest::State state)
{
    switch (state) {
    case HistoryRequest::State::waiting:
        return u"waiting"_s;
    case HistoryRequest::State::sent:
        return u"sent"_s;
    case HistoryRequest::State::answered:
        break;
    }
    return u"answered"_s;
}

} // namespace

QJsonObject HistoryRequest::toJson() const
{
    QJsonArray channelList;
    for (Channel c : channels)
        channelList.append(rawValue(c));
    QJsonArray outcomeList;
    for (const HistoryOutcome &o : outcomes)
        outcomeList.append(outcomeToJson(o));
    return QJsonObject{{u"channels"_s, channelList},   {u"idempotencyKey"_s, idempotencyKey},
                       {u"state"_s, stateName(state)}, {u"postId"_s, servicePostId},
                       {u"outcomes"_s, outcomeList}};
}

std::optional<HistoryRequest> HistoryRequest::fromJson(const QJsonObject &object)
{
    HistoryRequest request;
    for (const QJsonValue &v : object.value(u"channels"_s).toArray()) {
        if (const auto channel = lumen::fromJson<Channel>(v))
            request.channels.append(*channel);
    }
    request.idempotencyKey = object.value(u"idempotencyKey"_s).toString();
    // Without its channels or its key a request cannot be told from another, nor sent again safely.
    if (request.channels.isEmpty() || request.idempotencyKey.isEmpty())
        return std::nullopt;
    const QString state = object.value(u"state"_s).toString();
    request.state = state == u"answered"_s ? State::answered
                    : state == u"sent"_s   ? State::sent
                                           : State::waiting;
    request.servicePostId = object.value(u"postId"_s).toString();
    for (const QJsonValue &v : object.value(u"outcomes"_s).toArray())
        request.outcomes.append(outcomeFromJson(v.toObject()));
    return request;
}

QList<HistoryRequest> HistoryEntry::recordedRequests() const
{
    if (!requests.isEmpty())
        return requests;
    const QList<Channel> sent = sentChannels();
    if (idempotencyKey.isEmpty() || sent.isEmpty())
        return {};
    HistoryRequest one;
    one.channels = sent;
    one.idempotencyKey = idempotencyKey;
    one.state = state == State::done || state == State::deleted ? HistoryRequest::State::answered
                                                                 : HistoryRequest::State::sent;
    one.servicePostId = servicePostId;
    return {one};
}

QString HistoryEntry::mediaName() const
{
    if (media.size() > 1)
        return u"%1 Medien"_s.arg(media.size());
    return mediaSource.isEmpty() ? QString() : QFileInfo(mediaSource).fileName();
}

QList<HistoryMedium> HistoryEntry::recordedMedia() const
{
    if (!media.isEmpty() || mediaSource.isEmpty())
        return media;
    HistoryMedium one;
    one.medium.url = QUrl::fromLocalFile(mediaSource);
    one.medium.kind = isVideo ? MediaItem::Kind::video : MediaItem::Kind::image;
    one.size = mediaSize;
    one.exportPath = exportPath;
    one.accessUrl = accessUrl;
    return {one};
}

void HistoryEntry::setMedia(QList<HistoryMedium> list)
{
    media = std::move(list);
    const HistoryMedium first = media.value(0);
    mediaSource = media.isEmpty() ? QString() : first.medium.url.toLocalFile();
    mediaSize = first.size;
    isVideo = !media.isEmpty() && first.medium.kind == MediaItem::Kind::video;
    exportPath = first.exportPath;
    accessUrl = first.accessUrl;
}

Composition HistoryEntry::content() const
{
    Composition post;
    post.caption = caption;
    post.channels = channels;
    post.postType = postType;
    post.ratio = ratio;
    post.location = location;
    post.youtubeTitle = youtubeTitle;
    post.music = music;
    post.musicFile = musicFile;
    post.musicVolume = musicVolume;
    post.originalVolume = originalVolume;
    post.schedule = schedule;
    for (const HistoryMedium &m : recordedMedia())
        post.media.append(m.medium);
    post.readWords(words);
    return post;
}

void HistoryEntry::setContent(const Composition &post)
{
    caption = post.caption;
    channels = post.channels;
    postType = post.postType;
    ratio = post.ratio;
    location = post.location;
    youtubeTitle = post.youtubeTitle;
    music = post.music;
    musicFile = post.musicFile;
    musicVolume = post.musicVolume;
    originalVolume = post.originalVolume;
    schedule = post.schedule;
    QList<HistoryMedium> list;
    for (const MediaItem &m : post.media) {
        HistoryMedium recorded;
        recorded.medium = m;
        // The preview is the composer's, not the history's.
        recorded.medium.preview = QImage();
        recorded.size = QFileInfo(m.url.toLocalFile()).size();
        list.append(recorded);
    }
    setMedia(std::move(list));
    words = post.wordsToJson();
}

QString HistoryEntry::profileProofFor(const QString &profileKey) const
{
    // Profile keys are long random tokens the service makes, so a hash keyed per entry cannot be
    // turned back into one; the prefix keeps the proof from meaning anything elsewhere.
    return QString::fromLatin1(QMessageAuthenticationCode::hash(u"lumen-profile:"_s.append(profileKey).toUtf8(),
                                                                id.toRfc4122(), QCryptographicHash::Sha256)
                                   .toHex());
}

QList<Channel> HistoryEntry::sentChannels() const
{
    QList<Channel> sent;
    for (Channel c : requestChannels.isEmpty() ? channels : requestChannels) {
        if (apiName(c))
            sent.append(c);
    }
    return sent;
}

QString HistoryEntry::stateText() const
{
    switch (state) {
    case State::sending:
        return u"Wird gesendet …"_s;
    case State::done:
        return schedule ? u"eingeplant"_s : u"gesendet"_s;
    case State::interrupted:
        return u"Unterbrochen – ob der Beitrag ankam, ist unklar."_s;
    case State::deleted:
        return u"Geplanter Beitrag gelöscht."_s;
    case State::draft:
        break;
    }
    return u"Entwurf"_s;
}

QJsonObject HistoryEntry::toJson() const
{
    QJsonArray channelList;
    for (Channel c : channels)
        channelList.append(rawValue(c));
    QJsonArray outcomeList;
    for (const HistoryOutcome &o : outcomes)
        outcomeList.append(outcomeToJson(o));
    QJsonArray requestList;
    for (const HistoryRequest &r : requests)
        requestList.append(r.toJson());
    QJsonArray mediaList;
    for (const HistoryMedium &m : recordedMedia())
        mediaList.append(m.toJson());
    QJsonArray requestChannelList;
    for (Channel c : requestChannels)
        requestChannelList.append(rawValue(c));
    const auto iso = [](const QDateTime &t) { return t.toUTC().toString(Qt::ISODate); };
    return QJsonObject{
        {u"id"_s, id.toString(QUuid::WithoutBraces)},
        {u"time"_s, iso(created)},
        {u"kind"_s, rawValue(kind)},
        {u"state"_s, rawValue(state)},
        {u"customerId"_s, customerId ? QJsonValue(customerId->toString(QUuid::WithoutBraces)) : QJsonValue()},
        {u"customer"_s, customerName},
        {u"member"_s, member},
        {u"caption"_s, caption},
        {u"channels"_s, channelList},
        {u"postType"_s, rawValue(postType)},
        {u"ratio"_s, rawValue(ratio)},
        {u"location"_s, location},
        {u"music"_s, rawValue(music)},
        {u"musicFile"_s, musicFile},
        {u"musicVolume"_s, musicVolume},
        {u"originalVolume"_s, originalVolume},
        {u"schedule"_s, schedule ? QJsonValue(iso(*schedule)) : QJsonValue()},
        {u"medium"_s, mediaName()},
        {u"mediumSize"_s, double(mediaSize)},
        {u"export"_s, exportPath},
        {u"accessUrl"_s, accessUrl},
        {u"idempotencyKey"_s, idempotencyKey},
        {u"requestChannels"_s, requestChannelList},
        {u"postId"_s, servicePostId},
        {u"serviceAnswer"_s, serviceAnswer},
        {u"serviceAnswered"_s, serviceAnswered ? QJsonValue(iso(*serviceAnswered)) : QJsonValue()},
        {u"outcomes"_s, outcomeList},
        {u"media"_s, mediaList},
        {u"requests"_s, requestList},
        {u"words"_s, words},
    };
}

} // namespace lumen
