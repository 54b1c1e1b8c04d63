// The followed crop window's path, worked out from subject tracks made up sample by sample: it holds
// still in the calm zone, keeps a moving subject in view, never exceeds its speed and acceleration, and
// jumps only at a scene cut or with a subject that jumps within the scene and stays. And the path as a
// value: reading it between keys and across a cut.
#include "TestEnvironment.h"

#include "focus/CameraPath.h"
#include "media/CropRule.h"

#include <QGuiApplication>
#include <QJsonObject>
#include <QTest>

#include <cmath>
#include <functional>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

constexpr double tick = 1 / CameraPath::Motion::rate;

// A landscape video's track with a face whose middle is at subjectX(t) (share of the width), sampled
// every half second; `cuts` are times at which a new scene begins.
SubjectTrack trackOf(double length, const std::function<std::optional<double>(double)> &subjectX,
                     const QList<double> &cuts = {})
{
    SubjectTrack track;
    track.picture = QSizeF(480, 270);
    track.to = length;
    for (double t = 0; t < length - 1e-9; t += SubjectTrack::step) {
        SubjectTrack::Sample sample{t, std::nullopt, cuts.contains(t)};
        if (const std::optional<double> x = subjectX(t)) {
            const QRectF box(*x - 0.04, 0.3, 0.08, 0.15);
            sample.subject = Subject{Subject::Kind::face, box, box.center()};
        }
        track.samples.append(sample);
    }
    return track;
}

// The share of the width the 9:16 window takes of a 16:9 picture.
double windowShare()
{
    return cropRect({480, 270}, aspect(Ratio::portrait), {0.5, 0.5}).width() / 480;
}

// Where the window's middle is at `t`, in shares of the picture's width.
double middleAt(const FocusPath &path, double t)
{
    const double share = windowShare();
    return share / 2 + path.at(t).x() * (1 - share);
}

bool cutBetween(const FocusPath &path, double from, double to)
{
    return std::any_of(path.keys.cbegin(), path.keys.cend(),
                       [&](const FocusPath::Key &key) { return key.cut && key.time > from && key.time <= to; });
}

// Speed and acceleration along the path on its own grid, leaving out the steps across a cut.
struct MotionFigures
{
    double fastest = 0;   // shares of the window per second
    double strongest = 0; // shares of the window per second²
    int jumps = 0;        // steps faster than the speed limit
};

MotionFigures motionOf(const FocusPath &path, double from, double to)
{
    const double share = windowShare();
    MotionFigures figures;
    for (double t = from + tick; t + tick <= to; t += tick) {
        const double before = middleAt(path, t - tick);
        const double now = middleAt(path, t);
        const double after = middleAt(path, t + tick);
        if (cutBetween(path, t - tick, t + tick))
            continue;
        const double speed = std::abs(after - now) / tick / share;
        figures.fastest = std::max(figures.fastest, speed);
        figures.strongest = std::max(figures.strongest, std::abs(before - 2 * now + after) / (tick * tick) / share);
    }
    for (double t = from; t + tick <= to; t += tick) {
        if (std::abs(middleAt(path, t + tick) - middleAt(path, t)) / tick / share >
            CameraPath::Motion::speed * 1.01)
            ++figures.jumps;
    }
    return figures;
}

// A subject's places at successive samples: each place held for so many samples; NaN where none is found.
QList<double> held(std::initializer_list<std::pair<double, int>> runs)
{
    QList<double> places;
    for (const auto &[place, samples] : runs)
        places.append(QList<double>(samples, place));
    return places;
}

bool inWindow(const FocusPath &path, double t, double subjectX)
{
    const double share = windowShare();
    const double middle = middleAt(path, t);
    return subjectX - 0.04 >= middle - share / 2 && subjectX + 0.04 <= middle + share / 2;
}

} // namespace

