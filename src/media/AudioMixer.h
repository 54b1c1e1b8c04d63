#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace lumen {

// Lays the sound of an exported video together at 48 kHz stereo from time zero: the original sound at
// its own gain and its own start (silence before it, so a late sound keeps its distance to the picture
// without an edit list in the file), and the music from time zero at its volume, fading to silence at
// the end. The two are summed as they are, without normalising. Pure sample arithmetic; the decoders
// feed it.
class AudioMixer
{
public:
    static constexpr int rate = 48000;

    // Continuous music: fills every sample asked for, looping as it must.
    class MusicSource
    {
    public:
        virtual ~MusicSource() = default;
        virtual void read(float *left, float *right, int count) = 0;
    };

    // `duration`: the video's length in seconds (nothing is mixed beyond it). `originalGain`: nothing
    // when the original sound is left out. `music`: null when there is none.
    AudioMixer(double duration, std::optional<double> originalGain, MusicSource *music, double musicVolume);

    // Whether the export carries sound at all.
    [[nodiscard]] bool hasSound() const { return m_originalGain.has_value() || m_music; }

    // The next samples of the original sound. `time` is that of the first one and counts only for the
    // first batch (NaN: unknown, taken as zero); later batches follow on without gaps.
    void addOriginal(const float *left, const float *right, int count, double time);
    void endOriginal();

    // Mixes up to `count` samples that are ready, not beyond sample index `limit`. Returns how many.
    int take(float *left, float *right, int count, int64_t limit);

    // Everything there is to mix was taken.
    [[nodiscard]] bool finished() const;

private:
    [[nodiscard]] int64_t readyEnd() const;

    int64_t m_end;
    std::optional<double> m_originalGain;
    MusicSource *m_music;
    double m_musicVolume;
    double m_duration;

    std::deque<float> m_left, m_right; // original samples not yet mixed
    int64_t m_front = 0;               // sample index of m_left.front()
    int64_t m_incoming = 0;            // sample index of the next original sample to arrive
    bool m_originalStarted = false;
    bool m_originalEnded = false;
    int64_t m_position = 0; // next output sample
    std::vector<float> m_musicLeft, m_musicRight;
};

} // namespace lumen
