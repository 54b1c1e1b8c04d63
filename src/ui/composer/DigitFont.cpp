/*
 * Builds the fixed-pitch system font, with the requested size rounded to whole pixels.
 */
#include "DigitFont.h"

#include <QFontDatabase>

namespace lumen {

QFont DigitFont::monospacedDigits(qreal pixelSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(qRound(pixelSize));
    return font;
}

} // namespace lumen
