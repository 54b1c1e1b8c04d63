#include "JobFile.h"

#include "UsageError.h"
#include "media/MediaTypes.h"
#include "model/FileError.h"
#include "model/PublishError.h"
#include "preflight/Preflight.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace lumen::tool {

namespace {

// Two finite numbers, or nothing.
std::optional<std::pair<double, double>> numberPair(const QJsonValue &value)
{
    const QJsonArray array = value.toArray();
    if (!value.isArray() || array.size() != 2 || !array.at(0).isDouble() || !array.at(1).isDouble())
        return std::nullopt;
    const double a = array.at(0).toDouble();
    const double b = array.at(1).toDouble();
    if (!std::isfinite(a) || !std::isfinite(b))
        return std::nullopt;
    return std::pair{a, b};
}

// The composition's reader passes over what it cannot use; a job file is written by hand or by a
// script, so a member it cannot use is an error that names the medium and the member.
[[noreturn]] void refuseMember(qsizetype position, const QString &what)
{
    throw UsageError(u"Im Auftrag bitte bei Medium %1 "_s.arg(position + 1) + what + u" angeben."_s);
}

// What one entry says, checked before any file is looked at: a job that is written wrongly is told so
// first, whatever its files are.
void checkEntry(const QJsonValue &value, qsizetype position)
{
    const QJsonObject entry = value.toObject();
    const QJsonValue file = entry.value("file"_L1);
    if (!value.isObject() || !file.isString() || file.toString().isEmpty())
        refuseMember(position, u"„file“ mit dem Pfad der Datei"_s);
    if (entry.contains("focus"_L1)) {
        const auto focus = numberPair(entry.value("focus"_L1));
        if (!focus || focus->first < 0 || focus->first > 1 || focus->second < 0 || focus->second > 1)
            refuseMember(position, u"„focus“ als [X, Y] zwischen 0 und 1"_s);
    }
    if (entry.contains("trim"_L1)) {
        const auto trim = numberPair(entry.value("trim"_L1));
        if (!trim || trim->first < 0 || trim->second <= trim->first)
            refuseMember(position, u"„trim“ als [START, END] in Sekunden"_s);
    }
    if (entry.contains("follow"_L1) && !entry.value("follow"_L1).isBool())
        refuseMember(position, u"„follow“ als true oder false"_s);
    if (entry.contains("offset"_L1) && !numberPair(entry.value("offset"_L1)))
        refuseMember(position, u"„offset“ als [DX, DY]"_s);
    if (entry.contains("kind"_L1) && entry.value("kind"_L1) != "video"_L1 && entry.value("kind"_L1) != "image"_L1)
        refuseMember(position, u"„kind“ als „video“ oder „image“"_s);
    if (entry.contains("altText"_L1) && !entry.value("altText"_L1).isString())
        refuseMember(position, u"„altText“ als Text"_s);
}

// The raw values of an enumeration as a sentence offers them: „public“, „unlisted“ oder „private“.
template<typename E> QString choices()
{
    QStringList quoted;
    for (E e : EnumCases<E>::values)
        quoted.append(u"„"_s + rawValue(e) + u"“"_s);
    const QString last = quoted.takeLast();
    return quoted.join(u", "_s) + u" oder "_s + last;
}

QString channelNames()
{
    QStringList names;
    for (Channel c : EnumCases<Channel>::values)
        names.append(rawValue(c));
    return names.join(u", "_s);
}

// The options' reader keeps its default for a member it cannot use: a misspelt "unlisted" would post
// the video publicly. So every member must be one it knows, of its kind.
void checkOptions(const QJsonValue &value)
{
    if (!value.isObject())
        throw UsageError(u"Im Auftrag bitte „options“ als Objekt je Netzwerk angeben (youtube, tiktok, instagram)."_s);
    const QJsonObject options = value.toObject();
    for (const QString &network : {u"youtube"_s, u"tiktok"_s, u"instagram"_s}) {
        if (options.contains(network) && !options.value(network).isObject())
            throw UsageError(u"Im Auftrag bitte „options.%1“ als Objekt angeben."_s.arg(network));
    }
    if (const std::optional<QString> unknown = PostOptions::unknownMember(options))
        throw UsageError(u"Im Auftrag gibt es „options.%1“ nicht. Möglich: youtube.visibility, youtube.madeForKids, "
                         u"tiktok.visibility, tiktok.disableComments, instagram.shareReelsFeed."_s.arg(*unknown));
    const QJsonObject youtube = options.value("youtube"_L1).toObject();
    const QJsonObject tiktok = options.value("tiktok"_L1).toObject();
    if (youtube.contains("visibility"_L1) &&
        !fromJson<PostOptions::YouTubeVisibility>(youtube.value("visibility"_L1)))
        throw UsageError(u"Im Auftrag bitte „options.youtube.visibility“ als "_s +
                         choices<PostOptions::YouTubeVisibility>() + u" angeben."_s);
    if (tiktok.contains("visibility"_L1) && !fromJson<PostOptions::TikTokVisibility>(tiktok.value("visibility"_L1)))
        throw UsageError(u"Im Auftrag bitte „options.tiktok.visibility“ als "_s +
                         choices<PostOptions::TikTokVisibility>() + u" angeben."_s);
    const std::pair<QString, QJsonValue> flags[] = {
        {u"youtube.madeForKids"_s, youtube.value("madeForKids"_L1)},
        {u"tiktok.disableComments"_s, tiktok.value("disableComments"_L1)},
        {u"instagram.shareReelsFeed"_s, options.value("instagram"_L1).toObject().value("shareReelsFeed"_L1)},
    };
    for (const auto &[name, flag] : flags) {
        if (!flag.isUndefined() && !flag.isBool())
            throw UsageError(u"Im Auftrag bitte „options.%1“ als true oder false angeben."_s.arg(name));
    }
}

// The words beyond the caption, checked before the job is read: a member of the wrong kind is named
// rather than the whole job called unreadable.
void checkWords(const QJsonObject &document)
{
    if (document.contains("texts"_L1)) {
        const QJsonValue texts = document.value("texts"_L1);
        if (!texts.isObject())
            throw UsageError(u"Im Auftrag bitte „texts“ als Objekt angeben, je Kanal sein Text."_s);
        const QJsonObject byChannel = texts.toObject();
        for (auto it = byChannel.begin(); it != byChannel.end(); ++it) {
            if (!fromRaw<Channel>(it.key()))
                throw UsageError(u"Im Auftrag nennt „texts“ den unbekannten Kanal „%1“. Möglich: %2."_s.arg(
                    it.key(), channelNames()));
            if (!it.value().isString())
                throw UsageError(u"Im Auftrag bitte „texts.%1“ als Text angeben."_s.arg(it.key()));
        }
    }
    // null is no comment, as the job's other members take null for none.
    if (const QJsonValue comment = document.value("firstComment"_L1);
        !comment.isUndefined() && !comment.isNull() && !comment.isString())
        throw UsageError(u"Im Auftrag bitte „firstComment“ als Text angeben."_s);
    if (document.contains("altTexts"_L1)) {
        const QJsonValue list = document.value("altTexts"_L1);
        const QJsonArray descriptions = list.toArray();
        if (!list.isArray() || std::any_of(descriptions.begin(), descriptions.end(),
                                           [](const QJsonValue &v) { return !v.isString(); }))
            throw UsageError(u"Im Auftrag bitte „altTexts“ als Liste von Texten angeben, einen je Medium."_s);
    }
    if (document.contains("options"_L1))
        checkOptions(document.value("options"_L1));
}

// A text for a channel the job does not post to would silently go nowhere.
std::optional<QMap<Channel, QString>> textsOf(const QJsonObject &document, const QList<Channel> &channels)
{
    if (!document.contains("texts"_L1))
        return std::nullopt;
    QMap<Channel, QString> texts;
    const QJsonObject byChannel = document.value("texts"_L1).toObject();
    for (auto it = byChannel.begin(); it != byChannel.end(); ++it) {
        const Channel channel = *fromRaw<Channel>(it.key()); // checkWords saw to it
        if (!channels.contains(channel))
            throw UsageError(u"Im Auftrag steht „texts.%1“, aber %2 ist nicht unter „channels“."_s.arg(
                it.key(), displayName(channel)));
        texts.insert(channel, it.value().toString());
    }
    return texts;
}

// More descriptions than media would leave it open which medium one of them belongs to.
void checkDescriptionCount(qsizetype descriptions, qsizetype media)
{
    if (descriptions <= media)
        return;
    const QString held = media == 0 ? u"kein Medium"_s : media == 1 ? u"nur ein Medium"_s : u"nur %1 Medien"_s.arg(media);
    const QString given = descriptions == 1 ? u"steht eine Beschreibung"_s
                                            : u"stehen %1 Beschreibungen"_s.arg(descriptions);
    throw UsageError(u"Im Auftrag "_s + given + u" unter „altTexts“, aber "_s + held + u'.');
}

// A checked entry as a medium, its file found from the job's folder.
MediaItem mediumAt(const QJsonValue &value, const QDir &folder)
{
    QJsonObject entry = value.toObject();
    const QString path = QDir::cleanPath(folder.absoluteFilePath(entry.value("file"_L1).toString()));
    entry.insert("file"_L1, path);
    if (!entry.contains("kind"_L1)) {
        // The same words intake finds for a file it cannot take.
        const auto kind = MediaTypes::kindOf(path);
        if (!kind)
            throw PublishError(u"Dieses Format geht nicht: „%1“. Bitte Videos oder Bilder nehmen."_s.arg(
                QFileInfo(path).fileName()));
        entry.insert("kind"_L1, *kind == MediaItem::Kind::video ? u"video"_s : u"image"_s);
    }
    // Named as the run names a medium that went away since it was chosen.
    if (!QFileInfo(path).isFile())
        throw PublishError(u"Die Datei „%1“ fehlt."_s.arg(QFileInfo(path).fileName()));
    return *mediumFromJson(entry); // has a file: checkEntry saw to it
}

} // namespace

