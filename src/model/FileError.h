#pragma once

#include "DescribedError.h"

namespace lumen {

// A file could not be read or written; the description is the file system's own text.
class FileError : public DescribedError
{
public:
    using DescribedError::DescribedError;
};

} // namespace lumen
