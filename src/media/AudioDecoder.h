#pragma once

#include "FFmpegSupport.h"

extern "C" {
#include <libswresample/swresample.h>
}

#include <functional>

namespace lumen {

// Decodes one audio stream and hands on its sound as 48 kHz stereo float samples, with the time of
// the first sample of each batch in seconds of the file's timeline.
class AudioDecoder
{
public:
    static constexpr int rate = 48000;
    using Sink = std::function<void(const float *left, const float *right, int count, double time)>;

    // Fails with a MediaError carrying the engine's text.
    AudioDecoder(const AVStream *stream, double timelineStart, Sink sink);
    ~AudioDecoder();

    // Feeds one packet of the stream (null: end of stream, drain the decoder).
    void decode(const AVPacket *packet);
    // Starts over, e.g. after the demuxer was rewound.
    void reset();

private:
    void deliver(const AVFrame *frame);

    struct SwrDeleter
    {
        void operator()(SwrContext *c) const { swr_free(&c); }
    };

    ff::CodecPtr m_codec;
    std::unique_ptr<SwrContext, SwrDeleter> m_resampler;
    AVRational m_timeBase;
    double m_timelineStart;
    Sink m_sink;
    ff::FramePtr m_frame;
    std::vector<float> m_left, m_right;
    AVChannelLayout m_inputLayout{};
    int m_inputRate = 0;
    int m_inputFormat = -1;
};

} // namespace lumen
