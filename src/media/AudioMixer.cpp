/*
 * Mixes a video's original sound with music into one output, counted in samples from zero.
 * addOriginal() queues decoded sound at its place on that count, and take() hands out only as much
 * as readyEnd() says is settled, adding the music as it goes. endOriginal() has to be called once
 * the original is through, or the mix never gets past its last sample and finished() stays false.
 */
#include "AudioMixer.h"

#include "VideoExportPlan.h"

#include <algorithm>
#include <cmath>

namespace lumen {

AudioMixer::AudioMixer(double duration, std::optional<double> originalGain, MusicSource *music,
                       double musicVolume)
    : m_end(int64_t(std::llround(duration * rate)))
    , m_originalGain(originalGain)
    , m_music(music)
    , m_musicVolume(musicVolume)
    , m_duration(duration)
{
    // Without an original there is nothing to wait for, so the music alone can run to the end.
    if (!m_originalGain)
        m_originalEnded = true;
}

void AudioMixer::addOriginal(const float *left, const float *right, int count, double time)
{
    if (!m_originalGain || m_originalEnded || count <= 0)
        return;
    if (!m_originalStarted) {
        // The original keeps its offset; sound before zero is cut away.
        m_originalStarted = true;
        // Only the first batch's time counts; later batches are placed right behind it. At 48000
        // samples a second, a time of -0.01 gives -480, and the first 480 samples are skipped
        // below.
        m_incoming = std::isnan(time) ? 0 : int64_t(std::llround(time * rate));
        m_front = std::max<int64_t>(0, m_incoming);
    }
    for (int i = 0; i < count; ++i) {
        const int64_t index = m_incoming + i;
        if (index < 0)
            continue;
        if (index >= m_end)
            break;
        if (m_left.empty())
            m_front = index;
        m_left.push_back(left[i]);
        m_right.push_back(right[i]);
    }
    // Counts the skipped samples too, so the next batch keeps its place.
    m_incoming += count;
}

void AudioMixer::endOriginal()
{
    m_originalEnded = true;
}

// The position up to which output can be made now. While the original runs, this is its last
// queued sample. Afterwards music fills up to the full duration; without music the mix ends with
// the original: 3 seconds of sound in a 5 second video give 3.
int64_t AudioMixer::readyEnd() const
{
    const int64_t originalEnd = m_front + int64_t(m_left.size());
    if (!m_originalEnded)
        return m_originalStarted ? std::min(originalEnd, m_end) : (m_music ? 0 : -1);
    if (m_music)
        return m_end;
    return m_originalStarted ? std::min(originalEnd, m_end) : -1;
}

int AudioMixer::take(float *left, float *right, int count, int64_t limit)
{
    const int64_t until = std::min(readyEnd(), limit);
    // At position 47000 with a limit of 48000, a request for 1024 gives 1000; an end behind the
    // position gives 0.
    const int n = int(std::clamp<int64_t>(until - m_position, 0, count));
    if (n == 0)
        return 0;
    std::fill(left, left + n, 0.0f);
    std::fill(right, right + n, 0.0f);

    if (m_originalGain) {
        const float gain = float(*m_originalGain);
        for (int i = 0; i < n; ++i) {
            const int64_t index = m_position + i - m_front;
            // Positions before the original's start or after its end stay silent.
            if (index >= 0 && index < int64_t(m_left.size())) {
                left[i] += m_left[size_t(index)] * gain;
                right[i] += m_right[size_t(index)] * gain;
            }
        }
        // Drop what lies behind the output position now.
        const int64_t consumed = std::clamp<int64_t>(m_position + n - m_front, 0, int64_t(m_left.size()));
        m_left.erase(m_left.begin(), m_left.begin() + consumed);
        m_right.erase(m_right.begin(), m_right.begin() + consumed);
        // Moves along with the erased samples, so the rest keeps its place in the output.
        m_front += consumed;
    }
    if (m_music) {
        m_musicLeft.resize(size_t(n));
        m_musicRight.resize(size_t(n));
        m_music->read(m_musicLeft.data(), m_musicRight.data(), n);
        for (int i = 0; i < n; ++i) {
            // The gain follows the output position of each sample, so the batch size does not
            // change a fade.
            const double t = double(m_position + i) / rate;
            const float gain = float(VideoExportPlan::musicGain(t, m_duration, m_musicVolume));
            left[i] += m_musicLeft[size_t(i)] * gain;
            right[i] += m_musicRight[size_t(i)] * gain;
        }
    }
    m_position += n;
    return n;
}

bool AudioMixer::finished() const
{
    return m_originalEnded && m_position >= readyEnd();
}

} // namespace lumen
