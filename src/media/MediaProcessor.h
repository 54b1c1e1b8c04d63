#pragma once

#include "model/FocusPath.h"
#include "model/MusicMode.h"
#include "model/TrimRange.h"
#include "model/Ratio.h"

#include <QDateTime>
#include <QImage>
#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>
#include <optional>

namespace vips {
class VImage;
}

// Decoding, measuring and exporting media. Stateless; every function is safe to call from any thread
// and the heavy ones are meant to run off the main thread.
namespace lumen::MediaProcessor {

// ---- images (libvips)

// The image upright by its orientation tag, its longer side at most 8000 pixels (never enlarged),
// decoded from the full image rather than an embedded thumbnail. Lazy: pixels are computed when read.
// Nothing when the file cannot be opened as an image.
[[nodiscard]] std::optional<vips::VImage> orientedImage(const QString &file);

// The same, with the longer side at most `maxPixel`, computed and handed over as an 8-bit RGB(A) QImage.
[[nodiscard]] std::optional<QImage> previewImage(const QString &file, int maxPixel);

// What an image load learns: the upright size (capped at 8000) and a preview of at most 1600 pixels.
struct ImageInfo
{
    QSizeF size;
    QImage preview;
};
[[nodiscard]] std::optional<ImageInfo> inspectImage(const QString &file);

// Crops the image around the focus to the format's aspect, scales it to exactly the format's size and
// writes it as a JPEG (quality 92, 8-bit sRGB, no metadata) into the export folder. Returns the path.
// Fails with a PublishError carrying the German sentence, or with the file system's write error.
// `folder` replaces the export folder (the developer tool's --out-dir).
[[nodiscard]] QString exportImage(const QString &file, Ratio ratio, QPointF focus,
                                  const QString &folder = {});

// ---- videos (FFmpeg)

// What a video load learns. Size: the first video stream's display size after its display matrix,
// 1920 × 1080 when there is none; duration 0 when unknown; preview null when no frame could be made.
struct VideoInfo
{
    QSizeF size;
    double duration = 0;
    QImage preview;
    double frameRate = 0; // nominal, 0 when the stream states none
};
[[nodiscard]] VideoInfo inspectVideo(const QString &file);
// Only the length, from the container (no frame decoded); 0 when unknown.
[[nodiscard]] double videoDuration(const QString &file);

// Small upright pictures across the video for a strip, `count` of them, each the keyframe nearest
// before the middle of its share of the length and at most `box` pixels on its longer side, handed to
// `deliver` one by one as they are decoded (a null picture where none could be made). `deliver`
// returns false to stop early. With `to` after `from`, only that range (in seconds) is sampled.
void stripFrames(const QString &file, int count, int box, const std::function<bool(int, QImage)> &deliver,
                 double from = 0, double to = -1);

// Small upright pictures about every `step` seconds over [from, to) of the video (seconds from its
// start; `to` at or before `from`: to the end), at most `box` pixels on their longer side, read in one
// pass from the start of the range. Where the file has a keyframe at least every two steps only those
// are decoded; otherwise every reference picture is, and the first at or after each step is taken.
// `deliver` hears each picture's time and returns false to stop. For analyses that look at a video as
// a whole; a strip of a few pictures is quicker with stripFrames().
void sampleFrames(const QString &file, double from, double to, double step, int box,
                  const std::function<bool(double, QImage)> &deliver);

// Thrown by an export's progress callback to stop it: the export returns at once by this exception and
// leaves no file behind.
struct ExportCancelled
{};

// Turns the video upright, crops it around the focus to the format, scales it to exactly the format's
// size at a standard constant frame rate and gives it its sound by the music mode: the original, none,
// or the music looped under the original at the two gains (0…1), fading out at the end. Writes an MP4
// (H.264 High at CRF 18 capped at 20 Mbit/s, AAC-LC 128 kbit/s 48 kHz stereo, index at the start, no
// edit lists: both tracks start at zero) into the export folder (or `folder`) under a temporary name,
// renamed only when complete. Progress 0…1 goes to `progress`. Fails with a PublishError carrying the
// German sentence (also when the source's picture breaks off well before its stated end), or a
// MediaError with the engine's text when the source cannot be opened. With `trim` only that range of
// the source is exported, frame-exactly: the first picture is the one on screen at its start, the
// sound is cut at the same points and the music loops and fades over the range's length. With a
// `path`, the window follows it picture by picture instead of staying at `focus`.
[[nodiscard]] QString exportVideo(const QString &file, Ratio ratio, QPointF focus, MusicMode music,
                                  const std::optional<QString> &musicFile, double musicVolume,
                                  double originalVolume, const std::function<void(double)> &progress = {},
                                  const QString &folder = {}, const std::optional<TrimRange> &trim = {},
                                  const FocusPath &path = {});

// ---- export names

// Where the next export with this extension goes: "Lumen Publish yyyy-MM-dd HH-mm-ss.EXT" in the
// export folder (or `folder`), local time. A file of that name is deleted first.
[[nodiscard]] QString outputURL(const QString &extension, const QString &folder = {});

// Moves a finished export into `folder` (the exports folder when empty) under an export's usual name,
// "Lumen Publish <time>.<ext>", or with its place in the post "Lumen Publish <time> <n>.<ext>"; a name
// already taken (another export of the same second) gets a counter, " (2)", and is never replaced.
// Gives the new path; a FileError when the file cannot be moved.
[[nodiscard]] QString placeExport(const QString &file, std::optional<int> position = std::nullopt,
                                  const QString &folder = {}, const QDateTime &time = QDateTime::currentDateTime());

} // namespace lumen::MediaProcessor
