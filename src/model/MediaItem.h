#pragma once

#include "TrimRange.h"

#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QUrl>

namespace lumen {

// One medium of the post: the file, what intake learnt of it, and how it is cropped.
struct MediaItem
{
    enum class Kind { video, image };

    QUrl url;
    Kind kind = Kind::image;
    QImage preview;      // small upright preview; null when none could be made
    QSizeF size;         // display size of the source in pixels, upright
    double duration = 0; // seconds; 0 for an image
    double frameRate = 0; // the video's nominal frames per second; 0 when unknown or an image
    // The part of the video that is posted; nothing: all of it. Belongs to this medium, so a new
    // medium starts whole.
    std::optional<TrimRange> trim = std::nullopt;
    // The centre of the crop window, in fractions of the medium's width and height.
    QPointF focus{0.5, 0.5};
    // Whether the crop window follows the video's subject, and how far the user moved its whole path
    // (in focus units). Belong to this medium like the focus does.
    bool follow = false;
    QPointF followOffset{0, 0};
    // What the picture shows, for people who use screen readers; sent to the networks that take one.
    QString altText{};

    // The length as posted: the trimmed range's, else the whole duration (0 when unknown).
    [[nodiscard]] double postedDuration() const { return trim ? trim->length() : duration; }

    // One line for the format section, e.g. "Video · 5,0 MB · 0:43", and "· gekürzt auf 0:30" for a
    // trimmed video. Asks the file system on every read, because the file may change or vanish.
    [[nodiscard]] QString sizeText() const;

    friend bool operator==(const MediaItem &a, const MediaItem &b)
    {
        return a.url == b.url && a.kind == b.kind && a.preview == b.preview && a.size == b.size &&
               a.duration == b.duration && a.frameRate == b.frameRate && a.trim == b.trim && a.focus == b.focus &&
               a.follow == b.follow && a.followOffset == b.followOffset && a.altText == b.altText;
    }
};

} // namespace lumen
