/*
 * Drives the button with mouse, keys, window activation and accessibility calls and reads back its
 * burst, clocks, frame and animation values. The Window fixture supplies a realistic layout, and a
 * ManualClock replaces the button's time source where a test needs exact times. The timers still
 * run in the real event loop, so values that follow a tick are awaited with the QTRY macros, while
 * values that must change at once are compared directly. Reduced motion is read from an
 * environment variable, which init() sets back to 0 before each test function and each data row.
 */
#include "TestEnvironment.h"

#include "ui/motion/ParticleButton.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

// A window with a row holding the button, as the action row will: a fixed button beside it.
struct Window
{
    // The window owns the layouts' widgets and deletes them with itself; the pointer below only
    // refers to the button and owns nothing.
    QWidget window;
    ParticleButton *button = nullptr;

    Window()
    {
        window.resize(640, 240);
        auto *column = new QVBoxLayout(&window);
        column->setSizeConstraint(QLayout::SetNoConstraint); // the window's size stays the test's
        // The stretches above and below centre the row. With 240 px of height and a 44 px button
        // about 98 px stay free on each side, more than the 40 px that the particle layer reaches
        // out.
        column->addStretch();
        auto *row = new QHBoxLayout;
        auto *other = new QWidget;
        other->setFixedSize(130, 44);
        row->addWidget(other);
        button = new ParticleButton(u"Jetzt posten"_s);
        row->addWidget(button);
        column->addLayout(row);
        column->addStretch();
    }

    // The particle clock runs only in an active window, so being visible is not enough. The window
    // system activates a window in its own time, which is why this waits.
    void showActive()
    {
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
};

// A clock the test moves by hand.
struct ManualClock
{
    double now = 1000;
    // The function holds a pointer to this object, not a copy of the time, so a later change of
    // now reaches the button the next time it asks.
    ParticleButton::Clock function()
    {
        return [this] {
            return now;
        };
    }
};

} // namespace

