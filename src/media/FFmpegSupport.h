#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/display.h>
#include <libswscale/swscale.h>
}

#include <QString>

#include <memory>

// One owner per FFmpeg object: a unique_ptr with one small deleter per free function.
namespace lumen::ff {

struct FormatInputDeleter
{
    void operator()(AVFormatContext *c) const { avformat_close_input(&c); }
};
struct CodecContextDeleter
{
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct FrameDeleter
{
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
struct PacketDeleter
{
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};
struct ScaleDeleter
{
    void operator()(SwsContext *c) const { sws_freeContext(c); }
};

using InputPtr = std::unique_ptr<AVFormatContext, FormatInputDeleter>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;
using ScalePtr = std::unique_ptr<SwsContext, ScaleDeleter>;

// FFmpeg's own log lines go to the "lumen.media" category (debug, off by default) instead of stderr.
void routeLogs();

// The engine's own text for an error code.
inline QString errorText(int code)
{
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buffer, sizeof buffer);
    return QString::fromUtf8(buffer);
}

// The first real video stream (cover pictures do not count), or -1.
inline int firstVideoStream(const AVFormatContext *format)
{
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream *s = format->streams[i];
        if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return int(i);
    }
    return -1;
}

// The stream's display matrix as the 2×2 part (a, b, c, d) mapping (x, y) to (a·x + c·y, b·x + d·y)
// in picture coordinates with y downwards; identity when there is none.
struct Orientation
{
    double a = 1, b = 0, c = 0, d = 1;
    [[nodiscard]] bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1; }
};

inline Orientation orientationOf(const AVStream *stream)
{
    size_t size = 0;
    const auto *matrix =
        reinterpret_cast<const int32_t *>(av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size));
    if (!matrix || size < 9 * sizeof(int32_t))
        return {};
    // 16.16 fixed point; only the direction matters, so normalise each column's length.
    const auto fixed = [](int32_t v) {
        return double(v) / 65536.0;
    };
    Orientation o{fixed(matrix[0]), fixed(matrix[1]), fixed(matrix[3]), fixed(matrix[4])};
    const auto snap = [](double v) {
        return v > 0.5 ? 1.0 : (v < -0.5 ? -1.0 : 0.0);
    };
    o = {snap(o.a), snap(o.b), snap(o.c), snap(o.d)};
    // A degenerate matrix (all zero after snapping) is treated as none.
    if ((o.a == 0 && o.b == 0) || (o.c == 0 && o.d == 0))
        return {};
    return o;
}

} // namespace lumen::ff
