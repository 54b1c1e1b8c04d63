// The posted range of a video: the strip's grips by keyboard and mouse, the two time fields, the way
// back to the whole video, and what a screen reader hears.
#include "Fixtures.h"
#include "SectionFixture.h"

#include "ui/composer/FrameStrip.h"
#include "ui/composer/TrimHandle.h"
#include "ui/composer/TrimSection.h"
#include "ui/controls/ControlsAccessibility.h"
#include "ui/theme/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace lumen;
using namespace Qt::StringLiterals;

// Runs each test against a new store and a section in a shown window. The tests act on grips,
// fields or the store and read the result through trim(), where an empty optional stands for the
// whole video.
class TestTrimSection : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::SectionFixture> f;
    // Owns the section through Qt's parent and child relation, so the raw pointer below is valid
    // only from init() to cleanup().
    std::unique_ptr<QWidget> column;
    TrimSection *section = nullptr;

    // Describes a generated six-second clip, but with the duration the caller passes. That lets a
    // test claim an unknown length with 0 while the file itself stays playable. The clip has 25
    // frames a second and a key frame at least every 25 frames, so at least one a second.
    static MediaItem video(double duration)
    {
        const QString file = test::ffmpegFixture(
            u"trim-6s.mp4"_s, {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=size=320x240:rate=25"_s, u"-t"_s, u"6"_s,
                               u"-g"_s, u"25"_s, u"-c:v"_s, u"libx264"_s, u"-preset"_s, u"ultrafast"_s,
                               u"-pix_fmt"_s, u"yuv420p"_s});
        MediaItem item;
        item.url = QUrl::fromLocalFile(file);
        item.kind = MediaItem::Kind::video;
        item.size = QSizeF(320, 240);
        item.duration = duration;
        // Has to match the rate in the ffmpeg arguments above; one frame then lasts 0.04 s.
        item.frameRate = 25;
        return item;
    }

    // Dereferences the store's media, so a test must call setMedia first.
    std::optional<TrimRange> trim() const { return f->store->media()->trim; }

