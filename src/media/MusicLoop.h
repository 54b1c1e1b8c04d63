#pragma once

#include "AudioDecoder.h"
#include "AudioMixer.h"

#include <QString>

#include <deque>
#include <memory>

namespace lumen {

// The user's music, looped from its start: pieces of its own length, one after the other. The length
// is that of the decoded sound, not the container's figure, which for MP3 and AAC counts the encoder's
// delay and padding and would leave a gap at every loop point; only where the container states a
// shorter length than the decoder delivers (AAC in MP4 trims its end padding that way) does its figure
// win. A file too short (0.5 s or less) or without sound does not qualify and is left out.
class MusicLoop final : public AudioMixer::MusicSource
{
public:
    // Nothing when the music does not qualify; a file that cannot be opened at all raises a MediaError
    // with the engine's text.
    static std::unique_ptr<MusicLoop> open(const QString &file);

    void read(float *left, float *right, int count) override;

private:
    MusicLoop() = default;
    // Opens the file afresh, so every piece decodes exactly like the first one.
    void start();
    // Decodes until at least `samples` are waiting or the sound has ended.
    void fill(std::size_t samples);

    QString m_file;
    ff::InputPtr m_input;
    int m_stream = -1;
    std::unique_ptr<AudioDecoder> m_decoder;
    ff::PacketPtr m_packet;
    int64_t m_statedLength = INT64_MAX; // samples, where the container states a trustworthy length
    int64_t m_played = 0;               // samples of the current piece handed out
    bool m_exhausted = false;           // the decoder has delivered the whole file
    std::deque<float> m_left, m_right;
};

} // namespace lumen
