#pragma once

#include <optional>

namespace lumen {

// The part of a video that is posted: from `start` to `end`, in seconds of the source.
struct TrimRange
{
    double start = 0;
    double end = 0;

    [[nodiscard]] double length() const { return end - start; }

    // The shortest range the export can make: one frame at the highest rate it writes.
    static constexpr double minimumLength = 1.0 / 60;

    // A range the video can have: both ends inside [0, duration] and at least `minimumLength` apart,
    // a start after the end swapped; nothing when the range is the whole video or the duration is
    // unknown (a range then cannot be checked against it).
    [[nodiscard]] static std::optional<TrimRange> within(double start, double end, double duration);

    friend bool operator==(const TrimRange &, const TrimRange &) = default;
};

} // namespace lumen
