#pragma once

#include <QIcon>
#include <QRectF>
#include <QSizeF>
#include <QStringView>

class QPainter;

namespace lumen::Artwork {

// The maker's artwork bundled with the program as vector images: "logo" (the wide wordmark), "mark"
// (the round monogram on the back of the turning coin) and "icon" (the application icon). Missing
// artwork is no error: the logos then draw their text faces instead.

[[nodiscard]] bool has(QStringView name);

// The artwork's own size (its view box); empty when it is missing.
[[nodiscard]] QSizeF naturalSize(QStringView name);

// The size of the artwork scaled to exactly `height`, aspect kept; empty when it is missing.
[[nodiscard]] QSizeF sizeForHeight(QStringView name, qreal height);

// Draws the artwork as large as fits into `target`, aspect kept, centred; vector drawing, so it is
// sharp at every scale. Does nothing when the artwork is missing.
void paint(QPainter &painter, QStringView name, const QRectF &target);

// The application icon, drawn from the vector artwork at whatever size the desktop asks for
// (16 … 512 and beyond), so every size is crisp.
[[nodiscard]] QIcon applicationIcon();

// For tests only: pretend that no artwork is bundled, so the text faces can be checked.
void setOverrideMissing(bool missing);

} // namespace lumen::Artwork
