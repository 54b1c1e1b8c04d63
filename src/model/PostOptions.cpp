#include "PostOptions.h"

#include "Enumeration.h"

#include <QHash>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace lumen {

QString rawValue(PostOptions::YouTubeVisibility visibility)
{
    switch (visibility) {
    case PostOptions::YouTubeVisibility::publicly: return u"public"_s;
    case PostOptions::YouTubeVisibility::unlisted: return u"unlisted"_s;
    case PostOptions::YouTubeVisibility::privately: return u"private"_s;
    }
    return {};
}

QString rawValue(PostOptions::TikTokVisibility visibility)
{
    switch (visibility) {
    case PostOptions::TikTokVisibility::publicly: return u"public"_s;
    case PostOptions::TikTokVisibility::followers: return u"followers"_s;
    case PostOptions::TikTokVisibility::friends: return u"friends"_s;
    case PostOptions::TikTokVisibility::privately: return u"private"_s;
    }
    return {};
}

QString displayName(PostOptions::YouTubeVisibility visibility)
{
    switch (visibility) {
    case PostOptions::YouTubeVisibility::publicly: return u"Öffentlich"_s;
    case PostOptions::YouTubeVisibility::unlisted: return u"Nicht gelistet"_s;
    case PostOptions::YouTubeVisibility::privately: return u"Privat"_s;
    }
    return {};
}

QString displayName(PostOptions::TikTokVisibility visibility)
{
    switch (visibility) {
    case PostOptions::TikTokVisibility::publicly: return u"Öffentlich"_s;
    case PostOptions::TikTokVisibility::followers: return u"Follower"_s;
    case PostOptions::TikTokVisibility::friends: return u"Freunde"_s;
    case PostOptions::TikTokVisibility::privately: return u"Privat"_s;
    }
    return {};
}

QJsonObject PostOptions::toJson() const
{
    return QJsonObject{
        {u"youtube"_s, QJsonObject{{u"visibility"_s, rawValue(youtubeVisibility)}, {u"madeForKids"_s, madeForKids}}},
        {u"tiktok"_s,
         QJsonObject{{u"visibility"_s, rawValue(tiktokVisibility)}, {u"disableComments"_s, tiktokCommentsOff}}},
        {u"instagram"_s, QJsonObject{{u"shareReelsFeed"_s, reelInFeed}}},
    };
}

namespace {

void readFlag(const QJsonObject &object, QLatin1StringView name, bool &into)
{
    if (const QJsonValue v = object.value(name); v.isBool())
        into = v.toBool();
}

template<typename E> void readEnum(const QJsonObject &object, E &into)
{
    if (const auto value = fromJson<E>(object.value(u"visibility"_s)))
        into = *value;
}

} // namespace

PostOptions PostOptions::fromJson(const QJsonObject &object, PostOptions base)
{
    const QJsonObject youtube = object.value(u"youtube"_s).toObject();
    readEnum(youtube, base.youtubeVisibility);
    readFlag(youtube, "madeForKids"_L1, base.madeForKids);
    const QJsonObject tiktok = object.value(u"tiktok"_s).toObject();
    readEnum(tiktok, base.tiktokVisibility);
    readFlag(tiktok, "disableComments"_L1, base.tiktokCommentsOff);
    readFlag(object.value(u"instagram"_s).toObject(), "shareReelsFeed"_L1, base.reelInFeed);
    return base;
}

PostOptions PostOptions::fromJson(const QJsonObject &object)
{
    return fromJson(object, PostOptions());
}

std::optional<QString> PostOptions::unknownMember(const QJsonObject &object)
{
    const QHash<QString, QStringList> known{
        {u"youtube"_s, {u"visibility"_s, u"madeForKids"_s}},
        {u"tiktok"_s, {u"visibility"_s, u"disableComments"_s}},
        {u"instagram"_s, {u"shareReelsFeed"_s}},
    };
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!known.contains(it.key()) || !it.value().isObject())
            return it.key();
        const QJsonObject inner = it.value().toObject();
        for (auto m = inner.begin(); m != inner.end(); ++m) {
            if (!known.value(it.key()).contains(m.key()))
                return it.key() + u'.' + m.key();
        }
    }
    return std::nullopt;
}

} // namespace lumen
