// The video half of intake, on FFmpeg: display size, duration and an upright preview frame.
#include "FFmpegSupport.h"
#include "MediaProcessor.h"

#include <QTransform>

#include <cmath>
#include <cstring>
#include <limits>

namespace lumen::MediaProcessor {

namespace {

constexpr int previewBox = 1280;

// Stored size with non-square pixels made square by stretching the width.
QSizeF squarePixelSize(const AVStream *stream)
{
    double width = stream->codecpar->width;
    const double height = stream->codecpar->height;
    AVRational sar = stream->sample_aspect_ratio.num > 0 ? stream->sample_aspect_ratio
                                                         : stream->codecpar->sample_aspect_ratio;
    if (sar.num > 0 && sar.den > 0 && sar.num != sar.den)
        width = std::round(width * sar.num / sar.den);
    return {width, height};
}

QSizeF displaySize(QSizeF stored, const ff::Orientation &o)
{
    return {std::abs(o.a) * stored.width() + std::abs(o.c) * stored.height(),
            std::abs(o.b) * stored.width() + std::abs(o.d) * stored.height()};
}

// Decodes the first frame shown at or after `seconds` (relative to the stream's start), or nothing.
// With `exact` false, the first frame the decoder gives after seeking to the keyframe before that time.
ff::FramePtr frameAt(AVFormatContext *format, int index, AVCodecContext *decoder, double seconds,
                     bool exact = true)
{
    const AVStream *stream = format->streams[index];
    const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    const int64_t target =
        start + av_rescale_q(int64_t(seconds * AV_TIME_BASE), AV_TIME_BASE_Q, stream->time_base);
    if (av_seek_frame(format, index, target, AVSEEK_FLAG_BACKWARD) < 0 && seconds > 0)
        return nullptr;
    avcodec_flush_buffers(decoder);

    ff::PacketPtr packet(av_packet_alloc());
    ff::FramePtr frame(av_frame_alloc());
    // Half a frame of tolerance, so a frame at 0.9999 s counts as the one at 1 s.
    const int64_t slack = stream->avg_frame_rate.num > 0
                              ? av_rescale_q(1, av_inv_q(stream->avg_frame_rate), stream->time_base) / 2
                              : 0;
    bool draining = false;
    while (true) {
        if (!draining) {
            const int read = av_read_frame(format, packet.get());
            if (read < 0) {
                draining = true;
                avcodec_send_packet(decoder, nullptr);
            } else {
                if (packet->stream_index == index)
                    avcodec_send_packet(decoder, packet.get()); // a damaged packet is skipped
                av_packet_unref(packet.get());
            }
        }
        while (true) {
            const int received = avcodec_receive_frame(decoder, frame.get());
            if (received == AVERROR(EAGAIN)) {
                if (draining)
                    return nullptr;
                break;
            }
            if (received < 0)
                return nullptr; // drained or broken: no frame at that time
            const int64_t time =
                frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
            if (!exact || time == AV_NOPTS_VALUE || time + slack >= target)
                return frame;
            av_frame_unref(frame.get());
        }
    }
}

// Scales the frame to fit `box` (its longer side) after turning, converts to RGB and turns it upright.
QImage uprightPicture(const AVFrame *frame, QSizeF stored, const ff::Orientation &o, int box = previewBox,
                      int flags = SWS_BICUBIC)
{
    const QSizeF shown = displaySize(stored, o);
    const double scale = std::min(1.0, box / std::max(shown.width(), shown.height()));
    const int width = std::max(1, int(std::lround(stored.width() * scale)));
    const int height = std::max(1, int(std::lround(stored.height() * scale)));

    ff::ScalePtr scaler(sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), width,
                                       height, AV_PIX_FMT_RGB24, flags, nullptr, nullptr, nullptr));
    if (!scaler)
        return {};
    // swscale's vector code may write past the end of a row, so it gets a padded frame of its own.
    ff::FramePtr rgb(av_frame_alloc());
    rgb->format = AV_PIX_FMT_RGB24;
    rgb->width = width;
    rgb->height = height;
    if (av_frame_get_buffer(rgb.get(), 64) < 0)
        return {};
    if (sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, rgb->data, rgb->linesize) <=
        0)
        return {};
    QImage picture(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        std::memcpy(picture.scanLine(y), rgb->data[0] + qsizetype(y) * rgb->linesize[0], size_t(width) * 3);
    if (o.isIdentity())
        return picture;
    // QTransform maps (x, y) to (m11·x + m21·y, m12·x + m22·y), the display matrix's own convention.
    return picture.transformed(QTransform(o.a, o.b, o.c, o.d, 0, 0), Qt::FastTransformation);
}

