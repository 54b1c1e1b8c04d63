#pragma once

#include "Channel.h"
#include "MusicMode.h"
#include "PostOptions.h"
#include "PostType.h"
#include "Ratio.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QUuid>

namespace lumen {

// One customer: a saved preset of the composer plus the posting-service profile key that routes the
// customer's posts to the customer's own accounts.
struct Profile
{
    QUuid id;
    QString name;
    QList<Channel> channels; // as found in the file; written from the composer in channel order
    QString caption;
    QString location;
    PostType postType = PostType::post;
    Ratio ratio = Ratio::feed;
    MusicMode music = MusicMode::original;
    double musicVolume = 80;
    double originalVolume = 20;
    QString profileKey;
    // The customer's usual first comment and network options, brought into each new post. Optional
    // in the file: written only when set, so a customer without them reads and writes as before.
    QString firstComment;
    PostOptions options;

    friend bool operator==(const Profile &, const Profile &) = default;

    // The built-in one-customer list, created once per run so its identifier is stable within a run.
    [[nodiscard]] static const QList<Profile> &starter();

    [[nodiscard]] QJsonObject toJson() const;
    // Strict: every member present with the right type and a known value, or nothing.
    [[nodiscard]] static std::optional<Profile> fromJson(const QJsonObject &object);
};

// Identifiers are written and remembered in the upper-case 8-4-4-4-12 form.
[[nodiscard]] QString identifierText(const QUuid &id);
// Accepts only the 36-character hyphenated form (either case), nothing with braces or prefixes.
[[nodiscard]] std::optional<QUuid> identifierFromText(QStringView text);

// The customer file: a pretty-printed JSON array with sorted member names.
[[nodiscard]] QByteArray encodeProfiles(const QList<Profile> &profiles);
// All or nothing: one bad object makes the whole document unreadable.
[[nodiscard]] std::optional<QList<Profile>> decodeProfiles(const QByteArray &bytes);

} // namespace lumen
