#pragma once

#include "Enumeration.h"
#include "PostType.h"

#include <QList>
#include <QSet>

namespace lumen {

// The fixed order of the cases is significant: every channel list the program produces follows it.
enum class Channel { instagram, tiktok, x, facebook, linkedin, youtube, threads, whatsapp, indeed };

template<> struct EnumCases<Channel>
{
    static constexpr std::array values{Channel::instagram, Channel::tiktok,   Channel::x,
                                       Channel::facebook,  Channel::linkedin, Channel::youtube,
                                       Channel::threads,   Channel::whatsapp, Channel::indeed};
};

inline size_t qHash(Channel channel, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(channel), seed);
}

using ChannelSet = QSet<Channel>;

[[nodiscard]] QString rawValue(Channel channel);
[[nodiscard]] inline QString id(Channel channel)
{
    return rawValue(channel);
}
[[nodiscard]] QString displayName(Channel channel);
// The posting service's platform name; nothing for the hand-off channels.
[[nodiscard]] std::optional<QString> apiName(Channel channel);
// Longest caption in user-perceived characters.
[[nodiscard]] int textLimit(Channel channel);
// What the channel publishes for a post type; nothing when it cannot take that type at all.
[[nodiscard]] std::optional<QString> label(Channel channel, PostType type);

// The members of a set, in channel order.
[[nodiscard]] QList<Channel> ordered(const ChannelSet &channels);

} // namespace lumen
