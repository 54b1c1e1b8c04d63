#include "MusicLoop.h"

#include "MediaError.h"

#include <cmath>

namespace lumen {

std::unique_ptr<MusicLoop> MusicLoop::open(const QString &file)
{
    ff::routeLogs();
    AVFormatContext *raw = nullptr;
    const int opened = avformat_open_input(&raw, file.toUtf8().constData(), nullptr, nullptr);
    if (opened < 0)
        throw MediaError(ff::errorText(opened));
    std::unique_ptr<MusicLoop> loop(new MusicLoop);
    loop->m_input.reset(raw);
    const int info = avformat_find_stream_info(raw, nullptr);
    if (info < 0)
        throw MediaError(ff::errorText(info));
    loop->m_stream = av_find_best_stream(raw, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const double length = raw->duration != AV_NOPTS_VALUE ? double(raw->duration) / AV_TIME_BASE : 0;
    if (loop->m_stream < 0 || length <= 0.5)
        return nullptr;
    loop->m_pieceLength = int64_t(std::llround(length * AudioDecoder::rate));

    // The first sample heard is the start of the music, whatever priming the encoder put before it.
    auto *self = loop.get();
    loop->m_decoder = std::make_unique<AudioDecoder>(
        raw->streams[loop->m_stream], 0.0, [self](const float *left, const float *right, int count, double) {
            self->m_left.insert(self->m_left.end(), left, left + count);
            self->m_right.insert(self->m_right.end(), right, right + count);
        });
    loop->m_packet.reset(av_packet_alloc());
    return loop;
}

void MusicLoop::refill()
{
    while (m_left.empty() && !m_exhausted) {
        const int read = av_read_frame(m_input.get(), m_packet.get());
        if (read < 0) {
            m_decoder->decode(nullptr);
            if (m_left.empty())
                m_exhausted = true;
            return;
        }
        if (m_packet->stream_index == m_stream)
            m_decoder->decode(m_packet.get());
        av_packet_unref(m_packet.get());
    }
}

void MusicLoop::restart()
{
    av_seek_frame(m_input.get(), m_stream, 0, AVSEEK_FLAG_BACKWARD);
    m_decoder->reset();
    m_left.clear();
    m_right.clear();
    m_exhausted = false;
    m_played = 0;
}

void MusicLoop::read(float *left, float *right, int count)
{
    int done = 0;
    while (done < count) {
        if (m_played >= m_pieceLength)
            restart();
        refill();
        const int64_t room = std::min<int64_t>(count - done, m_pieceLength - m_played);
        if (m_left.empty()) {
            // The decoded sound is shorter than the file claims: silence to the end of the piece.
            std::fill(left + done, left + done + room, 0.0f);
            std::fill(right + done, right + done + room, 0.0f);
            done += int(room);
            m_played += room;
            continue;
        }
        const int n = int(std::min<int64_t>(room, int64_t(m_left.size())));
        std::copy(m_left.begin(), m_left.begin() + n, left + done);
        std::copy(m_right.begin(), m_right.begin() + n, right + done);
        m_left.erase(m_left.begin(), m_left.begin() + n);
        m_right.erase(m_right.begin(), m_right.begin() + n);
        done += n;
        m_played += n;
    }
}

} // namespace lumen
