/*
 * Builds timing curves as Bézier splines of one segment that ends at (1, 1).
 */
#include "Easing.h"

namespace lumen::Easing {

QEasingCurve cubicBezier(QPointF c1, QPointF c2)
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(c1, c2, QPointF(1, 1));
    return curve;
}

QEasingCurve easeOut()
{
    return cubicBezier(QPointF(0, 0), QPointF(0.58, 1));
}

} // namespace lumen::Easing
