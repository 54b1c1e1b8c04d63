#include "TrimRange.h"

#include <algorithm>
#include <cmath>

namespace lumen {

std::optional<TrimRange> TrimRange::within(double start, double end, double duration)
{
    if (!(duration > 0) || !std::isfinite(duration) || !std::isfinite(start) || !std::isfinite(end))
        return std::nullopt;
    if (start > end)
        std::swap(start, end);
    start = std::clamp(start, 0.0, duration);
    end = std::clamp(end, 0.0, duration);
    const double shortest = std::min(minimumLength, duration);
    if (end - start < shortest) {
        // Too short to be a video: widened to one frame, forwards where the video goes on.
        end = std::min(duration, start + shortest);
        start = end - shortest;
    }
    if (start <= 1e-6 && end >= duration - 1e-6)
        return std::nullopt;
    return TrimRange{start, end};
}

} // namespace lumen
