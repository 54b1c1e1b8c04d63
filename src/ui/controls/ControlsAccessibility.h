#pragma once

namespace lumen::controls {

// Installs, once, the accessibility factory of the custom-painted controls (Seg and its options,
// Chip), so screen readers on the AT-SPI bus read their role, name and state and can press them.
void installAccessibility();

} // namespace lumen::controls
