#include "LumenStyle.h"

#include "Theme.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>

namespace lumen {

namespace {

bool isPrimary(const QWidget *widget)
{
    return widget && widget->property(LumenStyle::primaryProperty).toBool();
}

bool isDestructive(const QWidget *widget)
{
    return widget && widget->property(LumenStyle::destructiveProperty).toBool();
}

bool hasButtonLook(const QWidget *widget)
{
    return widget && widget->property(LumenStyle::primaryProperty).isValid();
}

// A button given less room than its title needs (a long file name) keeps its start and end. A title
// that fits the button may reach into the padding, as the layout's size hint allows.
QString elided(const QStyleOptionButton &button, int width, int slack)
{
    if (button.fontMetrics.horizontalAdvance(button.text) <= width + slack)
        return button.text;
    return button.fontMetrics.elidedText(button.text, Qt::ElideMiddle, width);
}

} // namespace

LumenStyle::LumenStyle(QStyle *base)
    : QProxyStyle(base)
{}

void LumenStyle::drawButtonShape(QPainter &painter, const QRectF &rect, bool primary, bool pressed,
                                 bool focused)
{
    painter.save();
    if (pressed)
        painter.setOpacity(painter.opacity() * 0.8);
    QBrush fill(T::button);
    if (primary) {
        QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
        gradient.setColorAt(0, T::purple2);
        gradient.setColorAt(1, T::purple);
        fill = QBrush(gradient);
    }
    Theme::fillAndStroke(painter, rect, 8, fill,
                         primary ? QColor(Qt::transparent) : Theme::withOpacity(Qt::white, 0.08));
    painter.restore();
    if (focused)
        drawFocusRing(painter, rect, 8);
}

void LumenStyle::drawFieldShape(QPainter &painter, const QRectF &rect, bool focused)
{
    Theme::fillAndStroke(painter, rect, 8, T::well, focused ? Theme::withOpacity(T::purple2, 0.6) : T::line);
}

void LumenStyle::drawCheckBox(QPainter &painter, const QStyleOption &option)
{
    // Fusion's box takes its colours from the palette's light shades and all but vanishes on the
    // dark window: an empty box gets a visible border, a ticked one the accent, like a chosen chip.
    const bool on = option.state & State_On;
    const bool partly = option.state & State_NoChange;
    const bool enabled = option.state & State_Enabled;
    const QRectF box = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (on || partly)
        Theme::fillAndStroke(painter, box, 4, enabled ? T::purple : T::segment, Qt::transparent);
    else
        Theme::fillAndStroke(painter, box, 4, T::well,
                             Theme::withOpacity(Qt::white, (option.state & State_MouseOver) ? 0.45 : 0.3));
    painter.setPen(QPen(enabled ? QColor(Qt::white) : T::grey, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const qreal w = box.width();
    const qreal h = box.height();
    const QPointF at = box.topLeft();
    if (on) {
        painter.drawPolyline(QList<QPointF>{at + QPointF(0.26 * w, 0.52 * h), at + QPointF(0.43 * w, 0.69 * h),
                                            at + QPointF(0.75 * w, 0.33 * h)});
    } else if (partly) {
        painter.drawLine(at + QPointF(0.28 * w, 0.5 * h), at + QPointF(0.72 * w, 0.5 * h));
    }
    painter.restore();
}

void LumenStyle::drawFocusRing(QPainter &painter, const QRectF &rect, qreal radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(T::lavender, 1.5));
    painter.setBrush(Qt::NoBrush);
    const QRectF ring = rect.adjusted(0.75, 0.75, -0.75, -0.75);
    painter.drawRoundedRect(ring, radius, radius);
    painter.restore();
}

void LumenStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const
{
    if (element == CE_PushButton && hasButtonLook(widget)) {
        const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
        if (!button)
            return QProxyStyle::drawControl(element, option, painter, widget);
        const bool primary = isPrimary(widget);
        const bool destructive = !primary && isDestructive(widget);
        const bool pressed = button->state & (State_Sunken | State_On);
        const bool focused = (button->state & State_HasFocus) && (button->state & State_KeyboardFocusChange);
        if (destructive) {
            painter->save();
            if (pressed)
                painter->setOpacity(painter->opacity() * 0.8);
            Theme::fillAndStroke(*painter, QRectF(button->rect), 8, Theme::withOpacity(T::error, 0.16),
                                 Theme::withOpacity(T::error, 0.55));
            painter->restore();
            if (focused)
                drawFocusRing(*painter, QRectF(button->rect), 8);
        } else {
            drawButtonShape(*painter, QRectF(button->rect), primary, pressed, focused);
        }

        painter->save();
        if (pressed)
            painter->setOpacity(0.8);
        const QColor ink = primary ? QColor(Qt::white) : destructive ? T::error : T::text;
        QRect content = button->rect.adjusted(12, 0, -12, 0);
        if (!button->icon.isNull()) {
            const QSize iconSize = button->iconSize;
            const int textWidth =
                button->text.isEmpty() ? 0 : button->fontMetrics.horizontalAdvance(button->text) + 6;
            const int left = content.center().x() - (iconSize.width() + textWidth) / 2 + 1;
            const QRect iconRect(left, content.center().y() - iconSize.height() / 2 + 1, iconSize.width(),
                                 iconSize.height());
            button->icon.paint(painter, iconRect, Qt::AlignCenter, QIcon::Normal, QIcon::Off);
            content.setLeft(iconRect.right() + 6);
            if (button->text.isEmpty()) {
                painter->restore();
                return;
            }
            painter->setPen(ink);
            painter->drawText(content, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                              elided(*button, content.width(), 8));
        } else {
            painter->setPen(ink);
            painter->drawText(content, Qt::AlignCenter | Qt::TextSingleLine, elided(*button, content.width(), 20));
        }
        painter->restore();
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void LumenStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
    switch (element) {
    case PE_PanelLineEdit:
        // Line edits inside spin boxes and combo boxes are drawn by their owner's frame.
        if (widget && (qobject_cast<const QAbstractSpinBox *>(widget->parentWidget()) ||
                       qobject_cast<const QComboBox *>(widget->parentWidget())))
            return;
        drawFieldShape(*painter, QRectF(option->rect), option->state & State_HasFocus);
        return;
    case PE_FrameLineEdit:
        return;
    case PE_PanelTipLabel:
        Theme::fillAndStroke(*painter, QRectF(option->rect), 6, T::surface,
                             Theme::withOpacity(Qt::white, 0.12));
        return;
    case PE_FrameFocusRect:
        if (hasButtonLook(widget))
            return;
        // A check box's label gets the ring every other control draws, not Fusion's tinted box.
        if (qobject_cast<const QCheckBox *>(widget)) {
            drawFocusRing(*painter, QRectF(option->rect).adjusted(-3, -3, 3, 3), 5);
            return;
        }
        break;
    case PE_IndicatorCheckBox:
        drawCheckBox(*painter, *option);
        return;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void LumenStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                    QPainter *painter, const QWidget *widget) const
{
    if (control == CC_ComboBox) {
        const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option);
        if (combo && !combo->editable) {
            const bool focused =
                (combo->state & State_HasFocus) && (combo->state & State_KeyboardFocusChange);
            drawFieldShape(*painter, QRectF(combo->rect), focused);
            // The chevron: two short strokes, in the secondary text colour.
            const QRect arrow = subControlRect(CC_ComboBox, combo, SC_ComboBoxArrow, widget);
            const QPointF c = QRectF(arrow).center();
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(T::grey, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter->drawPolyline(
                QList<QPointF>{c + QPointF(-3.5, -4), c + QPointF(0, -7.5), c + QPointF(3.5, -4)});
            painter->drawPolyline(
                QList<QPointF>{c + QPointF(-3.5, 4), c + QPointF(0, 7.5), c + QPointF(3.5, 4)});
            painter->restore();
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QSize LumenStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                   const QWidget *widget) const
{
    if (type == CT_PushButton && hasButtonLook(widget)) {
        const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
        int width = 24;
        if (button) {
            if (!button->text.isEmpty())
                width += button->fontMetrics.horizontalAdvance(button->text);
            if (!button->icon.isNull())
                width += button->iconSize.width() + (button->text.isEmpty() ? 0 : 6);
        }
        return {width, qMax(32, size.height())};
    }
    if (type == CT_ComboBox) {
        QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
        return {s.width() + 8, qMax(32, s.height())};
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int LumenStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
        return 0;
    case PM_ToolTipLabelFrameWidth:
        return 6;
    case PM_CheckBoxLabelSpacing:
        // Room for the focus ring around the label, clear of the box.
        return 9;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int LumenStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                          QStyleHintReturn *returnData) const
{
    // The picker opens as a list under the field, not as a menu over it.
    if (hint == SH_ComboBox_Popup)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace lumen
