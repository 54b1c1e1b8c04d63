#pragma once

#include <QString>

namespace lumen::Paths {

// The per-user application folder "Lumen Publish". Every read creates it (with missing parents) when
// the user has removed it; a failure to create it is ignored and the location returned anyway.
[[nodiscard]] QString support();

// The export folder "Exporte" inside the application folder, created the same way.
[[nodiscard]] QString exports();

} // namespace lumen::Paths
