#include "Channel.h"

using namespace Qt::StringLiterals;

namespace lumen {

QString rawValue(Channel channel)
{
    switch (channel) {
    case Channel::instagram:
        return QStringLiteral("instagram");
    case Channel::tiktok:
        return QStringLiteral("tiktok");
    case Channel::x:
        return QStringLiteral("x");
    case Channel::facebook:
        return QStringLiteral("facebook");
    case Channel::linkedin:
        return QStringLiteral("linkedin");
    case Channel::youtube:
        return QStringLiteral("youtube");
    case Channel::threads:
        return QStringLiteral("threads");
    case Channel::whatsapp:
        return QStringLiteral("whatsapp");
    case Channel::indeed:
        return QStringLiteral("indeed");
    }
    Q_UNREACHABLE();
    return {};
}

QString displayName(Channel channel)
{
    switch (channel) {
    case Channel::instagram:
        return QStringLiteral("Instagram");
    case Channel::tiktok:
        return QStringLiteral("TikTok");
    case Channel::x:
        return QStringLiteral("X");
    case Channel::facebook:
        return QStringLiteral("Facebook");
    case Channel::linkedin:
        return QStringLiteral("LinkedIn");
    case Channel::youtube:
        return QStringLiteral("YouTube");
    case Channel::threads:
        return QStringLiteral("Threads");
    case Channel::whatsapp:
        return QStringLiteral("WhatsApp");
    case Channel::indeed:
        return QStringLiteral("Indeed");
    }
    Q_UNREACHABLE();
    return {};
}

std::optional<QString> apiName(Channel channel)
{
    switch (channel) {
    case Channel::instagram:
        return QStringLiteral("instagram");
    case Channel::tiktok:
        return QStringLiteral("tiktok");
    case Channel::x:
        return QStringLiteral("twitter");
    case Channel::facebook:
        return QStringLiteral("facebook");
    case Channel::linkedin:
        return QStringLiteral("linkedin");
    case Channel::youtube:
        return QStringLiteral("youtube");
    case Channel::threads:
        return QStringLiteral("threads");
    case Channel::whatsapp:
    case Channel::indeed:
        return std::nullopt;
    }
    Q_UNREACHABLE();
    return {};
}

int textLimit(Channel channel)
{
    switch (channel) {
    case Channel::instagram:
        return 2200;
    case Channel::tiktok:
        return 2200;
    case Channel::x:
        return 280;
    case Channel::facebook:
        return 63206;
    case Channel::linkedin:
        return 3000;
    case Channel::youtube:
        return 5000;
    case Channel::threads:
        return 500;
    case Channel::whatsapp:
        return 4096;
    case Channel::indeed:
        return 100000;
    }
    Q_UNREACHABLE();
    return 0;
}

std::optional<QString> label(Channel channel, PostType type)
{
    switch (channel) {
    case Channel::instagram:
    case Channel::facebook:
        switch (type) {
        case PostType::post:
        case PostType::job:
            return u"Beitrag"_s;
        case PostType::story:
            return u"Story"_s;
        case PostType::reel:
            return u"Reel"_s;
        }
        break;
    case Channel::tiktok:
        switch (type) {
        case PostType::post:
            return u"Video / Foto"_s;
        case PostType::reel:
            return u"Video"_s;
        case PostType::story:
        case PostType::job:
            return std::nullopt;
        }
        break;
    case Channel::x:
    case Channel::threads:
        switch (type) {
        case PostType::post:
        case PostType::job:
            return u"Beitrag"_s;
        case PostType::reel:
            return u"Video"_s;
        case PostType::story:
            return std::nullopt;
        }
        break;
    case Channel::linkedin:
        switch (type) {
        case PostType::post:
            return u"Beitrag"_s;
        case PostType::reel:
            return u"Video"_s;
        case PostType::job:
            return u"Stellenanzeige"_s;
        case PostType::story:
            return std::nullopt;
        }
        break;
    case Channel::youtube:
        switch (type) {
        case PostType::post:
            return u"Video"_s;
        case PostType::reel:
            return u"Short"_s;
        case PostType::story:
        case PostType::job:
            return std::nullopt;
        }
        break;
    case Channel::whatsapp:
        switch (type) {
        case PostType::post:
        case PostType::job:
            return u"Broadcast"_s;
        case PostType::reel:
            return u"Video-Broadcast"_s;
        case PostType::story:
            return std::nullopt;
        }
        break;
    case Channel::indeed:
        if (type == PostType::job)
            return u"Text kopieren und Indeed öffnen"_s;
        return std::nullopt;
    }
    return std::nullopt;
}

QList<Channel> ordered(const ChannelSet &channels)
{
    QList<Channel> list;
    list.reserve(channels.size());
    for (Channel c : EnumCases<Channel>::values) {
        if (channels.contains(c))
            list.append(c);
    }
    return list;
}

} // namespace lumen
