// Finding the subject: a real face pasted at known places into real backgrounds, flat pictures, a
// group, and a video in which the face stays on one side most of the time. The found focus must keep
// the subject inside the crop window.
#include "Fixtures.h"
#include "TestEnvironment.h"

#include "focus/FocusFinder.h"
#include "focus/SubjectFinder.h"
#include "media/CropRule.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

// A real background of `size` with the real face photo pasted into `places` (pixels).
QString composite(const QString &name, QSize size, const QList<QRect> &places)
{
    const QString backgroundFile = test::realFile(u"images/orientation/Landscape_1.jpg"_s);
    const QString faceFile = test::realFile(u"images/face_astronaut_nasa_512x512.png"_s);
    if (backgroundFile.isEmpty() || faceFile.isEmpty())
        return {};
    QImage picture = QImage(backgroundFile).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage face(faceFile);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const QRect &place : places)
        painter.drawImage(place, face);
    painter.end();
    return test::imageFixture(name, picture.convertToFormat(QImage::Format_RGB32));
}

// The face's eyes and nose: the middle of the pasted photo, where the face is.
QRectF faceOf(const QRect &place)
{
    return QRectF(place.x() + place.width() * 0.3, place.y() + place.height() * 0.15, place.width() * 0.4,
                  place.height() * 0.45);
}

} // namespace

