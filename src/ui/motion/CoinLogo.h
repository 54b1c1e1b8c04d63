#pragma once

#include <QString>
#include <QWidget>

namespace lumen {

// The maker's logo as a coin with two faces that turns about its vertical axis: the wordmark in
// front, the round monogram on the back (mirrored, so it reads correctly once the coin has turned
// half-way). `angle` is any number of degrees and is kept as given, so an animation of it passes
// through every intermediate angle and the faces change over mid-turn.
class CoinLogo : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(double angle READ angle WRITE setAngle)
    Q_PROPERTY(qreal logoHeight READ logoHeight WRITE setLogoHeight)

public:
    enum class Face { front, back };

    // How strongly the turn recedes into the distance: 1 is a full perspective, 0 a flat projection.
    static constexpr qreal perspective = 0.45;

    // What one face shows at a given logo height.
    struct FaceLook
    {
        QString artwork; // "logo" or "mark" when that artwork is bundled, else empty
        QString text;    // otherwise the text face: "BRIGHTFIN" or "BF"
        qreal textPixelSize = 0;
        QSizeF size; // the face's size in device-independent pixels
    };

    explicit CoinLogo(qreal logoHeight = 16, QWidget *parent = nullptr);

    [[nodiscard]] double angle() const { return m_angle; }
    void setAngle(double angle);
    [[nodiscard]] qreal logoHeight() const { return m_logoHeight; }
    void setLogoHeight(qreal height);

    // The face that shows at `angle`: the back strictly between 90° and 270° (after reducing the
    // angle to 0…360), the front otherwise, so every whole turn ends on the front.
    [[nodiscard]] static Face face(double angle);
    [[nodiscard]] Face currentFace() const { return face(m_angle); }

    // Front: the "logo" artwork exactly `height` high, or "BRIGHTFIN" at 0.6 × height.
    // Back: the "mark" artwork 1.05 × `height` high, or "BF" at 0.8 × height.
    [[nodiscard]] static FaceLook faceLook(Face face, qreal height);

    // The two faces stacked on each other (the larger of each dimension).
    [[nodiscard]] static QSizeF coinSize(qreal height);
    // The room the coin needs while it turns: the edge that comes towards the viewer grows.
    [[nodiscard]] static QSizeF turningSize(qreal height);

    // Draws the coin centred on `center` at `angle`, with a real perspective turn about the
    // vertical axis. Vector drawing in device-independent pixels, so it is sharp at every scale.
    static void paintCoin(QPainter &painter, QPointF center, double angle, qreal height);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_angle = 0;
    qreal m_logoHeight = 16;
};

} // namespace lumen
