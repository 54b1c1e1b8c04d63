#pragma once

#include "model/DescribedError.h"

namespace lumen {

// A media engine (FFmpeg, libvips) failed; the description is the engine's own text.
class MediaError : public DescribedError
{
public:
    using DescribedError::DescribedError;
};

} // namespace lumen
