/*
 * Gives each output format its display text and its width-to-height number through two parallel
 * switches that must cover the same cases.
 */
#include "Ratio.h"

namespace lumen {

QString rawValue(Ratio ratio)
{
    switch (ratio) {
    case Ratio::portrait:
        return QStringLiteral("9:16");
    case Ratio::feed:
        return QStringLiteral("4:5");
    case Ratio::square:
        return QStringLiteral("1:1");
    case Ratio::wide:
        return QStringLiteral("16:9");
    }
    // Reached only by a value outside the enumeration, which is undefined behaviour.
    Q_UNREACHABLE();
    return {};
}

double aspect(Ratio ratio)
{
    switch (ratio) {
    case Ratio::portrait:
        return 9.0 / 16.0;
    case Ratio::feed:
        return 4.0 / 5.0;
    case Ratio::square:
        return 1.0;
    case Ratio::wide:
        return 16.0 / 9.0;
    }
    Q_UNREACHABLE();
    return 1.0;
}

} // namespace lumen
