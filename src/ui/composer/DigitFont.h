#pragma once

#include <QFont>

namespace lumen::DigitFont {

// A font whose digits all have one width, for counters and values that change while one watches:
// they must not jitter. The type scale's font has proportional digits and this Qt cannot switch on
// tabular figures, so the desktop's fixed-pitch face is used at the same size.
[[nodiscard]] QFont monospacedDigits(qreal pixelSize);

} // namespace lumen::DigitFont
