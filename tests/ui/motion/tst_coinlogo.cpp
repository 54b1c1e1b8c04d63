/*
 * Tests a coin that turns by an angle: which face an angle shows, what a face consists of with and
 * without artwork, and whether painting it leaves any pixels. The static functions of CoinLogo
 * answer these questions, and widgets are built only to check that they keep their angle and ask
 * for enough room. The painting tests go through render(), which sizes an image with
 * turningSize(), and drewSomething(), which searches it. The switch for missing artwork is shared
 * by the whole program, so cleanup() resets it after each test.
 */
#include "TestEnvironment.h"

#include "ui/motion/Artwork.h"
#include "ui/motion/CoinLogo.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;
using Face = CoinLogo::Face;

namespace {

// Whether anything at all was drawn: the coin is not compared pixel by pixel.
bool drewSomething(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                return true;
    return false;
}

// Draws one coin in the middle of a transparent image. The image has size × dpr device pixels, but
// its pixel ratio is set before the painter starts, so the painter works in logical units and the
// same centre and height serve at 1x and 2x.
QImage render(double angle, qreal height, qreal dpr)
{
    const QSizeF size = CoinLogo::turningSize(height);
    // toSize() rounds to the nearest pixel and can lose up to half of one; the two extra pixels
    // make up for that.
    QImage image((size * dpr).toSize() + QSize(2, 2), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    CoinLogo::paintCoin(painter, QPointF(size.width() / 2, size.height() / 2), angle, height);
    return image;
}

} // namespace

class TestCoinLogo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Artwork::setOverrideMissing(false); }

    // The back shows strictly between 90 and 270 degrees within one turn, and both edge-on angles
    // belong to the front. Whole turns do not matter: 450.5 − 360 = 90.5 is the back, −270 + 360 =
    // 90 the front.
    void face_data()
    {
        QTest::addColumn<double>("angle");
        QTest::addColumn<Face>("expected");
        QTest::newRow("0") << 0.0 << Face::front;
        QTest::newRow("90 (edge-on, still the front)") << 90.0 << Face::front;
        QTest::newRow("90.5") << 90.5 << Face::back;
        QTest::newRow("180") << 180.0 << Face::back;
        QTest::newRow("269.9") << 269.9 << Face::back;
        QTest::newRow("270") << 270.0 << Face::front;
        QTest::newRow("360") << 360.0 << Face::front;
        QTest::newRow("450.5") << 450.5 << Face::back;
        QTest::newRow("720") << 720.0 << Face::front;
        QTest::newRow("-100 (260)") << -100.0 << Face::back;
        QTest::newRow("-90 (270)") << -90.0 << Face::front;
        QTest::newRow("-270 (90)") << -270.0 << Face::front;
        QTest::newRow("-360") << -360.0 << Face::front;
    }

    void face()
    {
        QFETCH(double, angle);
        QFETCH(Face, expected);
        QCOMPARE(CoinLogo::face(angle), expected);
        // The widget has to reach the same face as the static function, from the angle it stores.
        CoinLogo coin;
        coin.setAngle(angle);
        QCOMPARE(coin.angle(), angle); // kept as given, never reduced
        QCOMPARE(coin.currentFace(), expected);
    }

    void artworkFaces()
    {
        const CoinLogo::FaceLook front = CoinLogo::faceLook(Face::front, 16);
        QCOMPARE(front.artwork, u"logo"_s);
        QCOMPARE(front.size.height(), 16.0);
        const CoinLogo::FaceLook back = CoinLogo::faceLook(Face::back, 16);
        QCOMPARE(back.artwork, u"mark"_s);
        // The back is drawn slightly taller than the height asked for: 16 × 1.05 = 16.8.
        QCOMPARE(back.size.height(), 16.8);
        // A face has either artwork or text; with the artwork present the text stays empty.
        QVERIFY(front.text.isEmpty() && back.text.isEmpty());
    }

    void textFacesWithoutArtwork_data()
    {
        QTest::addColumn<qreal>("height");
        QTest::addColumn<qreal>("frontSize");
        QTest::addColumn<qreal>("backSize");
        // The front text is 0.6 and the back text 0.8 of the height. The second row shows that
        // both grow in proportion: 50 gives 30 and 40.
        QTest::newRow("header") << qreal(16) << qreal(9.6) << qreal(12.8);
        QTest::newRow("large") << qreal(50) << qreal(30) << qreal(40);
    }

    void textFacesWithoutArtwork()
    {
        QFETCH(qreal, height);
        QFETCH(qreal, frontSize);
        QFETCH(qreal, backSize);
        // The look depends on the switch, so it is set before either face is asked for.
        Artwork::setOverrideMissing(true);
        const CoinLogo::FaceLook front = CoinLogo::faceLook(Face::front, height);
        QVERIFY(front.artwork.isEmpty());
        QCOMPARE(front.text, u"BRIGHTFIN"_s);
        QCOMPARE(front.textPixelSize, frontSize);
        const CoinLogo::FaceLook back = CoinLogo::faceLook(Face::back, height);
        QCOMPARE(back.text, u"BF"_s);
        QCOMPARE(back.textPixelSize, backSize);
        // The wordmark is wider than the monogram, and both fit the room the coin asks for.
        QCOMPARE_GT(front.size.width(), back.size.width());
        // Each direction is checked against the face that needs more of it: the width against the
        // long front text, the height against the back with its larger letters.
        const QSizeF room = CoinLogo::turningSize(height);
        QVERIFY(room.width() >= front.size.width() && room.height() >= back.size.height());
    }

    void drawsEachFace_data()
    {
        QTest::addColumn<bool>("artwork");
        QTest::addColumn<double>("angle");
        QTest::addColumn<qreal>("dpr");
        QTest::addColumn<bool>("visible");
        // Two kinds of face, two pixel ratios and four angles make 16 rows.
        for (const bool artwork : {true, false}) {
            const QByteArray kind = artwork ? "artwork" : "text";
            for (const qreal dpr : {1.0, 2.0}) {
                const QByteArray scale = dpr == 1 ? " @1x" : " @2x";
                QTest::newRow(kind + " front" + scale) << artwork << 0.0 << dpr << true;
                QTest::newRow(kind + " turning" + scale) << artwork << 60.0 << dpr << true;
                QTest::newRow(kind + " back" + scale) << artwork << 180.0 << dpr << true;
                // Edge-on the coin has no width left, so nothing may be drawn, although face()
                // still answers front for 90 degrees.
                QTest::newRow(kind + " edge-on" + scale) << artwork << 90.0 << dpr << false;
            }
        }
    }

    void drawsEachFace()
    {
        QFETCH(bool, artwork);
        QFETCH(double, angle);
        QFETCH(qreal, dpr);
        QFETCH(bool, visible);
        // The column says that artwork is present, the switch that it is missing, hence the
        // negation.
        Artwork::setOverrideMissing(!artwork);
        QCOMPARE(drewSomething(render(angle, 16, dpr)), visible);
    }

    void sizeLeavesRoomForTheTurn()
    {
        CoinLogo coin(16);
        // The back at 1.05 times the height needs 16.8 px, so 17 is the least whole number that
        // holds it. For 32 it is 33.6 and therefore 34, which also shows that setLogoHeight()
        // updates the hint.
        QCOMPARE_GE(coin.sizeHint().height(), 17);
        coin.setLogoHeight(32);
        QCOMPARE_GE(coin.sizeHint().height(), 34);
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    TestCoinLogo test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_coinlogo.moc"
