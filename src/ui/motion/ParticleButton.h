#pragma once

#include "ParticleFrame.h"
#include "PressScale.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QVariantAnimation>

#include <functional>

namespace lumen {

class ParticleLayer;

// The publish button: a violet gradient bar with a soft shadow, small glowing dots rising along it,
// and a burst of 40 dots from its centre on every press and on every change of `burst` (a publishing
// run that went through). A layout only has to hold it: it takes the width it is offered and is
// exactly 44 high.
//
// The glow, the shadow and the dots reach beyond the button, so they live on a ParticleLayer that the
// button places in the nearest widget that can show them: the content widget of the scroll area the
// button sits in (so they scroll with it and are clipped to the viewport) or else the window. The
// button keeps the layer over itself as it or any of its parents moves, resizes, shows or hides.
//
// Frames come from one 33 ms timer (at most 30 per second) that runs only while the button is
// visible, its window is the active window and reduced motion is off. A paused clock keeps the last
// frame's time: the layer shows that frame again when it is repainted. A burst that starts while the
// clock is paused (reduced motion, a background window) therefore does not show — it starts after the
// frozen frame — which is what reduced motion asks for and costs nothing in the background.
//
// While `busy` the button shows a small white spinner left of the title, turning on a clock of its own
// for the whole run (a background window and reduced motion pause only the dots), and is disabled, so clicks,
// keys and click() do nothing and clicked() is not emitted. Busy is the only thing that should
// enable or disable it; its drawing looks the same either way.
class ParticleButton : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(bool busy READ isBusy WRITE setBusy)
    Q_PROPERTY(int burst READ burst WRITE setBurst)

public:
    // Seconds since 2001-01-01 00:00 UTC, the time base of the particle animation.
    using Clock = std::function<double()>;

    // At most 30 frames a second (34 ms, never 33: that would be 30.3), and 20 while nothing flies fast.
    static constexpr int frameIntervalMs = 34;
    static constexpr int calmIntervalMs = 50;
    // The spinner's brightest spoke moves on twelve times a second.
    static constexpr int spinnerIntervalMs = 83;
    static constexpr int hoverMs = 200;
    static constexpr qreal cornerRadius = 11;

    explicit ParticleButton(QWidget *parent = nullptr);
    explicit ParticleButton(const QString &title, QWidget *parent = nullptr);
    ~ParticleButton() override;

    // The label. Kept apart from QAbstractButton::text(), which would read '&' as a shortcut mark.
    [[nodiscard]] QString title() const { return m_title; }
    void setTitle(const QString &title);

    [[nodiscard]] bool isBusy() const { return m_busy; }
    void setBusy(bool busy);

    // Every change of the value starts a burst, also while one is still running. Values set before
    // the button is first shown only set the starting point.
    [[nodiscard]] int burst() const { return m_burst; }
    void setBurst(int burst);

    // State the layer draws from; public so that tests can read it.
    [[nodiscard]] bool isHovered() const { return m_hovered; }
    [[nodiscard]] qreal hoverProgress() const { return m_hoverProgress; } // 0…1, eased
    [[nodiscard]] qreal pressScale() const { return m_pressScale.scale(); }
    [[nodiscard]] double burstStart() const { return m_burstStart; }
    [[nodiscard]] double frameTime() const { return m_frameTime; }
    [[nodiscard]] bool reduceMotion() const { return m_reduceMotion; }
    [[nodiscard]] bool clockRunning() const { return m_clock.isActive(); }
    [[nodiscard]] bool spinnerRunning() const { return m_spinnerClock.isActive(); }
    // Which of the spinner's twelve spokes is the bright one now.
    [[nodiscard]] int spinnerStep() const;
    // The dots of the current frame.
    [[nodiscard]] ParticleFrame frame() const;
    // The layer the glow and dots are drawn on; null when the button has no parent to hold it.
    [[nodiscard]] QWidget *particleLayer() const;

    // Replaces the time source, for tests. The default is the system clock.
    void setClock(Clock now);
    [[nodiscard]] static double secondsSinceReferenceDate();

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Runs inside every click, just before clicked() is emitted: the burst starts first.
    void nextCheckState() override;

private:
    [[nodiscard]] QWidget *findHost() const;
    void rehost();
    void placeLayer();
    void updateClock();
    void updateSpinnerClock();
    void tick();
    [[nodiscard]] QRectF spinnerRect() const;
    void startBurst();
    void setHovered(bool hovered);
    void repaintLayer();
    [[nodiscard]] QRect dotBounds() const;
    [[nodiscard]] const QPixmap &face() const;

    struct FaceKey
    {
        QSize size;
        qreal dpr = 0;
        QString title;
        bool busy = false;
        int hoverStep = 0;
        bool operator==(const FaceKey &) const = default;
    };
    void paintSpinner(QPainter &painter, const QRectF &rect) const;

    QString m_title;
    bool m_busy = false;
    int m_burst = 0;
    bool m_everShown = false;
    bool m_hovered = false;
    qreal m_hoverProgress = 0;
    bool m_reduceMotion = false;
    double m_burstStart = ParticleFrame::noBurst;
    double m_frameTime = 0;
    Clock m_now;
    QTimer m_clock;
    QTimer m_spinnerClock; // runs while busy and shown, whatever the particles do
    double m_spinnerTime = 0;
    QVariantAnimation m_hoverAnimation;
    PressScale m_pressScale;
    QPointer<ParticleLayer> m_layer;
    mutable QPixmap m_face;
    mutable FaceKey m_faceKey;
    QRegion m_lastDots; // where the previous tick drew dots, in layer coordinates
    QPointer<QWidget> m_host;
    QList<QPointer<QWidget>> m_watched; // the button's parents up to the host
};

} // namespace lumen