QImage previewFrame(AVFormatContext *format, int index, QSizeF stored, const ff::Orientation &o)
{
    const AVStream *stream = format->streams[index];
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return {};
    ff::CodecPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0)
        return {};
    decoder->pkt_timebase = stream->time_base;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return {};

    ff::FramePtr frame = frameAt(format, index, decoder.get(), 1.0);
    if (!frame)
        frame = frameAt(format, index, decoder.get(), 0.0);
    if (!frame)
        return {};
    return uprightPicture(frame.get(), stored, o);
}

} // namespace

void stripFrames(const QString &file, int count, int box, const std::function<bool(int, QImage)> &deliver, double from,
                 double to)
{
    ff::routeLogs();
    AVFormatContext *raw = nullptr;
    if (count <= 0 || avformat_open_input(&raw, file.toUtf8().constData(), nullptr, nullptr) < 0)
        return;
    ff::InputPtr format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0)
        return;
    const int index = ff::firstVideoStream(format.get());
    if (index < 0)
        return;
    const AVStream *stream = format->streams[index];
    const double duration = format->duration != AV_NOPTS_VALUE && format->duration > 0
                                ? double(format->duration) / AV_TIME_BASE
                                : 0;
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec || stream->codecpar->width <= 0 || stream->codecpar->height <= 0)
        return;
    ff::CodecPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0)
        return;
    decoder->pkt_timebase = stream->time_base;
    // Only keyframes: each stands for its stretch of the strip without decoding the frames after it,
    // which for a 4K clip is the difference between a glance and a wait.
    decoder->skip_frame = AVDISCARD_NONKEY;
    decoder->thread_count = 0;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return;
    // Each picture stands for the middle of its share of the strip (of the range, when one is given).
    const double start = std::clamp(from, 0.0, duration);
    const double end = to > start ? std::min(to, duration) : duration;
    for (int i = 0; i < count; ++i) {
        const double at = duration > 0 ? start + (end - start) * (i + 0.5) / count : 0;
        ff::FramePtr frame = frameAt(format.get(), index, decoder.get(), at, false);
        if (!frame)
            frame = frameAt(format.get(), index, decoder.get(), 0.0, false);
        const QImage picture =
            frame ? uprightPicture(frame.get(), squarePixelSize(stream), ff::orientationOf(stream), box, SWS_FAST_BILINEAR)
                  : QImage();
        if (!deliver(i, picture))
            return;
    }
}

