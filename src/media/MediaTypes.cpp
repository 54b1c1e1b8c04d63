/*
 * Sorts files into video, image and audio by the part before the slash in the content type Qt's
 * MIME database gives. One lookup leads from a file name to a kind, the other from families back
 * to file patterns; both rely on familyOf(), so they agree on each type.
 */
#include "MediaTypes.h"

#include <QFileInfo>
#include <QMimeDatabase>

using namespace Qt::StringLiterals;

namespace lumen::MediaTypes {

namespace {

std::optional<Family> familyOf(const QMimeType &type)
{
    const QString name = type.name();
    if (name.startsWith("video/"_L1))
        return Family::video;
    if (name.startsWith("image/"_L1))
        return Family::image;
    if (name.startsWith("audio/"_L1))
        return Family::audio;
    return std::nullopt;
}

} // namespace

std::optional<MediaItem::Kind> kindOf(const QString &file)
{
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix.isEmpty())
        return std::nullopt;
    // Only the extension decides, as the user sees it; the content is checked when it is decoded.
    const QMimeType type =
        QMimeDatabase().mimeTypeForFile(u"file."_s + suffix, QMimeDatabase::MatchExtension);
    // Audio doubles as the answer for "no family": song.mp3 and notes.txt both end as nothing,
    // since neither can be the picture of a post.
    switch (familyOf(type).value_or(Family::audio)) {
    case Family::video:
        return MediaItem::Kind::video;
    case Family::image:
        return MediaItem::Kind::image;
    case Family::audio:
        return std::nullopt;
    }
    return std::nullopt;
}

QStringList patterns(const QList<Family> &families)
{
    QStringList result;
    for (const QMimeType &type : QMimeDatabase().allMimeTypes()) {
        const auto family = familyOf(type);
        if (family && families.contains(*family)) {
            for (const QString &pattern : type.globPatterns()) {
                // Content types can share a pattern, which should be listed once.
                if (!result.contains(pattern))
                    result.append(pattern);
            }
        }
    }
    result.sort();
    return result;
}

} // namespace lumen::MediaTypes
