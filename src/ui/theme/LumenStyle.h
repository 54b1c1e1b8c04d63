#pragma once

#include <QProxyStyle>

namespace lumen {

// The theme's look for the standard widgets, over Fusion: push buttons (primary and secondary), text
// fields, the drop-down picker, check boxes and tooltips. Custom-shaped controls paint themselves from
// `T`.
class LumenStyle final : public QProxyStyle
{
    Q_OBJECT

public:
    // Dynamic properties that choose a look; set through Theme::setButtonLook / setFieldLook.
    static constexpr const char *primaryProperty = "lumenPrimary";
    // Set on a secondary button whose action destroys something: it is drawn in the error colour.
    static constexpr const char *destructiveProperty = "lumenDestructive";
    static constexpr const char *fieldProperty = "lumenField";

    explicit LumenStyle(QStyle *base);

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override;

    // One way to draw the button look, also used by widgets that are not QPushButtons.
    static void drawButtonShape(QPainter &painter, const QRectF &rect, bool primary, bool pressed,
                                bool focused);
    // One way to draw the field look.
    static void drawFieldShape(QPainter &painter, const QRectF &rect, bool focused);
    // A check box's box, empty or ticked.
    static void drawCheckBox(QPainter &painter, const QStyleOption &option);
    // The keyboard focus ring that every custom control draws around itself.
    static void drawFocusRing(QPainter &painter, const QRectF &rect, qreal radius);
};

} // namespace lumen
