#pragma once

#include <QObject>
#include <QTransform>
#include <QVariantAnimation>

class QRectF;

namespace lumen {

// The publish button's press effect: while the button is held down its drawing shrinks to 98 % about
// its centre, and the change eases out over 0.15 s both ways. The owner calls setPressed() from the
// button's pressed/released signals and applies transform() while painting.
class PressScale : public QObject
{
    Q_OBJECT

public:
    static constexpr qreal pressedScale = 0.98;
    static constexpr int durationMs = 150;

    explicit PressScale(QObject *parent = nullptr);

    void setPressed(bool pressed);
    [[nodiscard]] bool isPressed() const { return m_pressed; }

    // The scale to draw at right now: 1 at rest, 0.98 held down, in between while it eases.
    [[nodiscard]] qreal scale() const;
    // Scales a drawing of `rect` about the rectangle's centre.
    [[nodiscard]] QTransform transform(const QRectF &rect) const;

Q_SIGNALS:
    // The scale changed; the owner repaints.
    void changed();

private:
    QVariantAnimation m_animation;
    qreal m_progress = 0; // 0 at rest, 1 fully pressed
    bool m_pressed = false;
};

} // namespace lumen
