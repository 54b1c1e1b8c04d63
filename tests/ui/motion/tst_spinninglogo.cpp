/*
 * Drives a SpinningLogo through synthetic enter and leave events, mouse clicks and key presses,
 * and checks its turn, its tooltip and the website signal. The turn is not watched in real time:
 * tests set the time of turnAnimation() directly and read angle() and face() at that point. The
 * reduced-motion variable is set before each test, so the desktop's own setting does not influence
 * the result, and the forced text faces are switched off again after each test.
 */
#include "TestEnvironment.h"

#include "ui/motion/Artwork.h"
#include "ui/motion/SpinningLogo.h"

#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

// sendEvent() delivers before it returns, so the logo's state can be checked on the next line
// without moving the real pointer.
void enter(QWidget *widget)
{
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(widget, &event);
}

void leave(QWidget *widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

class TestSpinningLogo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Motion is switched on again for each test, which also undoes the "1" that
    // reducedMotionSkipsTheTurn() leaves in the environment.
    void init() { qputenv("LUMEN_REDUCE_MOTION", "0"); }
    void cleanup() { Artwork::setOverrideMissing(false); }

    void enteringTwiceTurnsOnce()
    {
        SpinningLogo logo(16);
        logo.show();
        QCOMPARE(logo.angle(), 0.0);
        QVERIFY(!logo.isSpinning());

        enter(&logo);
        QVERIFY(logo.isSpinning());
        // The end value is the angle to reach, not the distance: 0 plus one turn is 360.
        QCOMPARE(logo.turnAnimation()->endValue().toDouble(), 360.0);
        leave(&logo); // leaving does nothing
        enter(&logo); // within the turn: ignored
        // A second entry that was not ignored would have moved the target on to 720.
        QCOMPARE(logo.turnAnimation()->endValue().toDouble(), 360.0);

        // Half-way through, the coin shows its back …
        logo.turnAnimation()->setCurrentTime(SpinningLogo::turnMs / 2);
        // Easing makes the exact half-way angle awkward to state, so only a range is checked: past
        // the edge-on position at 90 degrees, but not yet finished.
        QCOMPARE_GT(logo.angle(), 90.0);
        QCOMPARE_LT(logo.angle(), 360.0);
        // … and the turn ends on the front, at exactly one full turn.
        logo.turnAnimation()->setCurrentTime(SpinningLogo::turnMs);
        QCOMPARE(logo.angle(), 360.0);
        QCOMPARE(logo.face(), CoinLogo::Face::front);

        // The logo can still count as spinning when the angle has arrived, so this runs the event
        // loop until the flag falls. Entering earlier would be ignored.
        QTRY_VERIFY(!logo.isSpinning());
        enter(&logo); // a new entry after the turn turns again
        // Angles add up instead of starting again at 0: the second turn runs from 360 to 720.
        QCOMPARE(logo.turnAnimation()->endValue().toDouble(), 720.0);
    }

    void turnEasesInAndOut()
    {
        SpinningLogo logo(16);
        enter(&logo);
        // Slow start (control point 0.45, 0), fast middle, long landing (0.2, 1).
        logo.turnAnimation()->setCurrentTime(SpinningLogo::turnMs / 10);
        // A linear turn would stand at exactly 36 degrees after a tenth of the time, so a smaller
        // angle proves the slow start.
        QCOMPARE_LT(logo.angle(), 36.0);
        logo.turnAnimation()->setCurrentTime(SpinningLogo::turnMs * 7 / 10);
        // A linear turn would be at 252 degrees here. Being further on leaves a shorter way for
        // the last 30 percent of the time, which is the long landing.
        QCOMPARE_GT(logo.angle(), 0.7 * 360);
    }

    void reducedMotionSkipsTheTurn()
    {
        qputenv("LUMEN_REDUCE_MOTION", "1");
        SpinningLogo logo(16);
        enter(&logo);
        // The final angle is there at once, with no animation time set. isSpinning() is true all
        // the same, so it cannot be used to tell whether the coin is visibly moving.
        QCOMPARE(logo.angle(), 360.0);
        QVERIFY(logo.isSpinning());
        QCOMPARE(logo.face(), CoinLogo::Face::front);
    }

    void tooltipNamesTheWebsite_data()
    {
        QTest::addColumn<QUrl>("website");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("brand") << QUrl(u"https://brightfin.studio"_s) << u"brightfin.studio öffnen"_s;
        // A bare slash is dropped from the shown address, while a real path such as /de in the
        // next row is kept.
        QTest::newRow("trailing slash")
            << QUrl(u"https://brightfin.studio/"_s) << u"brightfin.studio öffnen"_s;
        QTest::newRow("with a path") << QUrl(u"https://example.org/de"_s) << u"example.org/de öffnen"_s;
    }

    void tooltipNamesTheWebsite()
    {
        QFETCH(QUrl, website);
        QFETCH(QString, tooltip);
        SpinningLogo logo(16);
        logo.setWebsite(website);
        QCOMPARE(logo.toolTip(), tooltip);
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&logo);
        QCOMPARE(accessible->role(), QAccessible::Button);
        QCOMPARE(accessible->text(QAccessible::Name), tooltip);
    }

    void clickOpensTheWebsiteEvenWhileTurning_data()
    {
        QTest::addColumn<bool>("turning");
        QTest::addColumn<int>("key"); // 0: the mouse
        QTest::newRow("mouse") << false << 0;
        QTest::newRow("mouse, turning") << true << 0;
        QTest::newRow("space") << false << int(Qt::Key_Space);
        QTest::newRow("return") << false << int(Qt::Key_Return);
    }

    void clickOpensTheWebsiteEvenWhileTurning()
    {
        QFETCH(bool, turning);
        QFETCH(int, key);
        SpinningLogo logo(16);
        const QUrl site(u"https://brightfin.studio"_s);
        logo.setWebsite(site);
        logo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&logo));
        if (turning)
            enter(&logo);
        // The spy is created after the optional enter event, so it counts what the click or key
        // causes.
        QSignalSpy opened(&logo, &SpinningLogo::openWebsite);
        if (key == 0)
            QTest::mouseClick(&logo, Qt::LeftButton);
        else
            QTest::keyClick(&logo, Qt::Key(key));
        QTRY_COMPARE(opened.count(), 1);
        QCOMPARE(opened.first().first().toUrl(), site);
        QVERIFY(logo.focusPolicy() & Qt::TabFocus);
    }

    void textFacesWithoutArtwork()
    {
        Artwork::setOverrideMissing(true);
        SpinningLogo logo(16);
        // Room for the turning "BF" (12.8 px) and "BRIGHTFIN" (9.6 px) faces.
        QCOMPARE(CoinLogo::faceLook(CoinLogo::Face::back, logo.logoHeight()).textPixelSize, 12.8);
        QCOMPARE(CoinLogo::faceLook(CoinLogo::Face::front, logo.logoHeight()).textPixelSize, 9.6);
        const QSize hint = logo.sizeHint();
        QVERIFY(hint.width() >= CoinLogo::faceLook(CoinLogo::Face::front, 16).size.width());
        // grab() renders the widget, so the painting without artwork is really run and not just
        // measured.
        QVERIFY(!logo.grab().isNull());
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    TestSpinningLogo test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_spinninglogo.moc"
