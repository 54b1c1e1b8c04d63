#pragma once

#include "model/MediaItem.h"

#include <QStringList>

#include <optional>

// Which files count as videos, images and music: the desktop's content types by file extension.
namespace lumen::MediaTypes {

enum class Family { video, image, audio };

// Video or image, by the lower-cased extension; nothing for anything else.
[[nodiscard]] std::optional<MediaItem::Kind> kindOf(const QString &file);

// Every file pattern ("*.mp4", …) of the content types of these families, for file panels.
[[nodiscard]] QStringList patterns(const QList<Family> &families);

} // namespace lumen::MediaTypes
