#pragma once

#include <QAbstractButton>
#include <QTimer>
#include <QUrl>
#include <QVariantAnimation>

#include "CoinLogo.h"

namespace lumen {

// The logo in the header: a link to the maker's website drawn as a CoinLogo that makes one full turn
// whenever the pointer enters it. While a turn runs (1.1 s) further entries are ignored; the angle
// only ever grows by 360, so every turn ends on the front face.
//
// With reduced motion the turn is skipped: the angle still advances by 360 (same face, same state)
// but in one step.
//
// Like LogoLink it opens nothing itself: a click emits clicked() and openWebsite(website).
class SpinningLogo : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(double angle READ angle WRITE setAngle)

public:
    static constexpr int turnMs = 1100;

    explicit SpinningLogo(qreal height = 16, QWidget *parent = nullptr);

    [[nodiscard]] qreal logoHeight() const { return m_logoHeight; }
    [[nodiscard]] double angle() const { return m_angle; }
    [[nodiscard]] bool isSpinning() const { return m_spinning; }
    [[nodiscard]] CoinLogo::Face face() const { return CoinLogo::face(m_angle); }

    [[nodiscard]] QUrl website() const { return m_website; }
    // Also sets the tooltip "<address> öffnen" and the same name for screen readers.
    void setWebsite(const QUrl &website);

    // One turn, unless one is already running.
    void spin();

    // The running turn, for callers (and tests) that follow or drive it.
    [[nodiscard]] QVariantAnimation *turnAnimation() { return &m_turn; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void openWebsite(const QUrl &website);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setAngle(double angle);

    qreal m_logoHeight;
    double m_angle = 0;
    double m_targetAngle = 0;
    bool m_spinning = false;
    QUrl m_website;
    QVariantAnimation m_turn;
    QTimer m_cooldown;
};

} // namespace lumen
