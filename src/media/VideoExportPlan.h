#pragma once

#include "model/Ratio.h"

#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

namespace lumen {

// The numbers of one video export, worked out before any frame is decoded. Pure, so every rule can be
// checked without a video.
namespace VideoExportPlan {

// The output frame rate: the nominal rate rounded (halves away from zero) and held to 24…60; 30 when
// the source reports none (1 or less).
[[nodiscard]] int frameRate(double nominal);

// Frames of a constant-rate picture over [0, duration): every frame slot that starts before the end.
[[nodiscard]] qint64 frameCount(double duration, int rate);

// The most bytes an export of this length can take: the video's rate cap over the length plus one
// full rate buffer, the sound's fixed rate, and the container's share.
[[nodiscard]] qint64 sizeBound(double duration);

// Length of the music's fade-out at the end: a quarter of the video, at most 1.5 s.
[[nodiscard]] double fadeLength(double duration);

// Gain of the music at time t of a video of this duration: `volume`, then falling linearly to 0 over
// the fade.
[[nodiscard]] double musicGain(double t, double duration, double volume);

// Orientation of the stored frames as the 2×2 part of the display matrix, snapped to quarter turns.
struct Turn
{
    int a = 1, b = 0, c = 0, d = 1;
    [[nodiscard]] bool swapsSides() const { return a == 0; }
};

// The filter that turns stored frames upright ("transpose=clock", "hflip,vflip", …), empty for none.
[[nodiscard]] QString uprightFilter(const Turn &turn);

// The window of the upright picture in the stored frames' own coordinates (square pixels).
[[nodiscard]] QRectF storedRect(const Turn &turn, QSizeF stored, const QRectF &upright);

// The whole picture chain for libavfilter: crop, exact scale, upright, constant frame rate over
// [0, duration), 8-bit 4:2:0 BT.709. The window is cut from the stored frames and turned upright only
// after scaling, so a 4K phone clip is turned at the output's size rather than at its own. The window
// keeps to whole chroma samples, so colour stays on its pixels and zimg can scale it. Built from
// numbers only, never from user text.
struct Picture
{
    Turn turn;
    QSize coded;   // size of the stored frames as decoded
    QSizeF stored; // their square-pixel size (non-square pixels stretch the width)
    QRectF crop;   // in the upright picture
    QSize output;  // the format's size
    int rate = 30;
    double duration = 0; // seconds
    bool hdr = false;    // PQ or HLG transfer: tone-mapped to SDR
    bool bt601 = false;  // tagged with the SD colour matrix: converted to BT.709
    QSize chroma{2, 2};  // pixels per chroma sample across and down (4:2:0 unless the source says)
};
[[nodiscard]] QString pictureFilter(const Picture &picture);

// The crop of pictureFilter() in the stored frames, in whole pixels.
[[nodiscard]] QRect storedWindow(const Picture &picture);
// The crop's instance name in the chain, for moving its window while the export runs.
inline constexpr char cropFilterName[] = "focus";

// Whether a source whose reading broke off with an error has too little picture to be exported: the
// picture decoded must reach the stated length but for at most a tenth of it and never more than one
// second short; a longer still picture at the end would pass for a finished clip. Single damaged
// packets that reading goes on after are skipped and never come here.
[[nodiscard]] bool pictureCutShort(double decodedEnd, double statedLength);

} // namespace VideoExportPlan
} // namespace lumen