class TestCameraPath : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pathBetweenKeys()
    {
        const FocusPath path{{{0, {0.2, 0.5}, false}, {2, {0.6, 0.5}, false}, {3, {0.9, 0.1}, true}}};
        QCOMPARE(path.at(-1), QPointF(0.2, 0.5));
        QCOMPARE(path.at(1), QPointF(0.4, 0.5));
        // Up to a cut the key before it holds; from the cut on its own.
        QCOMPARE(path.at(2.99), QPointF(0.6, 0.5));
        QCOMPARE(path.at(3), QPointF(0.9, 0.1));
        QCOMPARE(path.at(10), QPointF(0.9, 0.1));
        QCOMPARE(FocusPath().at(4), QPointF(0.5, 0.5));
        const FocusPath moved = path.offsetBy({0.2, -0.2});
        QCOMPARE(moved.at(0), QPointF(0.4, 0.3));
        QCOMPARE(moved.at(3), QPointF(1.0, 0.0)); // held to the picture
        const QJsonArray json = path.toJson();
        QCOMPARE(json.size(), 3);
        QVERIFY(!json.at(0).toObject().contains(u"cut"_s));
        QCOMPARE(json.at(2).toObject().value(u"cut"_s).toBool(), true);
    }

    // A subject that sways to and fro by less than the calm zone never moves the camera: one still focus
    // throughout.
    void holdsStillInTheCalmZone()
    {
        const double share = windowShare();
        const SubjectTrack track = trackOf(12, [&](double t) {
            return 0.3 + 0.09 * share * std::sin(t * 2.1);
        });
        const FocusPath path = CameraPath::follow(track, Ratio::portrait, {0.5, 0.5});
        QVERIFY(!path.isEmpty());
        for (double t = 0; t <= 12; t += tick)
            QCOMPARE(path.at(t), path.at(0));
        // Two keys suffice for a hold.
        QCOMPARE(path.keys.size(), 2);
    }

    // A face that walks across the picture, stops, and walks back: followed smoothly, kept in view.
    void followsAWalkWithBoundedMotion_data()
    {
        QTest::addColumn<double>("pace"); // picture widths per second
        QTest::newRow("stroll") << 0.08;
        QTest::newRow("walk") << 0.15;
    }

    void followsAWalkWithBoundedMotion()
    {
        QFETCH(double, pace);
        const double across = 0.8 / pace; // from 0.1 to 0.9
        const auto x = [&](double t) -> std::optional<double> {
            if (t < 2)
                return 0.1;
            if (t < 2 + across)
                return 0.1 + (t - 2) * pace;
            if (t < 6 + across)
                return 0.9;
            return std::max(0.1, 0.9 - (t - 6 - across) * pace);
        };
        const double length = 8 + 2 * across;
        const FocusPath path = CameraPath::follow(trackOf(length, x), Ratio::portrait, {0.5, 0.5});
        int inside = 0;
        int frames = 0;
        for (double t = 0; t < length; t += tick, ++frames)
            inside += inWindow(path, t, *x(t)) ? 1 : 0;
        QVERIFY2(inside >= 0.95 * frames, qPrintable(u"%1 of %2 frames"_s.arg(inside).arg(frames)));
        const MotionFigures figures = motionOf(path, 0, length);
        QVERIFY2(figures.strongest <= CameraPath::Motion::acceleration * 1.01,
                 qPrintable(QString::number(figures.strongest)));
        QVERIFY2(figures.fastest <= CameraPath::Motion::speed * 1.01, qPrintable(QString::number(figures.fastest)));
        QCOMPARE(figures.jumps, 0);
        // In the pause on the right the camera comes to rest and stays there.
        const double restFrom = 2 + across + 2.5;
        QCOMPARE(path.at(restFrom + 1), path.at(restFrom));
    }

    // Cut to another scene with the subject elsewhere: the window is there at once, and nowhere else
    // does it jump, also with a cut every second.
    void jumpsOnlyAtCuts_data()
    {
        QTest::addColumn<QList<double>>("cuts");
        QTest::newRow("one cut") << QList<double>{5.0};
        QTest::newRow("a cut every second") << QList<double>{1, 2, 3, 4, 5, 6, 7, 8, 9};
    }

    void jumpsOnlyAtCuts()
    {
        QFETCH(QList<double>, cuts);
        // Each scene has its subject on the other side.
        const auto x = [&](double t) -> std::optional<double> {
            const auto scene = std::count_if(cuts.cbegin(), cuts.cend(), [&](double c) { return c <= t; });
            return scene % 2 == 0 ? 0.12 : 0.88;
        };
        const FocusPath path = CameraPath::follow(trackOf(10, x, cuts), Ratio::portrait, {0.5, 0.5});
        const auto cutKeys = std::count_if(path.keys.cbegin(), path.keys.cend(), [](const auto &k) { return k.cut; });
        QCOMPARE(cutKeys, cuts.size());
        for (const double cut : cuts) {
            QVERIFY(inWindow(path, cut, *x(cut)));
            QVERIFY(!inWindow(path, cut - tick, *x(cut)));
        }
        for (double t = 0; t < 10; t += tick)
            QVERIFY2(inWindow(path, t, *x(t)), qPrintable(QString::number(t)));
        QCOMPARE(motionOf(path, 0, 10).jumps, qsizetype(0) + cuts.size());
    }

    // Within one scene the subject shows up far away (a jump cut): where it stays, the window jumps
    // with it at the first sample there; a detection that does not stay, a move that goes on, or a
    // step short of the jump distance leaves the camera to pan. Each track has one jump at least, so
    // that a path that never jumps inside a scene fails every row.
    void jumpsWithASubjectThatStays_data()
    {
        QTest::addColumn<QList<double>>("places"); // the subject's middle per half-second sample
        QTest::addColumn<QList<double>>("jumps");  // where the window jumps, seconds
        QTest::addColumn<double>("stillFrom");     // and where it holds still meanwhile
        QTest::addColumn<double>("stillTo");
        const double none = qQNaN();
        QTest::newRow("a jump that stays") << held({{0.2, 6}, {0.8, 10}}) << QList<double>{3.0} << 3.0 << 8.0;
        QTest::newRow("to and fro") << held({{0.2, 5}, {0.8, 5}, {0.2, 6}}) << QList<double>{2.5, 5.0} << 5.0 << 8.0;
        QTest::newRow("lost, then found far away")
            << held({{0.2, 4}, {none, 2}, {0.8, 10}}) << QList<double>{3.0} << 0.0 << 3.0;
        QTest::newRow("a stray detection, later a jump")
            << held({{0.2, 3}, {0.8, 1}, {0.2, 5}, {0.8, 7}}) << QList<double>{4.5} << 0.0 << 4.5;
        QTest::newRow("a stray detection right after the jump")
            << held({{0.2, 6}, {0.8, 1}, {0.5, 1}, {0.8, 8}}) << QList<double>{3.0} << 3.0 << 8.0;
        QTest::newRow("away for two samples, later a jump")
            << held({{0.2, 4}, {0.8, 2}, {0.2, 4}, {0.8, 6}}) << QList<double>{5.0} << 0.0 << 5.0;
        // A fifth of the picture per sample is more than the jump distance, but the subject passes
        // through and never holds still at a place far from the last.
        QTest::newRow("a fast pan, later a jump")
            << held({{0.2, 4}, {0.4, 1}, {0.6, 1}, {0.8, 7}, {0.2, 5}}) << QList<double>{6.5} << none << none;
        QTest::newRow("a step within reach of a pan, later a jump")
            << held({{0.2, 4}, {0.33, 6}, {0.8, 6}}) << QList<double>{5.0} << none << none;
    }

    void jumpsWithASubjectThatStays()
    {
        QFETCH(QList<double>, places);
        QFETCH(QList<double>, jumps);
        QFETCH(double, stillFrom);
        QFETCH(double, stillTo);
        const double length = double(places.size()) * SubjectTrack::step;
        const auto placeAt = [&](double t) -> std::optional<double> {
            const double x = places[std::min(places.size() - 1, qsizetype(t / SubjectTrack::step + 1e-9))];
            return std::isnan(x) ? std::nullopt : std::optional(x);
        };
        const FocusPath path = CameraPath::follow(trackOf(length, placeAt), Ratio::portrait, {0.5, 0.5});

        QList<double> cuts;
        for (const FocusPath::Key &key : path.keys) {
            if (key.cut)
                cuts.append(key.time);
        }
        QCOMPARE(cuts, jumps);
        // The window is at the new place from its first picture on, not a picture before, and keeps the
        // subject in view while it stays.
        for (const double jump : jumps) {
            const double x = *placeAt(jump);
            QVERIFY(!inWindow(path, jump - tick, x));
            for (double t = jump; t < length && placeAt(t) == x; t += tick)
                QVERIFY2(inWindow(path, t, x), qPrintable(QString::number(t)));
        }
        const MotionFigures figures = motionOf(path, 0, length);
        QCOMPARE(figures.jumps, int(jumps.size()));
        QVERIFY2(figures.fastest <= CameraPath::Motion::speed * 1.01, qPrintable(QString::number(figures.fastest)));
        QVERIFY2(figures.strongest <= CameraPath::Motion::acceleration * 1.01,
                 qPrintable(QString::number(figures.strongest)));
        if (!std::isnan(stillFrom)) {
            for (double t = stillFrom; t < stillTo; t += tick)
                QVERIFY2(path.at(t) == path.at(stillFrom), qPrintable(QString::number(t)));
        }
    }

    void withoutASubjectTheUsersFocusHolds()
    {
        const FocusPath path = CameraPath::follow(trackOf(6, [](double) { return std::nullopt; }), Ratio::portrait,
                                                  {0.8, 0.5});
        QCOMPARE(path.at(0).x(), 0.8);
        QCOMPARE(path.at(6).x(), 0.8);
    }

    // A subject that shows late is waited for where it will appear; one that leaves is kept where it was.
    void gapsAreFilledFromTheNearestSighting()
    {
        const SubjectTrack track = trackOf(8, [](double t) -> std::optional<double> {
            return t >= 2 && t < 5 ? std::optional(0.85) : std::nullopt;
        });
        const FocusPath path = CameraPath::follow(track, Ratio::portrait, {0.5, 0.5});
        QVERIFY(inWindow(path, 0, 0.85));
        QVERIFY(inWindow(path, 7.9, 0.85));
        QCOMPARE(path.at(7.9), path.at(0));
    }

    // A portrait video in 9:16 has nothing to follow: no path, and a sentence saying so.
    void nothingToFollow()
    {
        SubjectTrack track = trackOf(4, [](double) { return 0.5; });
        track.picture = QSizeF(270, 480);
        QVERIFY(!CameraPath::canMove(track.picture, Ratio::portrait));
        QVERIFY(CameraPath::follow(track, Ratio::portrait, {0.5, 0.5}).isEmpty());
        QVERIFY(CameraPath::canMove(track.picture, Ratio::square));
        QCOMPARE(CameraPath::nothingToFollow(), u"Nichts zu folgen: Das Video hat schon dieses Format."_s);
        // Moving up and down in a square window is following too.
        QVERIFY(!CameraPath::follow(track, Ratio::square, {0.5, 0.5}).isEmpty());
    }
};

LUMEN_TEST_MAIN(TestCameraPath)

#include "tst_camerapath.moc"
