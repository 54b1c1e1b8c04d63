#include "Composition.h"

#include "Enumeration.h"

#include <QFileInfo>
#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

QJsonArray pair(double a, double b)
{
    return QJsonArray{a, b};
}

// Two finite numbers, or nothing.
std::optional<std::pair<double, double>> pairOf(const QJsonValue &value)
{
    const QJsonArray array = value.toArray();
    if (array.size() != 2 || !array[0].isDouble() || !array[1].isDouble())
        return std::nullopt;
    const double a = array[0].toDouble();
    const double b = array[1].toDouble();
    if (!std::isfinite(a) || !std::isfinite(b))
        return std::nullopt;
    return std::pair{a, b};
}

QString kindName(MediaItem::Kind kind)
{
    return kind == MediaItem::Kind::video ? u"video"_s : u"image"_s;
}

} // namespace

Composition::Kinds Composition::kindsOf(const QList<MediaItem> &media)
{
    Kinds kinds;
    for (const MediaItem &m : media)
        (m.kind == MediaItem::Kind::video ? kinds.video : kinds.image) = true;
    return kinds;
}

QString Composition::countText(const QList<MediaItem> &media)
{
    const qsizetype videos = std::count_if(media.cbegin(), media.cend(),
                                           [](const MediaItem &m) { return m.kind == MediaItem::Kind::video; });
    const qsizetype images = media.size() - videos;
    const auto videoText = [](qsizetype n) { return n == 1 ? u"1 Video"_s : u"%1 Videos"_s.arg(n); };
    const auto imageText = [](qsizetype n) { return n == 1 ? u"1 Bild"_s : u"%1 Bilder"_s.arg(n); };
    if (media.isEmpty())
        return {};
    if (media.size() == 1)
        return videos ? u"Video"_s : u"Bild"_s;
    if (images == 0)
        return videoText(videos);
    if (videos == 0)
        return imageText(images);
    return u"%1 Medien (%2, %3)"_s.arg(media.size()).arg(imageText(images), videoText(videos));
}

QString Composition::mediaSummary() const
{
    if (media.isEmpty())
        return {};
    if (media.size() == 1)
        return QFileInfo(media.first().url.toLocalFile()).fileName();
    return u"%1 Medien"_s.arg(media.size());
}

QJsonObject mediumToJson(const MediaItem &medium)
{
    QJsonObject object{{u"file"_s, medium.url.toLocalFile()},
                       {u"kind"_s, kindName(medium.kind)},
                       {u"focus"_s, pair(medium.focus.x(), medium.focus.y())}};
    if (medium.trim)
        object[u"trim"_s] = pair(medium.trim->start, medium.trim->end);
    if (medium.follow)
        object[u"follow"_s] = true;
    if (!medium.followOffset.isNull())
        object[u"offset"_s] = pair(medium.followOffset.x(), medium.followOffset.y());
    if (!medium.altText.isEmpty())
        object[u"altText"_s] = medium.altText;
    return object;
}

std::optional<MediaItem> mediumFromJson(const QJsonObject &object)
{
    const QString file = object.value(u"file"_s).toString();
    if (file.isEmpty())
        return std::nullopt;
    MediaItem medium;
    medium.url = QUrl::fromLocalFile(file);
    medium.kind = object.value(u"kind"_s).toString() == u"video"_s ? MediaItem::Kind::video : MediaItem::Kind::image;
    if (const auto focus = pairOf(object.value(u"focus"_s)))
        medium.focus = {std::clamp(focus->first, 0.0, 1.0), std::clamp(focus->second, 0.0, 1.0)};
    if (const auto trim = pairOf(object.value(u"trim"_s)); trim && trim->second > trim->first && trim->first >= 0)
        medium.trim = TrimRange{trim->first, trim->second};
    medium.follow = object.value(u"follow"_s).toBool();
    if (const auto offset = pairOf(object.value(u"offset"_s)))
        medium.followOffset = {offset->first, offset->second};
    medium.altText = object.value(u"altText"_s).toString();
    return medium;
}

QString Composition::textFor(Channel channel) const
{
    if (ownTexts) {
        if (const auto it = texts.constFind(channel); it != texts.cend())
            return *it;
    }
    return caption;
}

