#include "MusicLoop.h"

#include "MediaError.h"

#include <cmath>

namespace lumen {

std::unique_ptr<MusicLoop> MusicLoop::open(const QString &file)
{
    ff::routeLogs();
    std::unique_ptr<MusicLoop> loop(new MusicLoop);
    loop->m_file = file;
    loop->start();
    if (loop->m_stream < 0)
        return nullptr;
    const AVFormatContext *format = loop->m_input.get();
    // A length estimated from the bit rate (raw ADTS, MP3 without a header) is no statement at all.
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0 &&
        format->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE)
        loop->m_statedLength = av_rescale(format->duration, AudioDecoder::rate, AV_TIME_BASE);

    const int64_t minimum = AudioDecoder::rate / 2;
    loop->fill(std::size_t(minimum) + 1);
    const int64_t available = std::min<int64_t>(int64_t(loop->m_left.size()), loop->m_statedLength);
    if (available <= minimum)
        return nullptr;
    return loop;
}

void MusicLoop::start()
{
    m_decoder.reset();
    m_input.reset();
    AVFormatContext *raw = nullptr;
    const int opened = avformat_open_input(&raw, m_file.toUtf8().constData(), nullptr, nullptr);
    if (opened < 0)
        throw MediaError(ff::errorText(opened));
    m_input.reset(raw);
    const int info = avformat_find_stream_info(raw, nullptr);
    if (info < 0)
        throw MediaError(ff::errorText(info));
    m_stream = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    m_left.clear();
    m_right.clear();
    m_played = 0;
    m_exhausted = m_stream < 0;
    if (m_stream < 0)
        return;
    // The first sample heard is the start of the music, whatever priming the encoder put before it.
    m_decoder = std::make_unique<AudioDecoder>(
        raw->streams[m_stream], 0.0, [this](const float *left, const float *right, int count, double) {
            m_left.insert(m_left.end(), left, left + count);
            m_right.insert(m_right.end(), right, right + count);
        });
    if (!m_packet)
        m_packet.reset(av_packet_alloc());
}

void MusicLoop::fill(std::size_t samples)
{
    while (m_left.size() < samples && !m_exhausted) {
        const int read = av_read_frame(m_input.get(), m_packet.get());
        if (read < 0) {
            m_decoder->decode(nullptr); // the decoder's and resampler's last samples
            m_exhausted = true;
            return;
        }
        if (m_packet->stream_index == m_stream)
            m_decoder->decode(m_packet.get());
        av_packet_unref(m_packet.get());
    }
}

void MusicLoop::read(float *left, float *right, int count)
{
    int done = 0;
    while (done < count) {
        fill(std::size_t(count - done));
        const int64_t room = std::min<int64_t>(count - done, m_statedLength - m_played);
        const int n = int(std::min<int64_t>(room, int64_t(m_left.size())));
        if (n <= 0) {
            // The piece is over: its decoded sound ran out or the container says it ends here.
            if (m_played == 0) {
                // Nothing at all came out of a fresh start; silence rather than a loop without end.
                std::fill(left + done, left + count, 0.0f);
                std::fill(right + done, right + count, 0.0f);
                return;
            }
            start();
            continue;
        }
        std::copy(m_left.begin(), m_left.begin() + n, left + done);
        std::copy(m_right.begin(), m_right.begin() + n, right + done);
        m_left.erase(m_left.begin(), m_left.begin() + n);
        m_right.erase(m_right.begin(), m_right.begin() + n);
        done += n;
        m_played += n;
    }
}

} // namespace lumen