private Q_SLOTS:
    // The window is really shown because the tests use isVisible, which is true only when all
    // parents are visible too, and send keys and mouse events to the controls. Adding the section
    // to the layout hands it to the column.
    void init()
    {
        f = std::make_unique<test::SectionFixture>();
        column = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(column.get());
        section = new TrimSection(*f->store);
        layout->addWidget(section);
        column->resize(480, 160);
        column->show();
        QVERIFY(QTest::qWaitForWindowExposed(column.get()));
    }

    void cleanup()
    {
        // The widgets go first, because the section was built on a reference to the store that the
        // fixture holds.
        column.reset();
        f.reset();
    }

    void onlyForAVideoOfKnownLength()
    {
        QVERIFY(!section->isVisible());
        f->store->setMedia(video(6));
        QVERIFY(section->isVisible());
        // The pictures arrive over time, so the count is polled for up to ten seconds, longer than
        // the five seconds QTRY_COMPARE allows by default.
        QTRY_COMPARE_WITH_TIMEOUT(section->strip()->picturesLoaded(), FrameStrip::pictures, 10000);
        MediaItem picture = video(0);
        picture.kind = MediaItem::Kind::image;
        f->store->setMedia(picture);
        QVERIFY(!section->isVisible());
        f->store->setMedia(video(0)); // length unknown: nothing to trim against
        QVERIFY(!section->isVisible());
    }

    void gripsByKeyboard()
    {
        f->store->setMedia(video(6));
        TrimHandle *start = section->strip()->startHandle();
        TrimHandle *end = section->strip()->endHandle();
        start->setFocus();
        // Each arrow key moves the grip by a tenth of a second, so three presses take the start
        // from 0 to 0.3 while the end stays at 6.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(start, Qt::Key_Right);
        QCOMPARE(trim(), (TrimRange{0.3, 6}));
        // A page step is a whole second: 0.3 becomes 1.3.
        QTest::keyClick(start, Qt::Key_PageUp);
        QCOMPARE(trim(), (TrimRange{1.3, 6}));
        // The end cannot pass the start: it stops one frame after it.
        QTest::keyClick(end, Qt::Key_Home);
        // Checks that a trim exists before reading its end, and allows 2 ms of difference instead
        // of comparing the sum exactly.
        QVERIFY(trim() && std::abs(trim()->end - (1.3 + TrimRange::minimumLength)) < 0.002);
        QTest::keyClick(end, Qt::Key_End);
        QCOMPARE(trim(), (TrimRange{1.3, 6}));
        // The fields were not touched here, so these values show that they follow the grips.
        QCOMPARE(section->startField()->value(), 1.3);
        QCOMPARE(section->endField()->value(), 6.0);
    }

    void fieldsAndTheWholeVideo()
    {
        f->store->setMedia(video(6));
        QVERIFY(!section->wholeButton()->isVisible());
        QDoubleSpinBox *from = section->startField();
        from->setFocus();
        // Selecting everything makes the typed text replace the old time instead of being inserted
        // into it.
        from->selectAll();
        QTest::keyClicks(from, u"2,5"_s);
        QVERIFY(!trim()); // a time counts once it is complete
        // Return commits the typed time. Until then the store keeps no trim, otherwise the "2" on
        // the way to "2,5" would already count as a start.
        QTest::keyClick(from, Qt::Key_Return);
        QCOMPARE(trim(), (TrimRange{2.5, 6}));
        QDoubleSpinBox *to = section->endField();
        to->selectAll();
        QTest::keyClicks(to, u"1"_s);
        QTest::keyClick(to, Qt::Key_Return);
        QCOMPARE(trim(), (TrimRange{1, 2.5})); // an end before the start: the two swap
        QVERIFY(section->wholeButton()->isVisible());
        QTest::mouseClick(section->wholeButton(), Qt::LeftButton);
        // Going back to the whole video clears the trim altogether; a range from 0 to 6 would fail
        // here.
        QVERIFY(!trim());
        QVERIFY(!section->wholeButton()->isVisible());
    }

    void gripDraggedWithTheMouse()
    {
        f->store->setMedia(video(6));
        FrameStrip *strip = section->strip();
        TrimHandle *end = strip->endHandle();
        const QPoint grip = end->rect().center();
        QTest::mousePress(end, Qt::LeftButton, {}, grip);
        // xOf answers in the strip's coordinates, while mouse events on the grip need the grip's
        // own, hence the mapping. The target of 3.0 s is the middle of the six-second clip.
        const QPoint middle = end->mapFromParent(QPoint(strip->xOf(3.0), grip.y()));
        QTest::mouseMove(end, middle);
        // The grip follows the mouse, so the release is where the grip now is.
        QTest::mouseRelease(end, Qt::LeftButton, {}, end->mapFromParent(QPoint(strip->xOf(3.0), grip.y())));
        QVERIFY(trim());
        QCOMPARE(trim()->start, 0.0);
        // Mouse positions are whole pixels, so the time cannot be hit exactly. Across 480 pixels,
        // six seconds would come to 0.0125 s a pixel, well inside the tolerance of 0.1 s.
        QVERIFY2(std::abs(trim()->end - 3.0) < 0.1, qPrintable(QString::number(trim()->end)));
    }

    void gripsAreSlidersForScreenReaders()
    {
        f->store->setMedia(video(6));
        f->store->setTrim(1, 4);
        // The accessible value counts milliseconds, so the trim from 1 to 4 s is expected as 1000
        // and 4000.
        for (auto [handle, name, value] :
             {std::tuple{section->strip()->startHandle(), u"Anfang des Ausschnitts"_s, 1000},
              std::tuple{section->strip()->endHandle(), u"Ende des Ausschnitts"_s, 4000}}) {
            QAccessibleInterface *a11y = QAccessible::queryAccessibleInterface(handle);
            QVERIFY(a11y);
            QCOMPARE(a11y->role(), QAccessible::Slider);
            QCOMPARE(a11y->text(QAccessible::Name), name);
            QVERIFY(a11y->valueInterface());
            QCOMPARE(a11y->valueInterface()->currentValue().toInt(), value);
        }
        QCOMPARE(section->strip()->startHandle()->accessibleDescription(), u"0:01,0"_s);
        QCOMPARE(section->startField()->accessibleName(), u"Anfang"_s);
        QCOMPARE(section->endField()->accessibleName(), u"Ende"_s);
        // The playhead is read aloud in German, with a decimal comma.
        section->strip()->setPlayhead(12.5);
        QCOMPARE(section->strip()->accessibleName(), u"Wiedergabeposition"_s);
        QCOMPARE(section->strip()->accessibleDescription(), u"12,5 s"_s);
    }

    void timeTexts_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("seconds") << 9.0 << u"0:09,0"_s;
        QTest::newRow("minutes") << 65.34 << u"1:05,3"_s;
        // Rounding to tenths has to come before the split into minutes and seconds: 59.96 becomes
        // 60.0 and so 1:00,0. Splitting first would give 0:60,0.
        QTest::newRow("rounding up a minute") << 59.96 << u"1:00,0"_s;
    }

    void timeTexts()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(TrimSection::timeText(seconds), text);
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    Theme::apply(app);
    // Runs before the first test creates a widget, as gripsAreSlidersForScreenReaders queries the
    // grips' accessible interfaces.
    controls::installAccessibility();
    TestTrimSection test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_trimsection.moc"
