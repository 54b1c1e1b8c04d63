/*
 * Tests the crop stage at two levels. The static functions for frame size, picture placement and
 * drag are checked with plain numbers; the rest drives a real stage with mouse, keys and drops and
 * reads the result from the store. init() gives every test a fresh store and a stage on it, and
 * cleanup() removes them in the opposite order. Searching for and following a subject run in the
 * background, so those tests wait for the store's status before they look at the result.
 */
#include "MemoryCredentialStore.h"
#include "RecordingDesktop.h"
#include "Fixtures.h"
#include "TestEnvironment.h"

#include "app/PublishStore.h"
#include "model/Secrets.h"
#include "ui/composer/CropPickerButton.h"
#include "ui/composer/CropStage.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <memory>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

// The picture exists only as the preview in memory; nothing here writes the file that the url
// names. Tests that need the file itself put their own url in.
MediaItem pictureOf(QSize size)
{
    MediaItem item;
    item.url = QUrl::fromLocalFile(u"/tmp/picture.png"_s);
    item.kind = MediaItem::Kind::image;
    item.preview = QImage(size, QImage::Format_RGB32);
    item.preview.fill(Qt::darkCyan);
    item.size = QSizeF(size);
    return item;
}

// The two answers belong to different moments: the highlight is read between entering and
// dropping, the acceptance after the drop.
struct DropOutcome
{
    bool targetedWhileHovering = false;
    bool accepted = false;
};

// Plays a drag onto the middle of the stage. sendEvent() returns after the stage has handled the
// event, so its state can be read right away. The drop is sent even if the stage refused the enter
// event, which shows that it also refuses the drop by itself.
DropOutcome dropOn(CropStage &stage, QMimeData &mime)
{
    const QPointF centre = QRectF(stage.rect()).center();
    QDragEnterEvent enter(centre.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&stage, &enter);
    DropOutcome outcome;
    outcome.targetedWhileHovering = stage.isTargeted();
    QDropEvent drop(centre, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // The event starts out refused, so an accepted one can only be the stage's doing.
    drop.setAccepted(false);
    QApplication::sendEvent(&stage, &drop);
    outcome.accepted = drop.isAccepted();
    return outcome;
}

} // namespace

class TestCropStage : public QObject
{
    Q_OBJECT

    test::RecordingDesktop desktop;
    // The stage works on this store, so the store has to be created first and destroyed last.
    std::unique_ptr<PublishStore> store;
    std::unique_ptr<CropStage> stage;

private Q_SLOTS:
    void init()
    {
        test::resetUserState();
        Secrets::install(std::make_shared<test::MemoryCredentialStore>());
        // The desktop is a member and lives through all tests, unlike store and stage. Without
        // this, panels opened by one test would be counted in the next.
        desktop.openPanels.clear();
        store = std::make_unique<PublishStore>(PublishStore::Services{&desktop});
        stage = std::make_unique<CropStage>(*store);
        stage->resize(600, CropStage::stageHeight);
    }

    void cleanup()
    {
        stage.reset();
        store.reset();
    }

    void frameSize_data()
    {
        QTest::addColumn<QSizeF>("available");
        QTest::addColumn<Ratio>("ratio");
        QTest::addColumn<QSizeF>("frame");

        // A margin of 10 on each side leaves 580 × 230 of the 600 × 250. Height decides for 9:16:
        // 230 × 9 / 16 = 129.375. At 16:9 the width comes to about 408.9, which still fits into
        // 580.
        QTest::newRow("portrait is height-bound")
            << QSizeF(600, 250) << Ratio::portrait << QSizeF(129.375, 230);
        QTest::newRow("wide just fits the height")
            << QSizeF(600, 250) << Ratio::wide << QSizeF(230 * 16.0 / 9, 230);
        // 200 × 250 leaves 180 × 230, so the width limits the square to 180.
        QTest::newRow("narrow stage is width-bound") << QSizeF(200, 250) << Ratio::square << QSizeF(180, 180);
        // Taking 20 from 15 would give a negative size. Each side is held at 10 instead, even
        // though 10 × 10 is no longer 4:5.
        QTest::newRow("too small keeps 10 a side") << QSizeF(15, 15) << Ratio::feed << QSizeF(10, 10);
    }

