#pragma once

#include <QColor>
#include <QFont>

class QApplication;
class QPainter;
class QPushButton;
class QLabel;
class QLineEdit;
class QRectF;
class QWidget;

namespace lumen {

// The palette of the one dark look. Every colour of the interface comes from here.
namespace T {
inline constexpr QColor window{28, 28, 31};
inline constexpr QColor surface{35, 35, 39};
inline constexpr QColor well{20, 20, 22};
inline constexpr QColor stat{29, 29, 32};
inline constexpr QColor segment{58, 58, 64};
inline constexpr QColor button{42, 42, 47};
inline constexpr QColor purple{143, 91, 234};
inline constexpr QColor purple2{180, 138, 247};
inline constexpr QColor lavender{212, 181, 254};
inline constexpr QColor text{245, 245, 247};
inline constexpr QColor grey{161, 161, 166};
inline constexpr QColor dim{74, 74, 80};
inline constexpr QColor line{255, 255, 255, 18}; // white at 7 %
inline constexpr QColor error{255, 115, 115};
inline constexpr QColor warn{245, 194, 107};
} // namespace T

namespace Theme {

// `color` with its opacity replaced, for the "white at 35 %" kind of colours.
[[nodiscard]] QColor withOpacity(QColor color, qreal opacity);

// The type scale: the system font at a size in device-independent pixels, with a weight and a
// letter spacing in pixels.
[[nodiscard]] QFont font(qreal pixelSize, QFont::Weight weight = QFont::Normal, qreal tracking = 0);

// Named steps of the type scale.
[[nodiscard]] QFont footerFont();             // 9 regular
[[nodiscard]] QFont sectionFont();            // 10 semibold, tracking 1.4
[[nodiscard]] QFont noteFont();               // 10 regular
[[nodiscard]] QFont buttonFont(bool primary); // 12
[[nodiscard]] QFont fieldFont();              // 12 regular
[[nodiscard]] QFont headerTitleFont();        // 13 semibold

// A rounded rectangle whose 1-px border lies inside `rect`, as every bordered shape of the look.
void fillAndStroke(QPainter &painter, const QRectF &rect, qreal radius, const QBrush &fill,
                   const QColor &border, qreal borderWidth = 1);

// Gives the application the look: Fusion under the theme's style, the dark palette, the font.
void apply(QApplication &app);

// Marks a push button as primary or secondary; the style draws the rest.
void setButtonLook(QPushButton *button, bool primary);
// A secondary button whose action destroys something, drawn in the error colour.
void setDestructiveLook(QPushButton *button);
[[nodiscard]] QPushButton *makeButton(const QString &text, bool primary, QWidget *parent = nullptr);
// Gives a line edit the field look (the style draws the well and the border).
void setFieldLook(QLineEdit *field);

// A text label in one of the type scale's fonts and a palette colour; `wrap` lets it take many lines.
[[nodiscard]] QLabel *makeLabel(const QString &text, const QFont &font, const QColor &color,
                                QWidget *parent = nullptr, bool wrap = false);

// Changes a one-line label's text, pinning the label to its new size: a label of fixed size does not
// ask the whole column to lay out again when a counter ticks on, only when its width changes.
void setTextInPlace(QLabel *label, const QString &text);

// Sets a widget's text colour through its palette, the one way colours reach standard widgets.
void setTextColor(QWidget *widget, const QColor &color);

} // namespace Theme
} // namespace lumen
