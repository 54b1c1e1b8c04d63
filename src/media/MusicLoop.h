#pragma once

#include "AudioDecoder.h"
#include "AudioMixer.h"

#include <QString>

#include <memory>
#include <vector>

namespace lumen {

// The user's music, looped from its start: pieces of its own length, one after the other. A file too
// short (0.5 s or less) or without sound does not qualify and is left out.
class MusicLoop final : public AudioMixer::MusicSource
{
public:
    // Nothing when the music does not qualify; a file that cannot be opened at all raises a MediaError
    // with the engine's text.
    static std::unique_ptr<MusicLoop> open(const QString &file);

    void read(float *left, float *right, int count) override;

    [[nodiscard]] double length() const { return double(m_pieceLength) / AudioDecoder::rate; }

private:
    MusicLoop() = default;
    void refill();
    void restart();

    ff::InputPtr m_input;
    int m_stream = -1;
    std::unique_ptr<AudioDecoder> m_decoder;
    ff::PacketPtr m_packet;
    int64_t m_pieceLength = 0; // samples
    int64_t m_played = 0;      // samples of the current piece handed out
    bool m_exhausted = false;  // the file's sound ended before the piece did: silence follows
    std::deque<float> m_left, m_right;
};

} // namespace lumen
