// The image half of the media processor, on libvips: upright decoding, previews and the JPEG export.
#include "MediaProcessor.h"

#include "CropRule.h"
#include "ImageOrientation.h"
#include "model/FileError.h"
#include "model/PublishError.h"

#include <QSaveFile>

#include <vips/vips8>

#include <mutex>

using namespace Qt::StringLiterals;
using vips::VImage;

namespace lumen::MediaProcessor {

namespace {

void ensureVips()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (VIPS_INIT("lumen-publish") != 0)
            vips_error_clear();
        // Exports are one-offs: caching whole decoded images between them would only hold memory.
        vips_cache_set_max(0);
    });
}

// Upright, 8-bit sRGB; alpha kept for previews, flattened onto black for exports (as drawing onto a
// surface without alpha would). Greyscale, CMYK and 16-bit sources all end up the same way.
VImage toDisplayRGB(VImage image, bool keepAlpha)
{
    if (image.interpretation() != VIPS_INTERPRETATION_sRGB || image.format() != VIPS_FORMAT_UCHAR)
        image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    if (image.has_alpha() && !keepAlpha)
        image = image.flatten(VImage::option()->set("background", std::vector<double>{0.0}));
    if (image.format() != VIPS_FORMAT_UCHAR)
        image = image.cast(VIPS_FORMAT_UCHAR);
    return image;
}

// libheif turns a HEIF picture by the file's own rotation and mirror properties, and libvips then
// drops the EXIF orientation so that an iPhone photo (which has both) is not turned twice. A HEIF
// with the turn in EXIF alone would stay on its side; it gets the EXIF turn here.
VImage withHeifExifTurn(VImage image, const QString &file)
{
    if (!image.get_typeof("vips-loader") || std::string_view(image.get_string("vips-loader")) != "heifload" ||
        !image.get_typeof(VIPS_META_EXIF_NAME))
        return image;
    size_t length = 0;
    const void *exif = image.get_blob(VIPS_META_EXIF_NAME, &length);
    const int orientation =
        ImageOrientation::exifOrientation(QByteArrayView(static_cast<const char *>(exif), qsizetype(length)));
    if (orientation == 1 || ImageOrientation::heifTurnsItself(file))
        return image;
    image = image.copy();
    image.set(VIPS_META_ORIENTATION, orientation);
    return image.autorot();
}

// Pixels in an embedded colour profile (Display P3 from iPhones, Adobe RGB from cameras) are brought
// to sRGB, which is what the stage shows and what every network assumes; without a profile the
// numbers are sRGB already and stay exactly as they are.
VImage inSRGB(VImage image)
{
    if (!image.get_typeof(VIPS_META_ICC_NAME))
        return image;
    return image.icc_transform("srgb", VImage::option()->set("embedded", true));
}

std::optional<VImage> upright(const QString &file, int limit)
{
    ensureVips();
    try {
        // thumbnail() shrinks while decoding where the format allows it and applies the orientation tag;
        // it never reads an embedded preview for sizes like ours. The turn keeps the picture inside the
        // limit × limit box, so it may come after the shrink.
        VImage image = VImage::thumbnail(file.toUtf8().constData(), limit,
                                         VImage::option()->set("height", limit)->set("size", VIPS_SIZE_DOWN));
        return inSRGB(withHeifExifTurn(image, file));
    } catch (const vips::VError &) {
        vips_error_clear();
        return std::nullopt;
    }
}

QImage toQImage(const VImage &rgb)
{
    const int bands = rgb.bands();
    const QImage::Format format = bands == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888;
    size_t length = 0;
    void *pixels = rgb.write_to_memory(&length);
    QImage image(
        static_cast<const uchar *>(pixels), rgb.width(), rgb.height(), qsizetype(rgb.width()) * bands, format,
        [](void *p) { g_free(p); }, pixels);
    return image;
}

bool isLoaderError(const char *message)
{
    const QByteArray text(message);
    return text.contains("load") || text.contains("Load") || text.contains("read");
}

} // namespace

std::optional<VImage> orientedImage(const QString &file)
{
    return upright(file, 8000);
}

std::optional<QImage> previewImage(const QString &file, int maxPixel)
{
    const auto image = upright(file, maxPixel);
    if (!image)
        return std::nullopt;
    try {
        return toQImage(toDisplayRGB(*image, true));
    } catch (const vips::VError &) {
        vips_error_clear();
        return std::nullopt;
    }
}

std::optional<ImageInfo> inspectImage(const QString &file)
{
    // The size comes from the header: the 8000-pixel decode is lazy and never computed here.
    const auto oriented = orientedImage(file);
    if (!oriented)
        return std::nullopt;
    const QSizeF size(oriented->width(), oriented->height());
    auto preview = previewImage(file, 1600);
    if (!preview) {
        // The 1600-pixel decode failed; a full one would fail alike, so the image is unreadable.
        return std::nullopt;
    }
    return ImageInfo{size, std::move(*preview)};
}

QString exportImage(const QString &file, Ratio ratio, QPointF focus, const QString &folder)
{
    const auto oriented = orientedImage(file);
    if (!oriented)
        throw PublishError(u"Das Bild konnte nicht gelesen werden."_s);
    const QSize target = outputSize(ratio);
    const QRect window =
        widenedToPixels(cropRect(QSizeF(oriented->width(), oriented->height()), aspect(ratio), focus))
            .intersected(QRect(0, 0, oriented->width(), oriented->height()));

    VImage cropped;
    try {
        if (window.isEmpty())
            throw vips::VError("empty crop");
        cropped = oriented->extract_area(window.x(), window.y(), window.width(), window.height());
    } catch (const vips::VError &) {
        vips_error_clear();
        throw PublishError(u"Das Bild konnte nicht zugeschnitten werden."_s);
    }

    QByteArray jpeg;
    try {
        VImage rgb = toDisplayRGB(cropped, false);
        VImage scaled = rgb.resize(double(target.width()) / rgb.width(),
                                   VImage::option()
                                       ->set("vscale", double(target.height()) / rgb.height())
                                       ->set("kernel", VIPS_KERNEL_LANCZOS3));
        // resize() rounds its output size; make it exact should it be off by a pixel.
        if (scaled.width() != target.width() || scaled.height() != target.height()) {
            scaled = scaled.embed(0, 0, target.width(), target.height(),
                                  VImage::option()->set("extend", VIPS_EXTEND_COPY));
        }
        void *buffer = nullptr;
        size_t length = 0;
        scaled.write_to_buffer(
            ".jpg", &buffer, &length,
            VImage::option()->set("Q", 92)->set("strip", true)->set("optimize_coding", true));
        jpeg = QByteArray(static_cast<const char *>(buffer), qsizetype(length));
        g_free(buffer);
    } catch (const vips::VError &e) {
        // Most formats decode while the pipeline runs, so a damaged file shows up only now.
        const bool unreadable = isLoaderError(e.what());
        vips_error_clear();
        throw PublishError(unreadable ? u"Das Bild konnte nicht gelesen werden."_s
                                      : u"Das Bild konnte nicht gespeichert werden."_s);
    }
    if (jpeg.isEmpty())
        throw PublishError(u"Das Bild konnte nicht gespeichert werden."_s);

    const QString path = outputURL(u"jpg"_s, folder);
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(jpeg) != jpeg.size() || !out.commit())
        throw FileError(out.errorString());
    return path;
}

} // namespace lumen::MediaProcessor