class TestParticleButton : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The desktop of the machine running the tests must not decide.
    void init() { qputenv("LUMEN_REDUCE_MOTION", "0"); }

    void takesTheOfferedWidthAndIsFortyFourHigh()
    {
        Window w;
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QCOMPARE(w.button->height(), 44);
        // The neighbour takes 130 of the 640 px and leaves 510. Margins and spacing depend on the
        // style, so the test asks only for more than 400.
        QCOMPARE_GT(w.button->width(), 400);
    }

    void layerReachesBeyondTheButton()
    {
        Window w;
        w.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        QWidget *layer = w.button->particleLayer();
        QVERIFY(layer);
        QVERIFY(layer->isVisible());
        QVERIFY(layer->testAttribute(Qt::WA_TransparentForMouseEvents));
        // The layer and the button need not share a parent, so both are mapped to the window
        // before they are compared.
        const QRect button(w.button->mapTo(&w.window, QPoint()), w.button->size());
        QCOMPARE(QRect(layer->mapTo(&w.window, QPoint()), layer->size()), button.adjusted(-30, -40, 30, 40));

        // It follows the button when the layout moves it, and hides with it.
        w.window.resize(800, 300);
        // The layer may follow only after further events, so its size is awaited. It exceeds the
        // button by 2 × 30 in width and 2 × 40 in height.
        QTRY_COMPARE(layer->geometry().size(), w.button->size() + QSize(60, 80));
        const QRect moved(w.button->mapTo(&w.window, QPoint()), w.button->size());
        QCOMPARE(QRect(layer->mapTo(&w.window, QPoint()), layer->size()), moved.adjusted(-30, -40, 30, 40));
        w.button->hide();
        // Hiding has to take effect within the call, so nothing is awaited here.
        QVERIFY(!layer->isVisible());
    }

    void layerScrollsWithTheContentOfAScrollArea()
    {
        QScrollArea area;
        area.resize(500, 200);
        area.setWidgetResizable(true);
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        auto *spacer = new QWidget;
        // A spacer twice as high as the scroll area pushes the button out of view and gives the
        // scroll bar a range to move through.
        spacer->setFixedHeight(400);
        column->addWidget(spacer);
        auto *row = new QWidget;
        auto *rowLayout = new QHBoxLayout(row);
        auto *button = new ParticleButton(u"Jetzt posten"_s);
        rowLayout->addWidget(button);
        column->addWidget(row);
        area.setWidget(content);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));

        QWidget *layer = button->particleLayer();
        QVERIFY(layer);
        // Inside the scrolled content, so the viewport clips it and scrolling carries it along.
        QCOMPARE(layer->parentWidget(), content);
        QCOMPARE(layer->geometry(),
                 QRect(button->mapTo(content, QPoint()), button->size()).adjusted(-30, -40, 30, 40));
        area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
        // The button's corner lies 30 px right of and 40 px below the layer's. If that still holds
        // after scrolling, both have moved by the same distance.
        QCOMPARE(layer->mapTo(&area, QPoint()) + QPoint(30, 40), button->mapTo(&area, QPoint()));
    }

    void pressStartsTheBurstBeforeClicked()
    {
        Window w;
        ManualClock clock;
        w.button->setClock(clock.function());
        w.showActive();
        QCOMPARE(w.button->burstStart(), ParticleFrame::noBurst);

        double seenAtClick = 0;
        // The slot copies the burst's start while clicked is being emitted. Had the burst begun
        // only afterwards, it would still read noBurst here.
        connect(w.button, &QAbstractButton::clicked, w.button, [&] { seenAtClick = w.button->burstStart(); });
        // Moved away from the initial 1000, so the expected start can only come from a reading
        // taken at the press.
        clock.now = 1234.5;
        QTest::mouseClick(w.button, Qt::LeftButton);
        QCOMPARE(w.button->burstStart(), 1234.5);
        QCOMPARE(seenAtClick, 1234.5);
    }

    void busyIgnoresClicks_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("mouse") << u"mouse"_s;
        QTest::newRow("space") << u"space"_s;
        QTest::newRow("return") << u"return"_s;
        QTest::newRow("click()") << u"click"_s;
        QTest::newRow("screen reader") << u"accessible"_s;
    }

    void busyIgnoresClicks()
    {
        QFETCH(QString, how);
        Window w;
        ManualClock clock;
        w.button->setClock(clock.function());
        w.showActive();
        // The key rows reach the button only while it has the focus.
        w.button->setFocus();
        QSignalSpy clicked(w.button, &QAbstractButton::clicked);
        // Presses the button in the way the row names; what matches no other name goes through the
        // action that a screen reader would call.
        const auto press = [&] {
            if (how == u"mouse"_s)
                QTest::mouseClick(w.button, Qt::LeftButton);
            else if (how == u"space"_s)
                QTest::keyClick(w.button, Qt::Key_Space);
            else if (how == u"return"_s)
                QTest::keyClick(w.button, Qt::Key_Return);
            else if (how == u"click"_s)
                w.button->click();
            else
                QAccessible::queryAccessibleInterface(w.button)->actionInterface()->doAction(
                    QAccessibleActionInterface::pressAction());
        };

        w.button->setBusy(true);
        press();
        QTest::qWait(150); // a Return press clicks after its short animation
        QCOMPARE(clicked.count(), 0);
        QCOMPARE(w.button->burstStart(), ParticleFrame::noBurst);

        // The same press must work once the button is free again. This shows that the zero above
        // came from the busy state and not from input that never arrived.
        w.button->setBusy(false);
        // Key presses need the focus, and the busy phase may have taken it away.
        w.button->setFocus();
        press();
        QTRY_COMPARE(clicked.count(), 1);
        QCOMPARE(w.button->burstStart(), clock.now);
    }

    void burstChangesRestartTheBurst()
    {
        Window w;
        ManualClock clock;
        w.button->setClock(clock.function());
        // Before the button is on screen a value only sets where it starts from.
        w.button->setBurst(3);
        QCOMPARE(w.button->burstStart(), ParticleFrame::noBurst);
        w.showActive();

        // The clock moves before each change, so the start time tells which change caused the
        // current burst.
        clock.now = 2000;
        w.button->setBurst(4);
        QCOMPARE(w.button->burstStart(), 2000.0);
        clock.now = 2000.5; // still running: starts again from the beginning
        w.button->setBurst(5);
        QCOMPARE(w.button->burstStart(), 2000.5);
        clock.now = 2001;
        w.button->setBurst(5); // no change, no burst
        QCOMPARE(w.button->burstStart(), 2000.5);
    }

    void clockRunsOnlyWhileShownInTheActiveWindow()
    {
        Window w;
        // The window has not been shown yet, so there is nothing to animate.
        QVERIFY(!w.button->clockRunning());
        w.showActive();
        QVERIFY(w.button->clockRunning());

        QWidget other;
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        // The loss of activation reaches the button through events, so the stop is awaited; hiding
        // it further down must stop the clock at once.
        QTRY_VERIFY(!w.button->clockRunning());

        w.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QTRY_VERIFY(w.button->clockRunning());

        w.button->hide();
        QVERIFY(!w.button->clockRunning());
    }

    void pausedClockKeepsTheLastFrame()
    {
        Window w;
        ManualClock clock;
        w.button->setClock(clock.function());
        w.showActive();
        QTRY_VERIFY(w.button->clockRunning());
        clock.now = 1500;
        // Waits for a tick that reads the new time. Without it the pause below could begin while
        // an older frame is still the last one.
        QTRY_COMPARE(w.button->frameTime(), 1500.0);

        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QTRY_VERIFY(!w.button->clockRunning());
        clock.now = 1600;
        // Long enough for a running timer to tick several times. If the frame time is still 1500
        // although the clock says 1600, no frame was computed.
        QTest::qWait(100);
        QCOMPARE(w.button->frameTime(), 1500.0);
    }

    void reduceMotionPausesTheClockAndTheRisingDots()
    {
        // Set before the button is built, so it holds from the first frame.
        qputenv("LUMEN_REDUCE_MOTION", "1");
        Window w;
        w.showActive();
        QVERIFY(w.button->reduceMotion());
        QVERIFY(!w.button->clockRunning());
        QCOMPARE(w.button->frame().risingCount, 0);
    }

    // The spinner says that the run goes on: it turns while busy also in a background window and with
    // reduced motion, which pause only the particles.
    void spinnerTurnsForTheWholeRun_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<bool>("background");
        QTest::newRow("active window") << false << false;
        QTest::newRow("background window") << false << true;
        QTest::newRow("reduced motion") << true << false;
        QTest::newRow("both") << true << true;
    }

    void spinnerTurnsForTheWholeRun()
    {
        QFETCH(bool, reduceMotion);
        QFETCH(bool, background);
        qputenv("LUMEN_REDUCE_MOTION", reduceMotion ? "1" : "0");
        Window w;
        ManualClock clock;
        w.button->setClock(clock.function());
        w.showActive();
        // Declared outside the branch so that it stays open, and the button's window in the
        // background, until the test ends.
        QWidget other;
        if (background) {
            other.resize(200, 100);
            other.show();
            other.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            QTRY_VERIFY(!w.button->clockRunning());
        }
        QVERIFY(!w.button->spinnerRunning());
        w.button->setBusy(true);
        QVERIFY(w.button->spinnerRunning());
        // The spinner makes twelve steps a second, so 0.25 s is 3 steps and another 0.5 s makes 9.
        // The modulo covers the wrap: from step 7 it goes to 10 and then to 4.
        const int first = w.button->spinnerStep();
        clock.now += 0.25; // three spokes on
        QTRY_COMPARE(w.button->spinnerStep(), (first + 3) % 12);
        clock.now += 0.5;
        QTRY_COMPARE(w.button->spinnerStep(), (first + 9) % 12);
        // Only the end of the busy state stops the spinner, and it does so at once.
        w.button->setBusy(false);
        QVERIFY(!w.button->spinnerRunning());
    }

    void hoverChangesTheDotsAtOnce()
    {
        Window w;
        ManualClock clock;
        clock.now = 100; // a moment in which no rising dot is faded out
        w.button->setClock(clock.function());
        w.showActive();
        QCOMPARE(w.button->frame().risingCount, 20);

        // The event is sent straight to the button, so the result does not depend on the real
        // pointer. sendEvent() returns after delivery, which lets the next lines check at once.
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
        QCoreApplication::sendEvent(w.button, &enter);
        QVERIFY(w.button->isHovered());
        QCOMPARE(w.button->frame().risingCount, 26);
        // The number of dots jumps from 20 to 26, but the hover progress is animated and needs
        // time to arrive at 1.
        QTRY_COMPARE(w.button->hoverProgress(), 1.0);

        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(w.button, &leave);
        QCOMPARE(w.button->frame().risingCount, 20);
        QTRY_COMPARE(w.button->hoverProgress(), 0.0);
    }

    void pressShrinksTheButton()
    {
        Window w;
        w.showActive();
        QCOMPARE(w.button->pressScale(), 1.0);
        // Press and release are separate because the shrinking is animated: the button has to be
        // held until it reaches 0.98.
        QTest::mousePress(w.button, Qt::LeftButton);
        QTRY_COMPARE(w.button->pressScale(), 0.98);
        QTest::mouseRelease(w.button, Qt::LeftButton);
        QTRY_COMPARE(w.button->pressScale(), 1.0);
    }

    void screenReadersSeeAPushButton()
    {
        Window w;
        w.showActive();
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(w.button);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Button);
        QCOMPARE(accessible->text(QAccessible::Name), u"Jetzt posten"_s);
        QVERIFY(!accessible->state().busy);
        QVERIFY(
            accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

        // The ampersand must reach screen readers as written and not be taken for a shortcut mark.
        w.button->setTitle(u"Planen & posten"_s);
        QCOMPARE(accessible->text(QAccessible::Name), u"Planen & posten"_s);
        w.button->setBusy(true);
        // The interface fetched earlier has to report the current state. Busy also counts as
        // disabled, in line with the ignored clicks.
        QVERIFY(accessible->state().busy);
        QVERIFY(accessible->state().disabled);
    }

    void reachableWithTab()
    {
        Window w;
        w.showActive();
        // The policy is a set of bits and only the one for Tab is asked for, so a policy that also
        // accepts clicks passes.
        QVERIFY(w.button->focusPolicy() & Qt::TabFocus);
    }

    void paintsInEveryState()
    {
        // Not a picture test: every state draws without trouble, busy spinner and burst included.
        Window w;
        ManualClock clock;
        w.button->setClock(clock.function());
        w.showActive();
        w.button->setBusy(true);
        // The window is already on screen, so this change starts a burst at 1000. At 1000.2 it is
        // still running, and its dots are in the frame awaited below.
        w.button->setBurst(1);
        clock.now += 0.2;
        QTRY_COMPARE(w.button->frameTime(), clock.now);
        QVERIFY(w.button->frame().burstCount > 0);
        // The whole window is grabbed, since the particle layer extends beyond the button.
        const QPixmap shot = w.window.grab();
        QVERIFY(!shot.isNull());
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    TestParticleButton test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_particlebutton.moc"
