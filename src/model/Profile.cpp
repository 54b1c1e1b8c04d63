#include "Profile.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace lumen {

const QList<Profile> &Profile::starter()
{
    static const QList<Profile> list = [] {
        Profile p;
        p.id = QUuid::createUuid();
        p.name = u"Brightfin"_s;
        p.channels = QList<Channel>(EnumCases<Channel>::values.begin(), EnumCases<Channel>::values.end());
        p.caption = u"Neues Multicam-Set ist online 🎬 Drei Kameras, ein Abend, voller Sound. Jetzt ansehen!\n"
                    u"\n"
                    u"#brightfin #djset #seestadt"_s;
        p.postType = PostType::reel;
        p.ratio = Ratio::portrait;
        p.music = MusicMode::original;
        p.musicVolume = 80;
        p.originalVolume = 20;
        return QList<Profile>{p};
    }();
    return list;
}

QString identifierText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> identifierFromText(QStringView text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool hyphenPosition = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (hyphenPosition ? c != u'-' : !hex)
            return std::nullopt;
    }
    const QUuid id = QUuid::fromString(text);
    if (id.isNull() && text != u"00000000-0000-0000-0000-000000000000")
        return std::nullopt;
    return id;
}

QJsonObject Profile::toJson() const
{
    QJsonArray channelArray;
    for (Channel c : channels)
        channelArray.append(rawValue(c));
    QJsonObject object{
        {u"id"_s, identifierText(id)},   {u"name"_s, name},
        {u"channels"_s, channelArray},   {u"caption"_s, caption},
        {u"location"_s, location},       {u"postType"_s, rawValue(postType)},
        {u"ratio"_s, rawValue(ratio)},   {u"music"_s, rawValue(music)},
        {u"musicVolume"_s, musicVolume}, {u"originalVolume"_s, originalVolume},
        {u"profileKey"_s, profileKey},
    };
    if (!firstComment.isEmpty())
        object[u"firstComment"_s] = firstComment;
    if (!options.isDefault())
        object[u"options"_s] = options.toJson();
    return object;
}

std::optional<Profile> Profile::fromJson(const QJsonObject &o)
{
    const auto string = [&](QLatin1StringView member) -> std::optional<QString> {
        const QJsonValue v = o.value(member);
        return v.isString() ? std::optional(v.toString()) : std::nullopt;
    };
    const auto number = [&](QLatin1StringView member) -> std::optional<double> {
        const QJsonValue v = o.value(member);
        return v.isDouble() ? std::optional(v.toDouble()) : std::nullopt;
    };

    const auto idText = string("id"_L1);
    const auto name = string("name"_L1);
    const auto caption = string("caption"_L1);
    const auto location = string("location"_L1);
    const auto profileKey = string("profileKey"_L1);
    const auto postType = lumen::fromJson<PostType>(o.value("postType"_L1));
    const auto ratio = lumen::fromJson<Ratio>(o.value("ratio"_L1));
    const auto music = lumen::fromJson<MusicMode>(o.value("music"_L1));
    const auto musicVolume = number("musicVolume"_L1);
    const auto originalVolume = number("originalVolume"_L1);
    const QJsonValue channelsValue = o.value("channels"_L1);
    if (!idText || !name || !caption || !location || !profileKey || !postType || !ratio || !music ||
        !musicVolume || !originalVolume || !channelsValue.isArray())
        return std::nullopt;

    const auto id = identifierFromText(*idText);
    if (!id)
        return std::nullopt;

    Profile p;
    for (const QJsonValue &v : channelsValue.toArray()) {
        const auto channel = lumen::fromJson<Channel>(v);
        if (!channel)
            return std::nullopt;
        p.channels.append(*channel);
    }
    p.id = *id;
    p.name = *name;
    p.caption = *caption;
    p.location = *location;
    p.postType = *postType;
    p.ratio = *ratio;
    p.music = *music;
    p.musicVolume = *musicVolume;
    p.originalVolume = *originalVolume;
    p.profileKey = *profileKey;
    // Added later, so optional: an older file has neither, and one of the wrong type is refused like
    // any other member.
    const QJsonValue comment = o.value("firstComment"_L1);
    const QJsonValue options = o.value("options"_L1);
    if ((!comment.isUndefined() && !comment.isString()) || (!options.isUndefined() && !options.isObject()))
        return std::nullopt;
    p.firstComment = comment.toString();
    p.options = PostOptions::fromJson(options.toObject());
    return p;
}

QByteArray encodeProfiles(const QList<Profile> &profiles)
{
    QJsonArray array;
    for (const Profile &p : profiles)
        array.append(p.toJson());
    // QJsonObject keeps its members sorted by name, which is the order the file promises.
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

std::optional<QList<Profile>> decodeProfiles(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<Profile> profiles;
    for (const QJsonValue &v : document.array()) {
        if (!v.isObject())
            return std::nullopt;
        auto profile = Profile::fromJson(v.toObject());
        if (!profile)
            return std::nullopt;
        profiles.append(std::move(*profile));
    }
    return profiles;
}

} // namespace lumen
