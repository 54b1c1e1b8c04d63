/*
 * Checks which dots ParticleFrame::compute() yields for a given moment. frameAt() packs the layer
 * size, time, hover state, reduced motion and burst start into one input, and each frame is worked
 * out afresh from it, so the tests can jump to a time without playing through what came before.
 * Rising dots and burst dots are counted apart, which lets a test look at one kind while the other
 * is present. Counts and ranges cover the general behaviour, and two dots worked out by hand pin
 * down the formulas.
 */
#include "TestEnvironment.h"

#include "ui/motion/ParticleFrame.h"

#include <QApplication>
#include <QTest>

#include <cmath>

using namespace lumen;

namespace {

// The standard publish button's layer: a 540-wide button plus 60 × 80.
const QSizeF layer(600, 124);

// The defaults describe a resting button without a burst, so a time alone gives only rising dots.
// burstStart is a time on the same scale as t, not an age: the burst is t − burstStart seconds
// old.
ParticleFrame frameAt(double t, bool hover = false, bool reduceMotion = false,
                      double burstStart = ParticleFrame::noBurst)
{
    ParticleFrame::Input input;
    input.layerSize = layer;
    input.t = t;
    input.hover = hover;
    input.reduceMotion = reduceMotion;
    input.burstStart = burstStart;
    return ParticleFrame::compute(input);
}

} // namespace

class TestParticleFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hashStaysInUnitInterval()
    {
        for (int i = 0; i < 200; ++i) {
            for (int k = 1; k <= 6; ++k) {
                const double h = ParticleFrame::hash(i, k);
                // The loops try 200 × 6 = 1200 pairs, so the message names the one that failed.
                // The interval is half open: 0 is allowed, 1 is not.
                QVERIFY2(h >= 0 && h < 1, qPrintable(QStringLiteral("h(%1, %2) = %3").arg(i).arg(k).arg(h)));
            }
        }
        // fract(sin(78.233) × 43758.5453), worked out by hand.
        QCOMPARE_LT(std::abs(ParticleFrame::hash(0, 1) - 0.182916352051), 1e-9);
    }

    void risingDots_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<bool>("hover");
        QTest::addColumn<bool>("reduceMotion");
        QTest::addColumn<int>("expected");
        QTest::newRow("resting") << 100.0 << false << false << 20;
        QTest::newRow("hovered") << 100.0 << true << false << 26;
        QTest::newRow("reduce motion") << 100.0 << false << true << 0;
        QTest::newRow("reduce motion, hovered") << 100.0 << true << true << 0;
        // Near 7.6e8 neighbouring doubles are about 1e-7 apart, still fine enough to place a dot
        // within its cycle.
        QTest::newRow("a date in this century") << 7.6e8 << true << false << 26;
        // At t = 0 dot 3 is at the very end of its cycle (opacity below 0.01) and is left out.
        QTest::newRow("one dot faded out, resting") << 0.0 << false << false << 19;
        QTest::newRow("one dot faded out, hovered") << 0.0 << true << false << 25;
    }

    void risingDots()
    {
        QFETCH(double, t);
        QFETCH(bool, hover);
        QFETCH(bool, reduceMotion);
        QFETCH(int, expected);
        const ParticleFrame frame = frameAt(t, hover, reduceMotion);
        QCOMPARE(frame.risingCount, expected);
        QCOMPARE(frame.burstCount, 0);
    }

    void risingDotsStayOverTheButton()
    {
        // Whatever the time: on the button's width (plus the sway), between 4 px above its bottom
        // edge and well above it, faint to 0.9, small.
        const double baseY = layer.height() / 2 + ParticleFrame::buttonHeight / 2 - 4;
        // The 400 steps cover 14.8 s, several cycles of a dot. The uneven step keeps the samples
        // from hitting the same phases again and again.
        for (int step = 0; step < 400; ++step) {
            const ParticleFrame frame = frameAt(5000 + step * 0.037, true);
            for (const ParticleDot &dot : frame) {
                // The button spans 30 to 570 in the layer, and 6 px of sway on each side make it
                // 24 to 576.
                QVERIFY(dot.center.x() >= 30 - 6 && dot.center.x() <= layer.width() - 30 + 6);
                // y grows downwards, so rising means a smaller value. A dot may climb 20 + 74 = 94
                // px above the base line.
                QVERIFY(dot.center.y() <= baseY && dot.center.y() >= baseY - (20 + 74));
                QVERIFY(dot.opacity > 0.01 && dot.opacity <= 0.9);
                QVERIFY(dot.radius >= 0.6 && dot.radius <= 1.8);
                QVERIFY(dot.color == ParticleFrame::light || dot.color == ParticleFrame::mid);
            }
        }
    }

    void firstRisingDot()
    {
        // Dot 0 at t = 100, worked out by hand from the hash: rx = 0.182916…, rb = 0.027104…,
        // ra = 0.269435…; phase 0.061072… of a 2.270472 s cycle.
        const ParticleFrame frame = frameAt(100, true);
        // The index equals the dot's number only because none is left out at this time; a faded
        // dot is not stored, and those after it would move up.
        const ParticleDot &dot = frame[0];
        QCOMPARE_LT(std::abs(dot.center.x() - 126.574763738792), 1e-6);
        QCOMPARE_LT(std::abs(dot.center.y() - 75.447503534777), 1e-6);
        QCOMPARE_LT(std::abs(dot.radius - 0.923322177053), 1e-6);
        QCOMPARE_LT(std::abs(dot.opacity - 0.309651854889), 1e-6);
        QCOMPARE(dot.color, ParticleFrame::light);
        QCOMPARE(frame[1].color, ParticleFrame::mid);
    }

    void burstDots_data()
    {
        QTest::addColumn<double>("e");
        QTest::addColumn<int>("expected");
        // A start that still lies in the future must show nothing, just like a burst that is over.
        QTest::newRow("before its start") << -0.001 << 0;
        QTest::newRow("at its start") << 0.0 << 40;
        QTest::newRow("before the first life ends") << 0.79 << 40;
        QTest::newRow("at 1.4 s") << 1.4 << 0;
        QTest::newRow("long after") << 30.0 << 0;
    }

    void burstDots()
    {
        QFETCH(double, e);
        QFETCH(int, expected);
        const double start = 1000;
        // Reduced motion removes the rising dots, so the frame holds the burst alone.
        const ParticleFrame frame = frameAt(start + e, false, true, start);
        QCOMPARE(frame.risingCount, 0);
        QCOMPARE(frame.burstCount, expected);
    }

    void noBurstBeforeTheFirstPress()
    {
        QCOMPARE(frameAt(7.6e8).burstCount, 0);
        // Time zero is the delicate case: if "no burst" were stored as 0, a burst would seem to
        // begin right here.
        QCOMPARE(frameAt(0).burstCount, 0);
    }

    void burstThinsOutAsLivesEnd()
    {
        const double start = 1000;
        int previous = ParticleFrame::burstDots;
        bool thinned = false;
        for (double e = 0; e < ParticleFrame::burstDuration; e += 0.01) {
            const int count = frameAt(start + e, false, false, start).burstCount;
            // Dots may only disappear during a burst; a rising count would mean that one had come
            // back.
            QVERIFY(count <= previous);
            thinned = thinned || count < previous;
            previous = count;
        }
        QVERIFY(thinned);
        // Few dots are left in the last step, so the end of the burst does not make a whole crowd
        // vanish at once.
        QVERIFY(previous < 10);
    }

    void burstDrawsWhateverReduceMotionSays()
    {
        const double start = 1000;
        // Only the burst counts are compared, because the second frame also contains rising dots.
        QCOMPARE(frameAt(start + 0.3, false, true, start).burstCount,
                 frameAt(start + 0.3, false, false, start).burstCount);
    }

    void restartedBurstStartsAgain()
    {
        // Half-way through one burst a new one starts: every dot is back at the centre, fully there.
        const double first = 1000;
        const double now = first + 1.0;
        QCOMPARE_LT(frameAt(now, false, true, first).burstCount, 40);
        // The same moment serves as time and start, so the new burst has age 0 and nothing of the
        // old one may remain.
        const ParticleFrame frame = frameAt(now, false, true, now);
        QCOMPARE(frame.burstCount, 40);
        for (const ParticleDot &dot : frame) {
            // At age 0 no dot has travelled yet, so all of them sit at (300, 62).
            QCOMPARE(dot.center, QPointF(layer.width() / 2, layer.height() / 2));
            QCOMPARE(dot.opacity, 0.9);
        }
    }

    void firstBurstDot()
    {
        // Dot 0 half a second into a burst: speed 50.89…, direction 76.1°, life 1.385 s.
        const double start = 1000;
        const ParticleFrame frame = frameAt(start + 0.5, false, true, start);
        const ParticleDot &dot = frame[0];
        // In 0.5 s the dot travels 50.89 × 0.5 = 25.45 px from the centre at (300, 62), which is
        // about 6.11 to the right and 24.70 down.
        QCOMPARE_LT(std::abs(dot.center.x() - 306.108484712653), 1e-6);
        QCOMPARE_LT(std::abs(dot.center.y() - 86.703468805551), 1e-6);
        QCOMPARE_LT(std::abs(dot.radius - 2.754904499382), 1e-6);
        QCOMPARE_LT(std::abs(dot.opacity - 0.575082784646), 1e-6);
    }

    void fullFrameFitsTheFixedCapacity()
    {
        const double t = 100;
        // The fullest case: hovering gives 26 rising dots, none of them faded out at t = 100, and
        // a burst at its very start adds 40. The capacity has to match these 66 exactly.
        const ParticleFrame frame = frameAt(t, true, false, t);
        QCOMPARE(frame.size(), ParticleFrame::capacity);
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    TestParticleFrame test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_particleframe.moc"