    void frameSize()
    {
        QFETCH(QSizeF, available);
        QFETCH(Ratio, ratio);
        QFETCH(QSizeF, frame);
        const QSizeF result = CropStage::frameSize(available, ratio);
        QVERIFY2(qAbs(result.width() - frame.width()) < 1e-9 && qAbs(result.height() - frame.height()) < 1e-9,
                 qPrintable(u"%1 × %2"_s.arg(result.width()).arg(result.height())));
    }

    void pictureRect_data()
    {
        QTest::addColumn<QSizeF>("picture");
        QTest::addColumn<QPointF>("focus");
        QTest::addColumn<QRectF>("placed");

        // A 100 × 100 frame; a 2:1 picture is shown 200 × 100 with 100 to spare across.
        QTest::newRow("centred") << QSizeF(400, 200) << QPointF(0.5, 0.5) << QRectF(-50, 0, 200, 100);
        QTest::newRow("left edge on the frame")
            << QSizeF(400, 200) << QPointF(0, 0.5) << QRectF(0, 0, 200, 100);
        // The offset is the spare size times the focus, to the left: 100 × 1 = 100. Nothing is
        // spare in height, so the 0.9 has no effect and y stays 0.
        QTest::newRow("right edge on the frame")
            << QSizeF(400, 200) << QPointF(1, 0.9) << QRectF(-100, 0, 200, 100);
        // To cover the frame, 50 × 200 is doubled to 100 × 400. That leaves 300 to spare
        // downwards, and a focus of 0.25 shifts the picture up by 75; the 0.1 across has no
        // effect.
        QTest::newRow("tall picture moves only down")
            << QSizeF(50, 200) << QPointF(0.1, 0.25) << QRectF(0, -75, 100, 400);
        QTest::newRow("tiny picture is enlarged")
            << QSizeF(1, 1) << QPointF(0.9, 0.1) << QRectF(0, 0, 100, 100);
    }

    void pictureRect()
    {
        QFETCH(QSizeF, picture);
        QFETCH(QPointF, focus);
        QFETCH(QRectF, placed);
        QCOMPARE(CropStage::pictureRect(QSizeF(100, 100), picture, focus), placed);
    }

    void dragFocus_data()
    {
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<QPointF>("translation");
        QTest::addColumn<QSizeF>("excess");
        QTest::addColumn<QPointF>("focus");

        // An axis without excess always ends at 0.5, whatever the start and the movement. This
        // also avoids a division by zero.
        QTest::newRow("no excess centres")
            << QPointF(0.2, 0.9) << QPointF(40, -30) << QSizeF(0, 0) << QPointF(0.5, 0.5);
        // Moving the picture 20 to the left of 200 spare raises x by 0.1 to 0.6. There is no
        // excess in height, so y goes from 0.2 to the centre and the 35 are ignored.
        QTest::newRow("landscape in portrait moves only x")
            << QPointF(0.5, 0.2) << QPointF(-20, 35) << QSizeF(200, 0) << QPointF(0.6, 0.5);
        // Dragging the picture right uncovers more of its left side, so the focus falls: 0.7 - 50
        // / 200 = 0.45.
        QTest::newRow("50 right of 200 lowers x by a quarter")
            << QPointF(0.7, 0.5) << QPointF(50, 0) << QSizeF(200, 0) << QPointF(0.45, 0.5);
        // 0.5 - 500 / 200 would be -2, which is held at 0. The next row reaches 3.5 in the other
        // direction and is held at 1.
        QTest::newRow("past the left edge stops at 0")
            << QPointF(0.5, 0.5) << QPointF(500, 0) << QSizeF(200, 0) << QPointF(0, 0.5);
        QTest::newRow("past the bottom stops at 1")
            << QPointF(0.5, 0.5) << QPointF(0, -900) << QSizeF(0, 300) << QPointF(0.5, 1);
    }

    void dragFocus()
    {
        QFETCH(QPointF, start);
        QFETCH(QPointF, translation);
        QFETCH(QSizeF, excess);
        QFETCH(QPointF, focus);
        QCOMPARE(CropStage::dragFocus(start, translation, excess), focus);
    }

