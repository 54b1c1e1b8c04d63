#pragma once

#include "Channel.h"

#include <QJsonObject>
#include <QString>

#include <array>
#include <optional>

namespace lumen {

// Each network's own choices for a post, where the posting service documents them: YouTube's
// visibility and the made-for-kids mark, TikTok's visibility (photo posts) and closed comments,
// whether an Instagram reel shows in the feed too. The defaults are what a post got before there
// were options, so a post that never touches them is sent as it always was.
struct PostOptions
{
    enum class YouTubeVisibility { publicly, unlisted, privately };
    enum class TikTokVisibility { publicly, followers, friends, privately };

    YouTubeVisibility youtubeVisibility = YouTubeVisibility::publicly;
    bool madeForKids = false;
    TikTokVisibility tiktokVisibility = TikTokVisibility::publicly;
    bool tiktokCommentsOff = false;
    bool reelInFeed = true;

    // The networks that have options of their own.
    [[nodiscard]] static bool hasOptions(Channel channel)
    {
        return channel == Channel::youtube || channel == Channel::tiktok || channel == Channel::instagram;
    }
    [[nodiscard]] bool isDefault() const { return *this == PostOptions{}; }

    // {"youtube": {"visibility": "public|unlisted|private", "madeForKids": bool},
    //  "tiktok": {"visibility": "public|followers|friends|private", "disableComments": bool},
    //  "instagram": {"shareReelsFeed": bool}}
    [[nodiscard]] QJsonObject toJson() const;
    // Reads what it knows over `base`; a member missing or of another type keeps base's value.
    [[nodiscard]] static PostOptions fromJson(const QJsonObject &object, PostOptions base);
    [[nodiscard]] static PostOptions fromJson(const QJsonObject &object);
    // Whether `object` holds nothing this reader does not know (for refusing a job file's typo).
    [[nodiscard]] static std::optional<QString> unknownMember(const QJsonObject &object);

    friend bool operator==(const PostOptions &, const PostOptions &) = default;
};

[[nodiscard]] QString rawValue(PostOptions::YouTubeVisibility visibility);
[[nodiscard]] QString rawValue(PostOptions::TikTokVisibility visibility);
// The visibility's words in the composer: "Öffentlich", "Nicht gelistet", "Privat", …
[[nodiscard]] QString displayName(PostOptions::YouTubeVisibility visibility);
[[nodiscard]] QString displayName(PostOptions::TikTokVisibility visibility);

template<typename E> struct EnumCases;
template<> struct EnumCases<PostOptions::YouTubeVisibility>
{
    static constexpr std::array values{PostOptions::YouTubeVisibility::publicly, PostOptions::YouTubeVisibility::unlisted,
                                       PostOptions::YouTubeVisibility::privately};
};
template<> struct EnumCases<PostOptions::TikTokVisibility>
{
    static constexpr std::array values{PostOptions::TikTokVisibility::publicly, PostOptions::TikTokVisibility::followers,
                                       PostOptions::TikTokVisibility::friends, PostOptions::TikTokVisibility::privately};
};

} // namespace lumen