std::optional<TrimRange> trimWithin(const std::optional<TrimRequest> &request, double duration)
{
    if (!request)
        return std::nullopt;
    if (duration > 0 && std::min(request->start, request->end) >= duration)
        throw PublishError(u"Der Bereich liegt ganz hinter dem Ende des Videos ("_s + lengthText(duration) + u")."_s);
    return TrimRange::within(request->start, request->end, duration);
}

JobFile JobFile::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(file.errorString());
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (document.isObject())
        checkWords(document.object());
    const auto job = document.isObject() ? Ayrshare::Job::fromJson(document.object()) : std::nullopt;
    if (!job)
        throw UsageError(u"Der Auftrag ist nicht lesbar."_s);
    JobFile read{path, *job, document.object(), std::nullopt, textsOf(document.object(), job->channels)};
    const QStringList &descriptions = read.job.altTexts;
    if (!read.document.contains("media"_L1)) {
        // The uploaded media, or the one `check --file` measures.
        checkDescriptionCount(descriptions.size(), std::max<qsizetype>(1, read.job.mediaURLs.size()));
        return read;
    }

    // The two forms do not mix: uploaded addresses beside local files would leave it open which ones
    // the post carries, and the run makes (and records) the key it sends under itself.
    if (read.document.contains("mediaURL"_L1) || read.document.contains("mediaURLs"_L1))
        throw UsageError(u"Im Auftrag bitte entweder „media“ (Dateien) oder „mediaURL“ (schon hochgeladen) "
                         u"angeben, nicht beides."_s);
    if (read.document.contains("idempotencyKey"_L1))
        throw UsageError(u"Ein Auftrag mit „media“ wird unter dem Schlüssel seines Laufs gesendet; "
                         u"„idempotencyKey“ geht nur ohne „media“."_s);
    const QJsonValue list = read.document.value("media"_L1);
    if (!list.isArray())
        throw UsageError(u"Im Auftrag bitte „media“ als Liste der Medien angeben, jedes mit „file“."_s);
    const QDir folder = QFileInfo(path).absoluteDir();
    QList<MediaItem> media;
    const QJsonArray entries = list.toArray();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        checkEntry(entries.at(i), i);
        if (i < descriptions.size() && entries.at(i).toObject().contains("altText"_L1))
            refuseMember(i, u"die Beschreibung nur einmal (in „altTexts“ oder als „altText“)"_s);
    }
    checkDescriptionCount(descriptions.size(), entries.size());
    for (const QJsonValue &entry : entries)
        media.append(mediumAt(entry, folder));
    for (qsizetype i = 0; i < descriptions.size(); ++i)
        media[i].altText = descriptions.at(i);
    read.media = media;
    return read;
}