    void withoutPreviewTheFrameIsThePicker()
    {
        stage->show();
        QVERIFY(QTest::qWaitForWindowExposed(stage.get()));
        CropPickerButton *picker = stage->pickerButton();
        QVERIFY(picker->isVisible());
        // The frame may have fractional sides while a widget sits on whole pixels, so the button
        // takes the smallest whole rectangle around the frame.
        QCOMPARE(QRectF(picker->geometry()), stage->frameRect().toAlignedRect());
        QCOMPARE(picker->accessibleName(), u"Video oder Bild hier reinziehen"_s);

        QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(3, 3)); // a corner of the frame
        QTRY_COMPARE(desktop.openPanels.size(), 1);
        picker->setFocus(Qt::TabFocusReason);
        QTest::keyClick(picker, Qt::Key_Return);
        QTRY_COMPARE(desktop.openPanels.size(), 2);

        // A video without a preview frame still offers the picker.
        MediaItem video = pictureOf(QSize(10, 10));
        // The decision hangs on the preview, not on whether a medium is loaded: this video is in
        // the store, but there is no picture to crop yet.
        video.kind = MediaItem::Kind::video;
        video.preview = QImage();
        store->setMedia(video);
        QVERIFY(picker->isVisible());
        store->setMedia(pictureOf(QSize(300, 200)));
        QVERIFY(!picker->isVisible());
    }

    // "Motiv finden": a named button in the frame's corner once there is a picture; pressed from the
    // keyboard it puts the face of a real photo into the 9:16 window and says what it found. Dragging
    // afterwards works as before.
    void findingTheSubject()
    {
        const QString faceFile = test::realFile(u"images/face_astronaut_nasa_512x512.png"_s);
        const QString backgroundFile = test::realFile(u"images/orientation/Landscape_1.jpg"_s);
        if (faceFile.isEmpty() || backgroundFile.isEmpty())
            QSKIP("the real media files (../shared/testdata) are not on this machine");
        stage->show();
        QVERIFY(QTest::qWaitForWindowExposed(stage.get()));
        QVERIFY(!stage->subjectButton()->isVisible());
        QImage photo = QImage(backgroundFile).scaled(1920, 1080, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // The face covers x from 1480 to 1860, with its middle at 1670. A 9:16 window is 607.5
        // wide, so centring it there would need a left edge of 1366.25 where at most 1312.5 is
        // possible. The focus should therefore end up close to 1.
        QPainter(&photo).drawImage(QRect(1480, 360, 380, 380), QImage(faceFile));
        const QString file = test::imageFixture(u"stage-face-right.png"_s, photo.convertToFormat(QImage::Format_RGB32));
        MediaItem item = pictureOf(QSize(480, 270));
        item.url = QUrl::fromLocalFile(file);
        // The preview is a quarter of the file's size in each direction, while size holds the real
        // 1920 × 1080.
        item.preview = photo.scaled(480, 270);
        item.size = QSizeF(1920, 1080);
        store->setMedia(item);
        store->setRatio(Ratio::portrait);
        QVERIFY(stage->subjectButton()->isVisible());
        QCOMPARE(stage->subjectButton()->accessibleName(), u"Motiv finden"_s);
        QCOMPARE(stage->subjectButton()->toolTip(), u"Motiv finden"_s);
        QVERIFY(stage->frameRect().contains(QRectF(stage->subjectButton()->geometry())));
        stage->subjectButton()->setFocus();
        QTest::keyClick(stage->subjectButton(), Qt::Key_Space);
        // The search finishes some time after the key press, and its status text is the sign that
        // the new focus can be read.
        QTRY_COMPARE_WITH_TIMEOUT(store->status(), u"Motiv gefunden: Gesicht."_s, 10000);
        QVERIFY(store->focus().x() > 0.9);
        QVERIFY(!store->findingSubject());
    }

    // "Motiv folgen" on a video whose face crosses from left to right: the switch tracks it off the
    // main thread, the stage's frame follows the playhead along the path, a drag moves the whole path,
    // another format needs no new analysis, and switching off brings the one focus back.
    void followingTheSubject()
    {
        const QString face = test::realFile(u"images/face_astronaut_nasa_512x512.png"_s);
        const QString background = test::realFile(u"images/orientation/Landscape_1.jpg"_s);
        if (face.isEmpty() || background.isEmpty())
            QSKIP("the real media files (../shared/testdata) are not on this machine");
        // The face stands at x = 20 for the first second, moves right by 160 pixels a second for
        // three seconds and stays at 500 until the end. A 9:16 window is 202.5 wide in this 640 ×
        // 360 video, so the path should begin near 0 and end near 1, which the checks at 0 and 6
        // seconds rely on.
        const QString file = test::ffmpegFixture(
            u"stage-face-crosses.mp4"_s,
            {u"-loop"_s, u"1"_s, u"-i"_s, background, u"-loop"_s, u"1"_s, u"-i"_s, face, u"-filter_complex"_s,
             u"[0]scale=640:360,setsar=1[bg];[1]scale=130:130[f];"
             u"[bg][f]overlay=x='20+min(max(t-1,0),3)*160':y=100,format=yuv420p"_s,
             u"-t"_s, u"6"_s, u"-r"_s, u"25"_s, u"-g"_s, u"12"_s, u"-c:v"_s, u"libx264"_s, u"-preset"_s,
             u"ultrafast"_s});
        QVERIFY(!file.isEmpty());
        MediaItem video = pictureOf(QSize(640, 360));
        video.url = QUrl::fromLocalFile(file);
        video.kind = MediaItem::Kind::video;
        video.duration = 6;
        store->setRatio(Ratio::portrait);
        store->setMedia(video);
        stage->show();
        QVERIFY(QTest::qWaitForWindowExposed(stage.get()));
        QPushButton *follow = stage->followButton();
        QVERIFY(follow->isVisible() && follow->isEnabled() && !follow->isChecked());
        QCOMPARE(follow->accessibleName(), u"Motiv folgen"_s);
        QCOMPARE(follow->toolTip(), u"Motiv folgen"_s);

        follow->setFocus();
        QTest::keyClick(follow, Qt::Key_Space);
        // Following is on at once, while the path is still being worked out. Both buttons are
        // locked until then.
        QVERIFY(store->following());
        QVERIFY(store->findingSubject());
        QVERIFY(!follow->isEnabled() && !stage->subjectButton()->isEnabled()); // one search at a time
        QTRY_COMPARE_WITH_TIMEOUT(store->status(), u"Der Ausschnitt folgt dem Motiv."_s, 20000);
        QVERIFY(follow->isChecked() && follow->isEnabled());
        const FocusPath path = store->followPath();
        QVERIFY(!path.isEmpty());
        QVERIFY(path.at(0).x() < 0.2);
        QVERIFY(path.at(6).x() > 0.8);

        // The frame shows the path's window at the playhead, and the picture of that moment.
        store->setPlayhead(5.5);
        QCOMPARE(store->shownFocus(), path.at(5.5));
        QCOMPARE(stage->accessibleName(), CropStage::accessibleNameFor(path.at(5.5)));
        // The picture for the playhead's moment arrives later than the playhead's change, so it is
        // waited for. The next check multiplies crosswise to compare its shape with 16:9 in whole
        // numbers.
        QTRY_VERIFY_WITH_TIMEOUT(!stage->momentPicture().isNull(), 10000);
        QCOMPARE(stage->momentPicture().width() * 9, stage->momentPicture().height() * 16);

        // A drag moves the whole path by what it moved the window at the playhead.
        store->setPlayhead(0);
        // At the start the window is near the left edge, so there is room to move it right.
        // Dragging the picture 60 pixels left does that: with about 280 pixels to spare the focus
        // rises by roughly 0.2.
        const QPointF before = store->shownFocus();
        const QPoint from(300, 125);
        QTest::mousePress(stage.get(), Qt::LeftButton, {}, from);
        QTest::mouseMove(stage.get(), from - QPoint(20, 0));
        QTest::mouseMove(stage.get(), from - QPoint(60, 0));
        QTest::mouseRelease(stage.get(), Qt::LeftButton, {}, from - QPoint(60, 0));
        const double moved = store->shownFocus().x() - before.x();
        QVERIFY(moved > 0.05);
        QCOMPARE(store->focus(), QPointF(0.5, 0.5)); // the fixed focus stays as it was
        // The shift measured at the playhead applies to every moment of the path, but no point may
        // leave the range, hence the cap at 1.
        QVERIFY(std::abs(store->followPath().at(3).x() - std::min(1.0, path.at(3).x() + moved)) < 1e-9);

        // Another format: a new path from the same analysis, at once.
        store->setRatio(Ratio::square);
        // No search is running after the change of format, so the path was derived from what is
        // already known. It has to differ, because a square window has 280 pixels to spare in this
        // video and the 9:16 window 437.5.
        QVERIFY(!store->findingSubject());
        QVERIFY(!store->followPath().isEmpty());
        QVERIFY(store->followPath() != path);

        // Off: the one focus again, and nothing moves.
        QTest::keyClick(follow, Qt::Key_Space);
        QVERIFY(!store->following());
        QVERIFY(store->followPath().isEmpty());
        QCOMPARE(store->shownFocus(), store->focus());

        // A portrait video in 9:16 has nothing to follow, and the switch says so.
        store->setRatio(Ratio::portrait);
        MediaItem upright = video;
        upright.url = QUrl::fromLocalFile(u"/tmp/upright.mp4"_s);
        // 360 × 640 is exactly 9:16, so the window covers the whole picture and has nowhere to go.
        // The switch stays visible but disabled, and its description gives the reason.
        upright.size = QSizeF(360, 640);
        store->setMedia(upright);
        QVERIFY(follow->isVisible());
        QVERIFY(!follow->isEnabled());
        QCOMPARE(follow->accessibleDescription(), u"Nichts zu folgen: Das Video hat schon dieses Format."_s);
        QVERIFY(follow->toolTip().endsWith(u"Nichts zu folgen: Das Video hat schon dieses Format."_s));
    }

    // Loading another file stops the analysis; what it had found is not kept for the old file.
    void anotherFileStopsTheAnalysis()
    {
        // One minute of generated test picture, 1500 frames, is long enough for the analysis to be
        // still at work when the other file is loaded.
        const QString file = test::ffmpegFixture(
            u"stage-long.mp4"_s, {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=size=640x360:rate=25:duration=60"_s,
                                  u"-g"_s, u"12"_s, u"-c:v"_s, u"libx264"_s, u"-preset"_s, u"ultrafast"_s});
        QVERIFY(!file.isEmpty());
        MediaItem video = pictureOf(QSize(640, 360));
        video.url = QUrl::fromLocalFile(file);
        video.kind = MediaItem::Kind::video;
        video.duration = 60;
        store->setRatio(Ratio::portrait);
        store->setMedia(video);
        store->setFollowing(true);
        QVERIFY(store->findingSubject());
        // Waits for the progress text so that the analysis is really under way when it is
        // interrupted, not merely requested.
        QTRY_VERIFY_WITH_TIMEOUT(store->status().startsWith(u"Motiv wird verfolgt"_s), 5000);
        store->setMedia(pictureOf(QSize(400, 300)));
        QTRY_VERIFY_WITH_TIMEOUT(!store->findingSubject(), 5000);
        store->setMedia(video);
        QVERIFY(!store->following()); // the switch belongs to the medium
        QVERIFY(store->followPath().isEmpty());
        store->setFollowing(true);
        QVERIFY(store->findingSubject()); // analysed afresh
        // The window closing (the store going) stops it too; nothing it started is left running.
        stage.reset();
        store.reset();
        // waitForDone() returns false if a worker is still busy after 30 seconds, so an analysis
        // that ignores the end of its store fails here.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(30000));
    }

    void draggingMovesTheFocus()
    {
        // 400 × 100 in the 4:5 frame (184 × 230): shown 920 × 230, 736 to spare across, none down.
        store->setRatio(Ratio::feed);
        store->setMedia(pictureOf(QSize(400, 100)));
        store->setFocus(QPointF(0.5, 0.3));
        stage->show();
        QVERIFY(QTest::qWaitForWindowExposed(stage.get()));

        const QPoint from(300, 125);
        QTest::mousePress(stage.get(), Qt::LeftButton, {}, from);
        // Six pixels still count as an unsteady click. Once it is a drag, the distance is taken
        // from the press, these first pixels included.
        QTest::mouseMove(stage.get(), from + QPoint(6, 0));
        QCOMPARE(store->focus(), QPointF(0.5, 0.3)); // not yet a drag
        QTest::mouseMove(stage.get(), from + QPoint(40, 0));
        QTest::mouseMove(stage.get(), from + QPoint(92, 0));
        QTest::mouseRelease(stage.get(), Qt::LeftButton, {}, from + QPoint(92, 0));
        // 92 of the 736 spare pixels are an eighth, so x goes from 0.5 to 0.375. With nothing to
        // spare in height, y moves from 0.3 to 0.5.
        QVERIFY(qAbs(store->focus().x() - (0.5 - 92.0 / 736)) < 1e-6);
        QCOMPARE(store->focus().y(), 0.5);

        // A new drag starts from where the last one left the focus.
        QTest::mousePress(stage.get(), Qt::LeftButton, {}, from);
        QTest::mouseMove(stage.get(), from - QPoint(92, 0));
        QTest::mouseRelease(stage.get(), Qt::LeftButton, {}, from - QPoint(92, 0));
        // The same distance back adds the eighth again. Had the drag started from the original
        // 0.5, it would end at 0.625.
        QVERIFY(qAbs(store->focus().x() - 0.5) < 1e-6);
    }

    void arrowKeysMoveTheFocus()
    {
        store->setMedia(pictureOf(QSize(400, 100)));
        stage->show();
        QVERIFY(QTest::qWaitForWindowExposed(stage.get()));
        QCOMPARE(stage->accessibleName(), u"Ausschnitt, Fokus 50 % / 50 %"_s);
        stage->setFocus();
        QTest::keyClick(stage.get(), Qt::Key_Left);
        QTest::keyClick(stage.get(), Qt::Key_Down, Qt::ShiftModifier);
        // A plain arrow key moves the focus by 0.01, with Shift by 0.1. Left raises x and Down
        // lowers y, since the keys move the picture and not the window.
        QVERIFY(qAbs(store->focus().x() - 0.51) < 1e-9);
        QVERIFY(qAbs(store->focus().y() - 0.4) < 1e-9);
        QCOMPARE(stage->accessibleName(), u"Ausschnitt, Fokus 51 % / 40 %"_s);
        store->setFocus(QPointF(0, 1));
        // Right would lower x below 0 and Up would raise y above 1; both stay at the edge.
        QTest::keyClick(stage.get(), Qt::Key_Right);
        QTest::keyClick(stage.get(), Qt::Key_Up);
        QCOMPARE(store->focus(), QPointF(0, 1));
    }

    // An arrow key moves the picture the way a drag in its direction does: the focus changes the same
    // way on the same axis.
    void arrowKeysMoveThePictureLikeDragging_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QPoint>("direction");
        QTest::addColumn<QSize>("picture");
        // In a square frame the wide picture can move only sideways and the tall one only up and
        // down, so each row uses the picture with room along its own axis.
        QTest::newRow("right") << int(Qt::Key_Right) << QPoint(1, 0) << QSize(400, 100);
        QTest::newRow("left") << int(Qt::Key_Left) << QPoint(-1, 0) << QSize(400, 100);
        QTest::newRow("down") << int(Qt::Key_Down) << QPoint(0, 1) << QSize(100, 400);
        QTest::newRow("up") << int(Qt::Key_Up) << QPoint(0, -1) << QSize(100, 400);
    }

    void arrowKeysMoveThePictureLikeDragging()
    {
        QFETCH(int, key);
        QFETCH(QPoint, direction);
        QFETCH(QSize, picture);
        store->setRatio(Ratio::square);
        store->setMedia(pictureOf(picture));
        stage->show();
        QVERIFY(QTest::qWaitForWindowExposed(stage.get()));
        const QPointF centre(0.5, 0.5);

        store->setFocus(centre);
        stage->setFocus();
        QTest::keyClick(stage.get(), Qt::Key(key));
        const QPointF byKey = store->focus() - centre;

        store->setFocus(centre);
        const QPoint from = stage->frameRect().center().toPoint();
        QTest::mousePress(stage.get(), Qt::LeftButton, {}, from);
        // The drag goes in two steps so that the stage first sees movement past the click distance
        // and then the final position.
        QTest::mouseMove(stage.get(), from + direction * 15);
        QTest::mouseMove(stage.get(), from + direction * 30);
        QTest::mouseRelease(stage.get(), Qt::LeftButton, {}, from + direction * 30);
        const QPointF byDrag = store->focus() - centre;

        const qreal along = direction.x() != 0 ? byKey.x() : byKey.y();
        const qreal dragged = direction.x() != 0 ? byDrag.x() : byDrag.y();
        QVERIFY2(dragged != 0, "the drag moved nothing");
        // Key and drag move by different amounts, so only their signs are compared: the product is
        // positive when both went the same way.
        QVERIFY2(along * dragged > 0, qPrintable(u"key %1, drag %2"_s.arg(along).arg(dragged)));
    }

    void formatChangeKeepsTheFocus()
    {
        store->setMedia(pictureOf(QSize(400, 300)));
        store->setFocus(QPointF(0.2, 0.5));
        stage->show();
        QVERIFY(QTest::qWaitForWindowExposed(stage.get()));
        store->setRatio(Ratio::wide);
        // In 16:9 this 4:3 picture has no room sideways, yet x stays at 0.2 and is not centred.
        // Going back to a narrower format thus finds the old position again.
        QCOMPARE(store->focus(), QPointF(0.2, 0.5));
        QTRY_COMPARE(stage->frameRect().size(), CropStage::frameSize(QSizeF(stage->size()), Ratio::wide));
    }

    void dropLoadsTheFirstFile()
    {
        QTemporaryDir folder;
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const QString first = folder.filePath(u"first.png"_s);
        const QString second = folder.filePath(u"second.png"_s);
        QVERIFY(picture.save(first));
        QVERIFY(picture.save(second));

        QMimeData mime;
        // The web address comes first on purpose: the stage has to skip it and take the first
        // local file, not simply the first entry. The second file must not replace it.
        mime.setUrls({QUrl(u"https://example.com/remote.png"_s), QUrl::fromLocalFile(first),
                      QUrl::fromLocalFile(second)});
        const DropOutcome outcome = dropOn(*stage, mime);
        QVERIFY(outcome.targetedWhileHovering);
        QVERIFY(outcome.accepted);
        QVERIFY(!stage->isTargeted());
        // Loading may finish after the drop event has returned, so the medium is waited for.
        QTRY_VERIFY(store->media().has_value());
        QCOMPARE(store->media()->url, QUrl::fromLocalFile(first));
    }

    void dropWithoutFileIsRefused_data()
    {
        QTest::addColumn<bool>("remoteOnly");
        QTest::newRow("text") << false;
        QTest::newRow("web address") << true;
    }

    void dropWithoutFileIsRefused()
    {
        QFETCH(bool, remoteOnly);
        QMimeData mime;
        // The text looks like a path but is not a file url, so both rows have to be refused for
        // the same reason: there is no local file among the data.
        if (remoteOnly)
            mime.setUrls({QUrl(u"https://example.com/a.png"_s)});
        else
            mime.setText(u"/tmp/a.png"_s);
        QSignalSpy changes(store.get(), &PublishStore::changed);
        const DropOutcome outcome = dropOn(*stage, mime);
        QVERIFY(!outcome.targetedWhileHovering);
        QVERIFY(!outcome.accepted);
        // Counting the change signals also catches a refused drop that touches the store without
        // loading a medium.
        QCOMPARE(changes.size(), 0);
        QVERIFY(!store->media().has_value());
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    Theme::apply(app);
    // Declared after the application and so destroyed before it, because no widget may outlive
    // QApplication.
    TestCropStage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cropstage.moc"
