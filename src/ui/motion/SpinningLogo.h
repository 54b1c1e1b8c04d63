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

    [[nodiscard]] qreal logoHeight() const { return logoHeight_; }
    [[nodiscard]] double angle() const { return angle_; }
    [[nodiscard]] bool isSpinning() const { return spinning_; }
    [[nodiscard]] CoinLogo::Face face() const { return CoinLogo::face(angle_); }

    [[nodiscard]] QUrl website() const { return website_; }
    // Also sets the tooltip "<address> öffnen" and the same name for screen readers.
    void setWebsite(const QUrl &website);

    // One turn, unless one is already running.
    void spin();

    // The running turn, for callers (and tests) that follow or drive it.
    [[nodiscard]] QVariantAnimation *turnAnimation() { return &turn_; }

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

    qreal logoHeight_;
    double angle_ = 0;
    double targetAngle_ = 0;
    bool spinning_ = false;
    QUrl website_;
    QVariantAnimation turn_;
    QTimer cooldown_;
};

} // namespace lumen
