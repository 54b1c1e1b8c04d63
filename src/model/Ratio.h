#pragma once

#include "Enumeration.h"

namespace lumen {

// The output format, named by its aspect ratio; the raw value is also what the user sees.
enum class Ratio { portrait, feed, square, wide };

template<> struct EnumCases<Ratio>
{
    static constexpr std::array values{Ratio::portrait, Ratio::feed, Ratio::square, Ratio::wide};
};

[[nodiscard]] QString rawValue(Ratio ratio);
[[nodiscard]] inline QString label(Ratio ratio)
{
    return rawValue(ratio);
}
// Width divided by height.
[[nodiscard]] double aspect(Ratio ratio);

inline size_t qHash(Ratio ratio, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(ratio), seed);
}

} // namespace lumen
