#pragma once

#include <QIcon>

namespace lumen {

// Line symbols that only the composer draws (the theme's set has no refresh arrow, film or photo),
// on the same 16 × 16 grid and stroke as the theme's symbols, so both sets sit side by side.
enum class ComposerSymbol { arrowClockwise, film, photo };

[[nodiscard]] QIcon composerSymbol(ComposerSymbol symbol, const QColor &color);

} // namespace lumen
