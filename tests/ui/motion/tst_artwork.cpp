/*
 * Checks the pictures that Artwork serves by name: whether they are found, how they scale, and how
 * they land on a QPainter or in a QIcon. Each data function supplies the rows that the test
 * function of the same name fetches. The tests share one piece of state, the switch that makes the
 * artwork count as missing, and cleanup() turns it off after each of them so that none inherits
 * it.
 */
#include "TestEnvironment.h"

#include "ui/motion/Artwork.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;

class TestArtwork : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Artwork::setOverrideMissing(false); }

    void bundled_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("wide");
        QTest::newRow("logo") << u"logo"_s << true;
        QTest::newRow("mark") << u"mark"_s << false;
        QTest::newRow("icon") << u"icon"_s << false;
    }

    void bundled()
    {
        // Compiled into the UI library and found at run time by a program that links it.
        QFETCH(QString, name);
        QFETCH(bool, wide);
        QVERIFY(Artwork::has(name));
        const QSizeF size = Artwork::naturalSize(name);
        QVERIFY(!size.isEmpty());
        // The flag is checked both ways: the logo must be more than three times as wide as it is
        // high, the mark and the icon must not be.
        QCOMPARE(size.width() > 3 * size.height(), wide);
        QCOMPARE(Artwork::sizeForHeight(name, 16).height(), 16.0);
    }

    void unknownOrMissing()
    {
        QVERIFY(!Artwork::has(u"banner"));
        QVERIFY(Artwork::naturalSize(u"banner").isEmpty());
        Artwork::setOverrideMissing(true);
        QVERIFY(!Artwork::has(u"logo"));
        QVERIFY(Artwork::sizeForHeight(u"logo", 16).isEmpty());
        QVERIFY(Artwork::applicationIcon().isNull());
    }

    void paintKeepsTheAspectRatio()
    {
        // The wide logo in a square: drawn in a band through the middle, nothing above or below it.
        QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The painter lives in its own block so that it has ended before the pixels are read.
            QPainter painter(&image);
            Artwork::paint(painter, u"logo", QRectF(0, 0, 200, 200));
        }
        // Fitted to the full width, a logo of 4:1 would be 200 × 1 / 4 = 50 px high. The rows
        // probed below would then be 73 and 127, two pixels outside the band to spare its soft
        // edges.
        const qreal band =
            200 * Artwork::naturalSize(u"logo").height() / Artwork::naturalSize(u"logo").width();
        const auto rowIsEmpty = [&](int y) {
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 0)
                    return false;
            return true;
        };
        QVERIFY(rowIsEmpty(int(100 - band / 2) - 2));
        QVERIFY(rowIsEmpty(int(100 + band / 2) + 2));
        QVERIFY(!rowIsEmpty(100));
    }

    void applicationIconAtEverySize_data()
    {
        QTest::addColumn<int>("side");
        for (const int side : {16, 24, 32, 48, 64, 128, 256, 512})
            QTest::newRow(qPrintable(QString::number(side))) << side;
    }

    void applicationIconAtEverySize()
    {
        QFETCH(int, side);
        const QIcon icon = Artwork::applicationIcon();
        QVERIFY(!icon.isNull());
        // QIcon may hand back a smaller pixmap than asked for, so the size check shows that the
        // icon really fills each side.
        const QImage image = icon.pixmap(QSize(side, side)).toImage();
        QCOMPARE(image.size(), QSize(side, side));
        // Opaque in the middle, see-through in the corners of the rounded square.
        QCOMPARE(qAlpha(image.pixel(side / 2, side / 2)), 255);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    // QPixmap needs a running GUI application, so this comes before the tests.
    QApplication app(argc, argv);
    TestArtwork test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_artwork.moc"
