#pragma once

#include "ParticlePainter.h"

#include <QWidget>

namespace lumen {

class ParticleButton;

// The drawing surface of a ParticleButton's glow and particles. It reaches 30 px beyond the button on
// either side and 40 px above and below, so it cannot be a child of the button: the button places it
// in a widget further up (see ParticleButton) and keeps it over itself. Clicks pass through it.
class ParticleLayer final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int horizontalReach = 30;
    static constexpr int verticalReach = 40;

    explicit ParticleLayer(ParticleButton *button);

    // Where the layer belongs in its parent's coordinates for a button at `buttonRect`.
    [[nodiscard]] static QRect geometryFor(const QRect &buttonRect);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ParticleButton *m_button;
    ParticlePainter m_painter;
};

} // namespace lumen
