/*
 * Installs the application's font, style and palette, and supplies the fonts, shapes and widget
 * looks built on them. apply() should run before the font functions are used, since font() starts
 * from the application font of that moment. A button's look is stored in dynamic properties that
 * LumenStyle reads while measuring and painting, so a change to them has to be followed by a
 * geometry update or a repaint.
 */
#include "Theme.h"

#include "LumenStyle.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleFactory>

using namespace Qt::StringLiterals;

namespace lumen::Theme {

QColor withOpacity(QColor color, qreal opacity)
{
    // Replaces the alpha rather than multiplying it: a half-transparent colour given 0.8 ends at
    // 0.8.
    color.setAlphaF(float(opacity));
    return color;
}

QFont font(qreal pixelSize, QFont::Weight weight, qreal tracking)
{
    QFont f = QApplication::font();
    // Pixel sizes are device-independent: the same on every screen scale.
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setWeight(weight);
    if (tracking != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    return f;
}

QFont footerFont()
{
    return font(9);
}
QFont sectionFont()
{
    return font(10, QFont::DemiBold, 1.4);
}
QFont noteFont()
{
    return font(10);
}
QFont buttonFont(bool primary)
{
    return font(12, primary ? QFont::DemiBold : QFont::Normal);
}
QFont fieldFont()
{
    return font(12);
}
QFont headerTitleFont()
{
    return font(13, QFont::DemiBold);
}

void fillAndStroke(QPainter &painter, const QRectF &rect, qreal radius, const QBrush &fill,
                   const QColor &border, qreal borderWidth)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, radius, radius);
    if (border.alpha() > 0 && borderWidth > 0) {
        // The border lies inside the shape, so it never makes a control larger.
        const qreal inset = borderWidth / 2;
        // A stroke is centred on its path, so moving the path in by half the width puts the outer
        // edge on `rect`. For radius 8 and width 1 the inset is 0.5 and the radius 7.5, which
        // keeps the corners concentric; qMax stops small radii from going negative.
        const QRectF inner = rect.adjusted(inset, inset, -inset, -inset);
        painter.setPen(QPen(border, borderWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(inner, qMax<qreal>(0, radius - inset), qMax<qreal>(0, radius - inset));
    }
    painter.restore();
}

namespace {

QPalette darkPalette()
{
    QPalette p;
    // Inactive takes the active colour, so the widgets do not change when their window loses
    // focus.
    const auto set = [&p](QPalette::ColorRole role, const QColor &active, const QColor &disabled) {
        p.setColor(QPalette::Active, role, active);
        p.setColor(QPalette::Inactive, role, active);
        p.setColor(QPalette::Disabled, role, disabled);
    };
    set(QPalette::Window, T::window, T::window);
    set(QPalette::WindowText, T::text, T::dim);
    set(QPalette::Base, T::well, T::well);
    set(QPalette::AlternateBase, T::surface, T::surface);
    set(QPalette::Text, T::text, T::dim);
    set(QPalette::PlaceholderText, T::dim, T::dim);
    set(QPalette::Button, T::button, T::button);
    set(QPalette::ButtonText, T::text, T::dim);
    set(QPalette::BrightText, Qt::white, Qt::white);
    set(QPalette::Highlight, T::purple, T::segment);
    set(QPalette::HighlightedText, Qt::white, T::grey);
    set(QPalette::ToolTipBase, T::surface, T::surface);
    set(QPalette::ToolTipText, T::text, T::text);
    set(QPalette::Link, T::lavender, T::grey);
    set(QPalette::LinkVisited, T::lavender, T::grey);
    set(QPalette::Light, T::segment, T::segment);
    set(QPalette::Midlight, T::button, T::button);
    set(QPalette::Mid, T::dim, T::dim);
    set(QPalette::Dark, T::well, T::well);
    set(QPalette::Shadow, Qt::black, Qt::black);
    return p;
}

} // namespace

void apply(QApplication &app)
{
    // The desktop's font is the system font; the bare platforms used offscreen name none worth having.
    const QString platform = QGuiApplication::platformName();
    QFont base = QApplication::font();
    // The family is replaced only when it is installed; otherwise the default stays and just the
    // size is set.
    if ((platform == u"offscreen"_s || platform == u"minimal"_s) &&
        QFontDatabase::families().contains(u"Inter"_s))
        base.setFamily(u"Inter"_s);
    base.setPixelSize(12);
    QApplication::setFont(base);
    // The application takes ownership of the style, and the proxy of its Fusion base.
    QApplication::setStyle(new LumenStyle(QStyleFactory::create(u"Fusion"_s)));
    QApplication::setPalette(darkPalette());
    (void)app;
}

void setButtonLook(QPushButton *button, bool primary)
{
    button->setProperty(LumenStyle::primaryProperty, primary);
    button->setFont(buttonFont(primary));
    button->setMinimumHeight(32);
    button->setCursor(Qt::ArrowCursor);
    // The size hint depends on the property and the font, so the layout has to ask again; setting
    // a dynamic property triggers neither that nor a repaint.
    button->updateGeometry();
    button->update();
}

void setDestructiveLook(QPushButton *button)
{
    // The style ignores the destructive property on a primary button, so the button is made
    // secondary first. A later setButtonLook() does not clear the property: with false the button
    // stays destructive, with true it is drawn as primary.
    setButtonLook(button, false);
    button->setProperty(LumenStyle::destructiveProperty, true);
    button->update();
}

QPushButton *makeButton(const QString &text, bool primary, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    setButtonLook(button, primary);
    return button;
}

void setFieldLook(QLineEdit *field)
{
    field->setProperty(LumenStyle::fieldProperty, true);
    field->setFont(fieldFont());
    field->setFixedHeight(32);
    field->setTextMargins(8, 0, 8, 0); // with the style's 2-pixel frame: 10 from the edge
}

QLabel *makeLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent, bool wrap)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    setTextColor(label, color);
    label->setWordWrap(wrap);
    // Shows the text literally; by default QLabel would guess and render anything resembling
    // markup as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Pins the label to the size hint of its text. While new texts measure the same, the constraints
// are left alone; a different hint sets a new fixed size. An unchanged text returns at once.
void setTextInPlace(QLabel *label, const QString &text)
{
    if (label->text() == text)
        return;
    label->setText(text);
    const QSize size = label->sizeHint();
    if (label->minimumSize() != size || label->maximumSize() != size)
        label->setFixedSize(size);
}

void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette p = widget->palette();
    // Labels, text fields and buttons each read a different role, so all three are set. No colour
    // group is named, which applies the colour to the disabled state as well.
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    p.setColor(QPalette::ButtonText, color);
    widget->setPalette(p);
}

} // namespace lumen::Theme
