#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

namespace lumen::LogoText {

// The text stand-ins of the logo artwork ("BRIGHTFIN", "BF"): white, heavy, at a pixel size that may
// be fractional (0.6 × 16 = 9.6). Fonts only come in whole pixel sizes, so the text is laid out at a
// large size and drawn scaled down; glyphs are still rendered at the final size, so it stays sharp.

// The line box of `text` at `pixelSize`: its advance width and the font's line height.
[[nodiscard]] QSizeF size(const QString &text, qreal pixelSize);

// Draws `text` centred in `rect`.
void paint(QPainter &painter, const QString &text, qreal pixelSize, const QRectF &rect);

} // namespace lumen::LogoText
