/*
 * Checks the crop geometry: the pixel size of each format, the largest rectangle of that aspect
 * inside a source, its place for a focus point, and its widening to whole pixels. A row of the
 * crop table covers both steps, because the rectangle that was computed is what gets widened. The
 * names of exported files are tested separately, since they depend on the clock and the exports
 * folder.
 */
#include "TestEnvironment.h"

#include "media/CropRule.h"
#include "media/MediaProcessor.h"
#include "model/Paths.h"

#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;

class TestCropRule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatTable()
    {
        QCOMPARE(outputSize(Ratio::portrait), QSize(1080, 1920));
        QCOMPARE(outputSize(Ratio::feed), QSize(1080, 1350));
        QCOMPARE(outputSize(Ratio::square), QSize(1080, 1080));
        QCOMPARE(outputSize(Ratio::wide), QSize(1920, 1080));
        QCOMPARE(aspect(Ratio::wide), 16.0 / 9.0);
    }

    void crop_data()
    {
        QTest::addColumn<QSizeF>("source");
        QTest::addColumn<Ratio>("ratio");
        QTest::addColumn<QPointF>("focus");
        QTest::addColumn<QRectF>("crop");
        QTest::addColumn<QRect>("widened");

        // The full height is kept and the width is 3000 * 9/16 = 1687.5. Centred, that leaves
        // 2312.5 / 2 = 1156.25 on the left. Widening moves the left edge down to 1156 and the
        // right one from 2843.75 up to 2844, so 1688 pixels.
        QTest::newRow("4000x3000 portrait") << QSizeF(4000, 3000) << Ratio::portrait << QPointF(0.5, 0.5)
                                            << QRectF(1156.25, 0, 1687.5, 3000) << QRect(1156, 0, 1688, 3000);
        QTest::newRow("4000x3000 feed") << QSizeF(4000, 3000) << Ratio::feed << QPointF(0.5, 0.5)
                                        << QRectF(800, 0, 2400, 3000) << QRect(800, 0, 2400, 3000);
        // Here the width is kept: 500 * 9/16 = 281.25 high, starting at 218.75. Widened, it runs
        // from 218 to 500, which is 282.
        QTest::newRow("500x500 wide, bottom") << QSizeF(500, 500) << Ratio::wide << QPointF(0.5, 1.0)
                                              << QRectF(0, 218.75, 500, 281.25) << QRect(0, 218, 500, 282);
        // The crop has the full height, so only the horizontal focus matters and 0.9 has no
        // effect.
        QTest::newRow("1920x1080 portrait, left") << QSizeF(1920, 1080) << Ratio::portrait << QPointF(0, 0.9)
                                                  << QRectF(0, 0, 607.5, 1080) << QRect(0, 0, 608, 1080);
        QTest::newRow("1920x1080 portrait, right")
            << QSizeF(1920, 1080) << Ratio::portrait << QPointF(1, 0.1) << QRectF(1312.5, 0, 607.5, 1080)
            << QRect(1312, 0, 608, 1080);
        // A focus outside 0 to 1 acts like the nearest end. This row shows it for x, the next one
        // for y.
        QTest::newRow("focus clamped") << QSizeF(1920, 1080) << Ratio::portrait << QPointF(-0.2, 1.7)
                                       << QRectF(0, 0, 607.5, 1080) << QRect(0, 0, 608, 1080);
        QTest::newRow("clamped like (0, 1)") << QSizeF(500, 500) << Ratio::wide << QPointF(-0.2, 1.7)
                                             << QRectF(0, 218.75, 500, 281.25) << QRect(0, 218, 500, 282);
        // Nothing is cut off, so there is no room to move and the focus has no effect.
        QTest::newRow("square is whole") << QSizeF(700, 700) << Ratio::square << QPointF(0.9, 0.1)
                                         << QRectF(0, 0, 700, 700) << QRect(0, 0, 700, 700);
        QTest::newRow("same aspect is whole") << QSizeF(1080, 1920) << Ratio::portrait << QPointF(1, 1)
                                              << QRectF(0, 0, 1080, 1920) << QRect(0, 0, 1080, 1920);
        QTest::newRow("tall source, feed, top") << QSizeF(1080, 1920) << Ratio::feed << QPointF(0.5, 0)
                                                << QRectF(0, 0, 1080, 1350) << QRect(0, 0, 1080, 1350);
        QTest::newRow("tall source, feed, bottom") << QSizeF(1080, 1920) << Ratio::feed << QPointF(0.5, 1)
                                                   << QRectF(0, 570, 1080, 1350) << QRect(0, 570, 1080, 1350);
        // The width is 201 * 0.5625 = 113.0625, so the left edge 219.9375 goes down to 219. The
        // right edge is the source's own 333 and must not be rounded up to 334.
        QTest::newRow("odd size stays inside")
            << QSizeF(333, 201) << Ratio::portrait << QPointF(1, 1)
            << QRectF(333 - 201 * 0.5625, 0, 201 * 0.5625, 201) << QRect(219, 0, 114, 201);
    }

    void crop()
    {
        QFETCH(QSizeF, source);
        QFETCH(Ratio, ratio);
        QFETCH(QPointF, focus);
        QFETCH(QRectF, crop);
        QFETCH(QRect, widened);
        const QRectF actual = cropRect(source, aspect(ratio), focus);
        QCOMPARE(actual, crop);
        QCOMPARE(widenedToPixels(actual), widened);
        QVERIFY(QRect(QPoint(0, 0), source.toSize()).contains(widened));
    }

    void outputNames()
    {
        // The name carries the time to the second, which may change during the call. Reading the
        // clock before and after gives the two names that are allowed.
        const QString before = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH-mm-ss"_s);
        const QString path = MediaProcessor::outputURL(u"jpg"_s);
        const QString after = QDateTime::currentDateTime().toString(u"yyyy-MM-dd HH-mm-ss"_s);
        QCOMPARE(QFileInfo(path).absolutePath(), Paths::exports());
        const QString name = QFileInfo(path).fileName();
        QVERIFY2(name == u"Lumen Publish "_s + before + u".jpg"_s ||
                     name == u"Lumen Publish "_s + after + u".jpg"_s,
                 qPrintable(name));

        // A file of the same name is replaced: the name is handed out free.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        const QString again = MediaProcessor::outputURL(u"jpg"_s);
        // If the second has changed meanwhile, the new name differs and the old file says nothing.
        // Only an equal name must have been cleared.
        if (again == path)
            QVERIFY(!QFile::exists(path));
        QVERIFY(MediaProcessor::outputURL(u"mp4"_s).endsWith(u".mp4"_s));
    }
};

LUMEN_TEST_MAIN(TestCropRule)
#include "tst_croprule.moc"