class TestFocusFinder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (test::realFile(u"images/face_astronaut_nasa_512x512.png"_s).isEmpty())
            QSKIP("the real media files (../shared/testdata) are not on this machine");
        QVERIFY2(SubjectFinder().hasFaceModel(), "the face model of opencv-data is not installed");
    }

    void faceAtKnownPlaces_data()
    {
        QTest::addColumn<QRect>("place");
        QTest::addColumn<Ratio>("ratio");
        QTest::newRow("left, 9:16") << QRect(60, 300, 360, 360) << Ratio::portrait;
        QTest::newRow("centre, 9:16") << QRect(780, 200, 360, 360) << Ratio::portrait;
        QTest::newRow("right, 9:16") << QRect(1500, 620, 360, 360) << Ratio::portrait;
        QTest::newRow("right, 1:1") << QRect(1400, 100, 400, 400) << Ratio::square;
        QTest::newRow("top left, 4:5") << QRect(40, 20, 300, 300) << Ratio::feed;
    }

    void faceAtKnownPlaces()
    {
        QFETCH(QRect, place);
        QFETCH(Ratio, ratio);
        const QSize size(1920, 1080);
        const QString file =
            composite(u"face-%1-%2.png"_s.arg(place.x()).arg(place.y()), size, {place});
        QVERIFY(!file.isEmpty());
        const FocusFinder::Result found = FocusFinder::forPicture(file, ratio);
        QCOMPARE(found.found, FocusFinder::Result::Found::face);
        QCOMPARE(found.sentence(), u"Motiv gefunden: Gesicht."_s);
        const QRectF window = cropRect(QSizeF(size), aspect(ratio), found.focus);
        QVERIFY2(window.contains(faceOf(place)),
                 qPrintable(u"window %1,%2 %3×%4"_s.arg(window.x()).arg(window.y()).arg(window.width()).arg(
                     window.height())));
    }

    // Several faces: the largest is the subject, the others do not pull the window off it.
    void manyFaces()
    {
        const QList<QRect> places{QRect(40, 380, 220, 220), QRect(1500, 300, 400, 400), QRect(700, 420, 200, 200)};
        const QString file = composite(u"faces-three.png"_s, {1920, 1080}, places);
        const FocusFinder::Result found = FocusFinder::forPicture(file, Ratio::portrait);
        QCOMPARE(found.found, FocusFinder::Result::Found::face);
        QVERIFY(cropRect({1920, 1080}, aspect(Ratio::portrait), found.focus).contains(faceOf(places.at(1))));
    }

    void nothingToFind_data()
    {
        QTest::addColumn<QColor>("colour");
        QTest::newRow("white wall") << QColor(Qt::white);
        QTest::newRow("even sky") << QColor(120, 170, 225);
    }

    void nothingToFind()
    {
        QFETCH(QColor, colour);
        QImage flat(1600, 900, QImage::Format_RGB32);
        flat.fill(colour);
        const QString file = test::imageFixture(u"flat-%1.png"_s.arg(colour.name().mid(1)), flat);
        const FocusFinder::Result found = FocusFinder::forPicture(file, Ratio::portrait);
        QCOMPARE(found.found, FocusFinder::Result::Found::nothing);
        QCOMPARE(found.focus, QPointF(0.5, 0.5));
        QCOMPARE(found.sentence(), u"Kein klares Motiv, Mitte bleibt."_s);
    }

    // No face: the region that stands out (a saturated patch on an even ground) is kept.
    void withoutAFaceTheRegionThatStandsOut()
    {
        QImage picture(1600, 900, QImage::Format_RGB32);
        picture.fill(QColor(90, 90, 95));
        QPainter painter(&picture);
        painter.fillRect(QRect(1250, 350, 200, 200), QColor(230, 40, 40));
        painter.fillRect(QRect(1300, 400, 100, 100), QColor(250, 220, 30));
        painter.end();
        const QString file = test::imageFixture(u"salient-right.png"_s, picture);
        const FocusFinder::Result found = FocusFinder::forPicture(file, Ratio::portrait);
        QCOMPARE(found.found, FocusFinder::Result::Found::salient);
        QVERIFY(cropRect({1600, 900}, aspect(Ratio::portrait), found.focus).contains(QRectF(1250, 350, 200, 200)));
    }

    // A video in which the face stays on the left for most of its length, then crosses to the right:
    // the fixed focus keeps it in most frames.
    void videoKeepsTheSubjectMostOfTheTime()
    {
        const QString face = test::realFile(u"images/face_astronaut_nasa_512x512.png"_s);
        const QString background = test::realFile(u"images/orientation/Landscape_1.jpg"_s);
        const QString file = test::ffmpegFixture(
            u"face-moves-240.mp4"_s,
            {u"-loop"_s, u"1"_s, u"-i"_s, background, u"-loop"_s, u"1"_s, u"-i"_s, face, u"-filter_complex"_s,
             u"[0]scale=960:540,setsar=1[bg];[1]scale=240:240[f];"
             u"[bg][f]overlay=x='if(lt(t,7),40,680)':y=150:shortest=1,format=yuv420p"_s,
             u"-t"_s, u"10"_s, u"-r"_s, u"25"_s, u"-g"_s, u"25"_s, u"-c:v"_s, u"libx264"_s, u"-preset"_s,
             u"ultrafast"_s});
        QVERIFY(!file.isEmpty());
        const std::optional<FocusFinder::Result> found = FocusFinder::forVideo(file, Ratio::portrait, std::nullopt);
        QVERIFY(found);
        QCOMPARE(found->found, FocusFinder::Result::Found::face);
        const QRectF window = cropRect({960, 540}, aspect(Ratio::portrait), found->focus);
        QVERIFY2(window.contains(faceOf(QRect(40, 150, 240, 240))), qPrintable(QString::number(found->focus.x())));

        // The last three seconds alone: the face is on the right.
        const std::optional<FocusFinder::Result> late = FocusFinder::forVideo(file, Ratio::portrait, TrimRange{7.5, 10});
        QVERIFY(late);
        QVERIFY(cropRect({960, 540}, aspect(Ratio::portrait), late->focus).contains(faceOf(QRect(680, 150, 240, 240))));

        // Stopped on the way: nothing.
        QVERIFY(!FocusFinder::forVideo(file, Ratio::portrait, std::nullopt, [](double) { return false; }));
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QGuiApplication app(argc, argv);
    TestFocusFinder test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_focusfinder.moc"