QJsonObject Composition::wordsToJson() const
{
    QJsonObject object;
    if (ownTexts)
        object[u"ownTexts"_s] = true;
    if (!texts.isEmpty()) {
        QJsonObject own;
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            own.insert(rawValue(it.key()), *it);
        object[u"texts"_s] = own;
    }
    if (!firstComment.isEmpty())
        object[u"firstComment"_s] = firstComment;
    if (!options.isDefault())
        object[u"options"_s] = options.toJson();
    return object;
}

void Composition::readWords(const QJsonObject &object)
{
    const QJsonObject own = object.value(u"texts"_s).toObject();
    for (auto it = own.begin(); it != own.end(); ++it) {
        const auto channel = fromRaw<Channel>(it.key());
        if (channel && it.value().isString())
            texts.insert(*channel, it.value().toString());
    }
    // A form that names texts without the switch (a job file) means them.
    ownTexts = object.value(u"ownTexts"_s).toBool(!texts.isEmpty());
    firstComment = object.value(u"firstComment"_s).toString();
    options = PostOptions::fromJson(object.value(u"options"_s).toObject());
}

QJsonObject Composition::toJson() const
{
    QJsonArray channelList;
    for (Channel c : channels)
        channelList.append(rawValue(c));
    QJsonArray mediaList;
    for (const MediaItem &m : media)
        mediaList.append(mediumToJson(m));
    QJsonObject object{
        {u"version"_s, formatVersion},
        {u"caption"_s, caption},
        {u"channels"_s, channelList},
        {u"postType"_s, rawValue(postType)},
        {u"ratio"_s, rawValue(ratio)},
        {u"location"_s, location},
        {u"youtubeTitle"_s, youtubeTitle},
        {u"music"_s, QJsonObject{{u"mode"_s, rawValue(music)},
                                 {u"file"_s, musicFile},
                                 {u"volume"_s, musicVolume},
                                 {u"originalVolume"_s, originalVolume}}},
        {u"media"_s, mediaList},
    };
    if (schedule)
        object[u"schedule"_s] = schedule->toUTC().toString(Qt::ISODate);
    const QJsonObject words = wordsToJson();
    for (auto it = words.begin(); it != words.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

std::optional<Composition> Composition::fromJson(const QJsonObject &object)
{
    const QJsonValue version = object.value(u"version"_s);
    if (!version.isDouble() || version.toInt() < 1 || version.toInt() > formatVersion)
        return std::nullopt;
    Composition post;
    post.caption = object.value(u"caption"_s).toString();
    for (const QJsonValue &c : object.value(u"channels"_s).toArray()) {
        if (const auto channel = lumen::fromJson<Channel>(c); channel && !post.channels.contains(*channel))
            post.channels.append(*channel);
    }
    post.postType = lumen::fromJson<PostType>(object.value(u"postType"_s)).value_or(PostType::post);
    post.ratio = lumen::fromJson<Ratio>(object.value(u"ratio"_s)).value_or(Ratio::portrait);
    post.location = object.value(u"location"_s).toString();
    post.youtubeTitle = object.value(u"youtubeTitle"_s).toString();
    const QJsonObject music = object.value(u"music"_s).toObject();
    post.music = lumen::fromJson<MusicMode>(music.value(u"mode"_s)).value_or(MusicMode::original);
    post.musicFile = music.value(u"file"_s).toString();
    post.musicVolume = std::clamp(music.value(u"volume"_s).toDouble(80), 0.0, 100.0);
    post.originalVolume = std::clamp(music.value(u"originalVolume"_s).toDouble(20), 0.0, 100.0);
    if (const QString when = object.value(u"schedule"_s).toString(); !when.isEmpty()) {
        const QDateTime date = QDateTime::fromString(when, Qt::ISODate);
        if (date.isValid())
            post.schedule = date.toUTC();
    }
    for (const QJsonValue &m : object.value(u"media"_s).toArray()) {
        if (const auto medium = mediumFromJson(m.toObject()))
            post.media.append(*medium);
    }
    post.readWords(object);
    return post;
}

} // namespace lumen
