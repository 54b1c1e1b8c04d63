/*
 * Turns the packets of one audio stream into stereo float batches for a callback. decode() feeds
 * the codec and passes each finished frame to deliver(), which resamples it, works out its time
 * and calls the sink before returning. The resampler is made from the frames themselves, not from
 * the stream's header, and is thrown away by reset(). A null packet at the end brings out what
 * codec and resampler still hold.
 */
#include "AudioDecoder.h"

#include "MediaError.h"

#include <cmath>

extern "C" {
#include <libavutil/opt.h>
}

namespace lumen {

// The stream is needed only during construction. When this throws, the destructor does not run;
// the smart pointers free codec and frame, and the input layout is still empty.
AudioDecoder::AudioDecoder(const AVStream *stream, double timelineStart, Sink sink)
    : m_timeBase(stream->time_base)
    , m_timelineStart(timelineStart)
    , m_sink(std::move(sink))
    , m_frame(av_frame_alloc())
{
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        throw MediaError(ff::errorText(AVERROR_DECODER_NOT_FOUND));
    m_codec.reset(avcodec_alloc_context3(codec));
    int result = avcodec_parameters_to_context(m_codec.get(), stream->codecpar);
    if (result >= 0) {
        // Tells the codec the unit of the packet times, which it needs to correct timestamps when
        // it trims samples; it has to be set before opening.
        m_codec->pkt_timebase = stream->time_base;
        result = avcodec_open2(m_codec.get(), codec, nullptr);
    }
    if (result < 0)
        throw MediaError(ff::errorText(result));
}

AudioDecoder::~AudioDecoder()
{
    av_channel_layout_uninit(&m_inputLayout);
}

void AudioDecoder::reset()
{
    // Also lets a drained codec take packets again, which it would otherwise refuse.
    avcodec_flush_buffers(m_codec.get());
    m_resampler.reset(); // the samples still inside belong to the old position
}

void AudioDecoder::decode(const AVPacket *packet)
{
    // A damaged packet is skipped, as a player would; the sound goes on with the next one.
    if (avcodec_send_packet(m_codec.get(), packet) < 0 && packet)
        return;
    // Reads until the codec has nothing more to give, so that it has room for the next packet.
    while (avcodec_receive_frame(m_codec.get(), m_frame.get()) >= 0) {
        deliver(m_frame.get());
        av_frame_unref(m_frame.get());
    }
    if (!packet && m_resampler) {
        // The resampler keeps a few samples back for its filter; the end of the sound must not be lost.
        const int capacity = swr_get_out_samples(m_resampler.get(), 0);
        if (capacity > 0) {
            m_left.resize(size_t(capacity));
            m_right.resize(size_t(capacity));
            uint8_t *planes[2] = {reinterpret_cast<uint8_t *>(m_left.data()),
                                  reinterpret_cast<uint8_t *>(m_right.data())};
            const int produced = swr_convert(m_resampler.get(), planes, capacity, nullptr, 0);
            // These samples follow directly on the batch before and have no timestamp of their
            // own, hence the NaN as time.
            if (produced > 0)
                m_sink(m_left.data(), m_right.data(), produced, std::nan(""));
        }
    }
}

void AudioDecoder::deliver(const AVFrame *frame)
{
    // The resampler is made for the first frame and again whenever the input's shape changes.
    const bool changed = !m_resampler || frame->sample_rate != m_inputRate ||
                         frame->format != m_inputFormat ||
                         av_channel_layout_compare(&frame->ch_layout, &m_inputLayout) != 0;
    if (changed) {
        SwrContext *raw = nullptr;
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        if (swr_alloc_set_opts2(&raw, &stereo, AV_SAMPLE_FMT_FLTP, rate,
                                const_cast<AVChannelLayout *>(&frame->ch_layout),
                                AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr) < 0 ||
            swr_init(raw) < 0) {
            // The frame is dropped, but the recorded input shape stays as it was, so the next
            // frame tries again.
            swr_free(&raw);
            return;
        }
        m_resampler.reset(raw);
        av_channel_layout_uninit(&m_inputLayout);
        av_channel_layout_copy(&m_inputLayout, &frame->ch_layout);
        m_inputRate = frame->sample_rate;
        m_inputFormat = frame->format;
    }
    const int64_t pts =
        frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    // With a time base of 1/44100, a pts of 88200 and a timeline start of 0.5, the time is 2.0 -
    // 0.5 = 1.5 seconds. A frame without a timestamp gets NaN.
    const double time =
        pts != AV_NOPTS_VALUE ? double(pts) * av_q2d(m_timeBase) - m_timelineStart : std::nan("");

    // An upper bound that includes samples held back earlier: 1024 samples at 44100 Hz need about
    // 1115 at 48000 Hz, plus those.
    const int capacity = swr_get_out_samples(m_resampler.get(), frame->nb_samples);
    if (capacity <= 0)
        return;
    // The buffers are reused for every batch, so the sink has to copy what it wants to keep.
    m_left.resize(size_t(capacity));
    m_right.resize(size_t(capacity));
    uint8_t *planes[2] = {reinterpret_cast<uint8_t *>(m_left.data()),
                          reinterpret_cast<uint8_t *>(m_right.data())};
    // extended_data also reaches the planes of sound with more than eight channels, which data has
    // no room for.
    const int produced = swr_convert(m_resampler.get(), planes, capacity,
                                     const_cast<const uint8_t **>(frame->extended_data), frame->nb_samples);
    if (produced > 0)
        m_sink(m_left.data(), m_right.data(), produced, time);
}

} // namespace lumen
