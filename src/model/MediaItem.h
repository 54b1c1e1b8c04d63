#pragma once

#include <QImage>
#include <QSizeF>
#include <QUrl>

namespace lumen {

// The one medium loaded for the post.
struct MediaItem
{
    enum class Kind { video, image };

    QUrl url;
    Kind kind = Kind::image;
    QImage preview;      // small upright preview; null when none could be made
    QSizeF size;         // display size of the source in pixels, upright
    double duration = 0; // seconds; 0 for an image

    // One line for the format section, e.g. "Video · 5,0 MB · 0:43". Asks the file system on every
    // read, because the file may change or vanish while it is loaded.
    [[nodiscard]] QString sizeText() const;

    friend bool operator==(const MediaItem &a, const MediaItem &b)
    {
        return a.url == b.url && a.kind == b.kind && a.preview == b.preview && a.size == b.size &&
               a.duration == b.duration;
    }
};

} // namespace lumen