std::optional<TrimRequest> JobFile::trim() const
{
    if (!document.contains("trim"_L1))
        return std::nullopt;
    const QJsonArray range = document.value("trim"_L1).toArray();
    if (range.size() != 2 || !range.at(0).isDouble() || !range.at(1).isDouble())
        throw UsageError(u"Im Auftrag bitte „trim“ als [START, END] in Sekunden angeben."_s);
    return TrimRequest{range.at(0).toDouble(), range.at(1).toDouble()};
}

void JobFile::requireChannels() const
{
    if (job.channels.isEmpty())
        throw UsageError(u"Der Auftrag nennt keinen Kanal."_s);
    for (Channel c : job.channels) {
        if (!label(c, job.postType))
            throw UsageError(displayName(c) + u" kann keine "_s + pluralName(job.postType) + u'.');
    }
}

QString JobFile::textFor(Channel channel) const
{
    return hasOwnText(channel) ? texts->value(channel) : job.caption;
}

Composition JobFile::composition() const
{
    Composition post;
    post.caption = job.caption;
    for (Channel c : job.channels) {
        if (!post.channels.contains(c))
            post.channels.append(c);
    }
    post.postType = job.postType;
    post.ratio = job.ratio;
    post.location = job.location;
    post.youtubeTitle = job.youtubeTitle;
    if (job.schedule)
        post.schedule = job.schedule->toUTC();
    post.media = media.value_or(QList<MediaItem>());
    if (texts) {
        post.ownTexts = true;
        post.texts = *texts;
    }
    post.firstComment = job.firstComment;
    post.options = job.options;
    return post;
}

} // namespace lumen::tool