void sampleFrames(const QString &file, double from, double to, double step, int box,
                  const std::function<bool(double, QImage)> &deliver)
{
    ff::routeLogs();
    AVFormatContext *raw = nullptr;
    if (!(step > 0) || avformat_open_input(&raw, file.toUtf8().constData(), nullptr, nullptr) < 0)
        return;
    ff::InputPtr format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0)
        return;
    const int index = ff::firstVideoStream(format.get());
    if (index < 0)
        return;
    AVStream *stream = format->streams[index];
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec || stream->codecpar->width <= 0 || stream->codecpar->height <= 0)
        return;
    const double length = format->duration != AV_NOPTS_VALUE && format->duration > 0
                              ? double(format->duration) / AV_TIME_BASE
                              : 0;
    const double start = std::max(0.0, from);
    const double end = to > start ? to : (length > 0 ? length : std::numeric_limits<double>::max());
    const AVRational base = stream->time_base;
    const int64_t zero = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    const auto seconds = [&](int64_t stamp) { return double(stamp - zero) * av_q2d(base); };

    // The file's own index says how often a picture can be decoded on its own.
    int keyframes = 0;
    for (int i = 0, n = avformat_index_get_entries_count(stream); i < n; ++i) {
        const AVIndexEntry *entry = avformat_index_get_entry(stream, i);
        if (entry && (entry->flags & AVINDEX_KEYFRAME)) {
            const double t = seconds(entry->timestamp);
            keyframes += t >= start - step && t <= std::min(end, length > 0 ? length : end) ? 1 : 0;
        }
    }
    const double span = std::min(end, length > 0 ? length : end) - start;
    const bool keyframesOnly = span > 0 && keyframes > 0 && span / keyframes <= 2 * step;

    ff::CodecPtr decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0)
        return;
    decoder->pkt_timebase = base;
    decoder->thread_count = 0;
    // The pictures are looked at a few hundred pixels wide: the deblocking and exact rounding are not
    // worth their time.
    decoder->skip_loop_filter = AVDISCARD_ALL;
    decoder->flags2 |= AV_CODEC_FLAG2_FAST;
    decoder->skip_frame = keyframesOnly ? AVDISCARD_NONKEY : AVDISCARD_NONREF;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return;
    if (start > 0)
        av_seek_frame(format.get(), index, zero + av_rescale_q(int64_t(start * AV_TIME_BASE), AV_TIME_BASE_Q, base),
                      AVSEEK_FLAG_BACKWARD);

    const QSizeF stored = squarePixelSize(stream);
    const ff::Orientation orientation = ff::orientationOf(stream);
    ff::PacketPtr packet(av_packet_alloc());
    ff::FramePtr frame(av_frame_alloc());
    // Half a frame of slack, so a picture at 0.9999 s serves for 1 s.
    const double slack = stream->avg_frame_rate.num > 0 ? 0.5 / av_q2d(stream->avg_frame_rate) : 0.001;
    double next = start;
    bool draining = false;
    while (true) {
        if (!draining) {
            const int read = av_read_frame(format.get(), packet.get());
            if (read < 0) {
                draining = true;
                avcodec_send_packet(decoder.get(), nullptr);
            } else {
                // The decoder would drop the others unread anyway.
                if (packet->stream_index == index && (!keyframesOnly || (packet->flags & AV_PKT_FLAG_KEY)))
                    avcodec_send_packet(decoder.get(), packet.get()); // a damaged packet is skipped
                av_packet_unref(packet.get());
            }
        }
        while (true) {
            const int received = avcodec_receive_frame(decoder.get(), frame.get());
            if (received == AVERROR(EAGAIN)) {
                if (draining)
                    return;
                break;
            }
            if (received < 0)
                return;
            const int64_t stamp =
                frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
            if (stamp == AV_NOPTS_VALUE) {
                av_frame_unref(frame.get());
                continue;
            }
            const double t = seconds(stamp);
            if (t >= end)
                return;
            // The keyframe the reading starts from stands for the range's start when it is near.
            const bool wanted = t + slack >= next || (keyframesOnly && next == start && t > start - 2 * step);
            if (wanted) {
                const QImage picture =
                    uprightPicture(frame.get(), stored, orientation, box, SWS_FAST_BILINEAR);
                const double at = std::max(t, start);
                if (!deliver(at, picture))
                    return;
                while (next <= at + slack)
                    next += step;
            }
            av_frame_unref(frame.get());
        }
    }
}

double videoDuration(const QString &file)
{
    ff::routeLogs();
    AVFormatContext *raw = nullptr;
    if (avformat_open_input(&raw, file.toUtf8().constData(), nullptr, nullptr) < 0)
        return 0;
    ff::InputPtr format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0 || format->duration == AV_NOPTS_VALUE)
        return 0;
    return std::max(0.0, double(format->duration) / AV_TIME_BASE);
}

VideoInfo inspectVideo(const QString &file)
{
    ff::routeLogs();
    VideoInfo info{QSizeF(1920, 1080), 0, {}};
    AVFormatContext *raw = nullptr;
    if (avformat_open_input(&raw, file.toUtf8().constData(), nullptr, nullptr) < 0)
        return info;
    ff::InputPtr format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0)
        return info;
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
        info.duration = double(format->duration) / AV_TIME_BASE;

    const int index = ff::firstVideoStream(format.get());
    if (index < 0)
        return info;
    const AVStream *stream = format->streams[index];
    if (stream->codecpar->width <= 0 || stream->codecpar->height <= 0)
        return info;
    const QSizeF stored = squarePixelSize(stream);
    const ff::Orientation orientation = ff::orientationOf(stream);
    info.size = displaySize(stored, orientation);
    const AVRational nominal = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    info.frameRate = nominal.num > 0 && nominal.den > 0 ? av_q2d(nominal) : 0;
    info.preview = previewFrame(format.get(), index, stored, orientation);
    return info;
}

} // namespace lumen::MediaProcessor
