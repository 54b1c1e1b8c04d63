#pragma once

#include "Enumeration.h"

namespace lumen {

// What sound a published video carries.
enum class MusicMode { original, own, none };

template<> struct EnumCases<MusicMode>
{
    static constexpr std::array values{MusicMode::original, MusicMode::own, MusicMode::none};
};

[[nodiscard]] QString rawValue(MusicMode mode);
[[nodiscard]] QString displayName(MusicMode mode);

inline size_t qHash(MusicMode mode, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(mode), seed);
}

// Publish now or at a planned time; never stored in a file.
enum class When { now, later };

template<> struct EnumCases<When>
{
    static constexpr std::array values{When::now, When::later};
};

[[nodiscard]] QString rawValue(When when);
[[nodiscard]] QString displayName(When when);

} // namespace lumen
