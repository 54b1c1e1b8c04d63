#pragma once

#include <QIcon>

namespace lumen {

// The few line symbols of the interface, drawn as vectors so they are sharp at every scale.
enum class Symbol { pencil, xmark, arrowDownTray, arrowClockwise, film, photo, viewfinder, follow, play, pause };

namespace Theme {
[[nodiscard]] QIcon symbol(Symbol symbol, const QColor &color);
}

} // namespace lumen
