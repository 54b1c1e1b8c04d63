#pragma once

#include "Enumeration.h"

namespace lumen {

enum class PostType { post, story, reel, job };

template<> struct EnumCases<PostType>
{
    static constexpr std::array values{PostType::post, PostType::story, PostType::reel, PostType::job};
};

[[nodiscard]] QString rawValue(PostType type);
[[nodiscard]] QString displayName(PostType type);
[[nodiscard]] QString pluralName(PostType type);

inline size_t qHash(PostType type, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(type), seed);
}

} // namespace lumen
