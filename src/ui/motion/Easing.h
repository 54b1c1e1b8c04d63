#pragma once

#include <QEasingCurve>
#include <QPointF>

namespace lumen::Easing {

// A cubic Bézier timing curve from (0, 0) to (1, 1) through the two control points, as designers
// write them ("cubic-bezier(0.45, 0, 0.2, 1)").
[[nodiscard]] QEasingCurve cubicBezier(QPointF c1, QPointF c2);

// The desktop's usual ease-out: fast start, gentle landing, cubic Bézier (0, 0)–(0.58, 1).
[[nodiscard]] QEasingCurve easeOut();

} // namespace lumen::Easing
