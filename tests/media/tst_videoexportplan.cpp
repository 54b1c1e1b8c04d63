/*
 * Checks two parts of a video export as pure input and output: the VideoExportPlan functions,
 * which work out frame rates, fades, crop windows and filter strings, and AudioMixer, which sums a
 * clip's own sound with music. The plan tests are mostly table driven: a slot ending in _data
 * fills rows, and Qt Test runs the slot of the same name once per row. The mixer tests follow the
 * order the mixer needs: push sound with addOriginal, close it with endOriginal, then drain it
 * with take. Each test builds its own objects, so none depends on another having run.
 */
#include "TestEnvironment.h"

#include "media/AudioMixer.h"
#include "media/VideoExportPlan.h"

#include <QGuiApplication>
#include <QTest>

#include <cmath>

using namespace lumen;
using namespace Qt::StringLiterals;
using Turn = VideoExportPlan::Turn;

namespace {

// Music whose every sample is 1, so the mixed value is the music's gain at that moment.
class Ones final : public AudioMixer::MusicSource
{
public:
    void read(float *left, float *right, int count) override
    {
        std::fill(left, left + count, 1.0f);
        std::fill(right, right + count, 1.0f);
    }
};

// Drains the mixer until take returns 0 and keeps the left channel. Call endOriginal first: take
// also returns 0 while it waits for more of the original, which would end this loop early.
// INT64_MAX means no limit on the position.
std::vector<float> mixAll(AudioMixer &mixer)
{
    std::vector<float> out;
    float l[1000], r[1000];
    while (int n = mixer.take(l, r, 1000, INT64_MAX))
        out.insert(out.end(), l, l + n);
    return out;
}

} // namespace

// Test data columns store their values in QVariant, so Turn has to be a known metatype. The macro
// must stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Turn)

class TestVideoExportPlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Expected rates run from 24 to 60. NTSC rates go to the whole number above (30000/1001 is
    // 29.97, giving 30), 120 is held to 60, and slow sources such as 12 are raised to 24. A rate
    // of 1, zero or NaN gives 30.
    void frameRate_data()
    {
        QTest::addColumn<double>("nominal");
        QTest::addColumn<int>("rate");
        QTest::newRow("29.97") << 30000.0 / 1001 << 30;
        QTest::newRow("23.976") << 24000.0 / 1001 << 24;
        QTest::newRow("25") << 25.0 << 25;
        QTest::newRow("59.94") << 60000.0 / 1001 << 60;
        QTest::newRow("120") << 120.0 << 60;
        QTest::newRow("12") << 12.0 << 24;
        QTest::newRow("29.5 rounds up") << 29.5 << 30;
        QTest::newRow("VFR average 17.19") << 275.0 / 16 << 24;
        QTest::newRow("1") << 1.0 << 30;
        QTest::newRow("0, not reported") << 0.0 << 30;
        QTest::newRow("NaN") << std::nan("") << 30;
    }

    void frameRate()
    {
        QFETCH(double, nominal);
        QFETCH(int, rate);
        QCOMPARE(VideoExportPlan::frameRate(nominal), rate);
    }

    // The rows fit a quarter of the duration, held to 1.5 s: 2 s gives 0.5, 6 s just reaches 1.5,
    // and 10 s would give 2.5 but stays at 1.5.
    void fade_data()
    {
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("length");
        QTest::newRow("10 s") << 10.0 << 1.5;
        QTest::newRow("2 s") << 2.0 << 0.5;
        QTest::newRow("6 s") << 6.0 << 1.5;
        QTest::newRow("4 s") << 4.0 << 1.0;
    }

    void fade()
    {
        QFETCH(double, duration);
        QFETCH(double, length);
        QCOMPARE(VideoExportPlan::fadeLength(duration), length);
        // For 10 s the fade starts at 8.5, so the gain is still 0.8 there, 0.4 at 9.25 and 0 at
        // 10. QCOMPARE on doubles is relative, so the last check passes only for an exact zero.
        const double start = duration - length;
        QCOMPARE(VideoExportPlan::musicGain(0, duration, 0.8), 0.8);
        QCOMPARE(VideoExportPlan::musicGain(start, duration, 0.8), 0.8);
        QVERIFY(std::abs(VideoExportPlan::musicGain(start + length / 2, duration, 0.8) - 0.4) < 1e-9);
        QCOMPARE(VideoExportPlan::musicGain(duration, duration, 0.8), 0.0);
    }

    // Read Turn{a, b, c, d} as x' = a·x + c·y and y' = b·x + d·y, with y pointing down. {0, 1, -1,
    // 0} sends right to down, a clockwise quarter turn. The eight rows are all the combinations of
    // quarter turns and mirroring.
    void upright_data()
    {
        QTest::addColumn<Turn>("turn");
        QTest::addColumn<QString>("filter");
        QTest::newRow("none") << Turn{1, 0, 0, 1} << QString();
        QTest::newRow("phone upright (90° clockwise)") << Turn{0, 1, -1, 0} << u"transpose=clock"_s;
        QTest::newRow("90° counter-clockwise") << Turn{0, -1, 1, 0} << u"transpose=cclock"_s;
        QTest::newRow("180°") << Turn{-1, 0, 0, -1} << u"hflip,vflip"_s;
        QTest::newRow("mirrored") << Turn{-1, 0, 0, 1} << u"hflip"_s;
        QTest::newRow("upside-down mirror") << Turn{1, 0, 0, -1} << u"vflip"_s;
        QTest::newRow("transposed") << Turn{0, 1, 1, 0} << u"transpose=cclock_flip"_s;
        QTest::newRow("anti-transposed") << Turn{0, -1, -1, 0} << u"transpose=clock_flip"_s;
    }

    void upright()
    {
        QFETCH(Turn, turn);
        QFETCH(QString, filter);
        QCOMPARE(VideoExportPlan::uprightFilter(turn), filter);
    }

    // The window keeps to whole chroma samples and stays inside the frame; zimg scales it unless no
    // whole sample fits.
    void window_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QRectF>("crop");
        QTest::addColumn<QSize>("chroma");
        QTest::addColumn<QString>("expected");
        // Position and size are each rounded to the chroma grid: 337.5 / 2 = 168.75 becomes 169,
        // so x is 338, and 405 / 2 = 202.5 becomes 203, so w is 406.
        QTest::newRow("4:2:0 HD as 9:16") << QSize(1080, 720) << QRectF(337.5, 0, 405, 720) << QSize(2, 2)
                                          << u"crop@focus=w=406:h=720:x=338:y=0:exact=1,zscale="_s;
        QTest::newRow("4:4:4 to the pixel") << QSize(1080, 720) << QRectF(337.5, 0, 405, 720) << QSize(1, 1)
                                            << u"crop@focus=w=405:h=720:x=338:y=0:exact=1,zscale="_s;
        QTest::newRow("4:1:1") << QSize(720, 480) << QRectF(225, 0, 270, 480) << QSize(4, 1)
                               << u"crop@focus=w=272:h=480:x=224:y=0:exact=1,zscale="_s;
        // A width of 1081 holds 540 whole chroma samples, or 1080 pixels. The window grows to 406,
        // so x is pulled back from 676 to 1080 − 406 = 674.
        QTest::newRow("odd frame, window at its edge")
            << QSize(1081, 720) << QRectF(676, 0, 405, 720) << QSize(2, 2)
            << u"crop@focus=w=406:h=720:x=674:y=0:exact=1,zscale="_s;
        // Rounding up would give 406 × 722, which is more than the frame has, so the size drops to
        // the largest even one that fits, 404 × 720.
        QTest::newRow("odd height, whole height")
            << QSize(405, 721) << QRectF(0, 0, 405, 721) << QSize(2, 2)
            << u"crop@focus=w=404:h=720:x=0:y=0:exact=1,zscale="_s;
        QTest::newRow("too small for a chroma sample")
            << QSize(1, 1) << QRectF(0, 0, 1, 1) << QSize(2, 2) << u"crop@focus=w=1:h=1:x=0:y=0:exact=1,scale="_s;
    }

    void window()
    {
        QFETCH(QSize, frame);
        QFETCH(QRectF, crop);
        QFETCH(QSize, chroma);
        QFETCH(QString, expected);
        // Coded and stored sizes are equal, so no step to square the pixels comes before the crop,
        // and the expected text can be matched at the very start of the chain.
        VideoExportPlan::Picture p;
        p.coded = frame;
        p.stored = QSizeF(frame);
        p.crop = crop;
        p.chroma = chroma;
        p.output = QSize(1080, 1920);
        p.duration = 1;
        const QString chain = VideoExportPlan::pictureFilter(p);
        QVERIFY2(chain.startsWith(expected), qPrintable(chain));
    }

    void pictureChain()
    {
        VideoExportPlan::Picture p;
        p.turn = {0, 1, -1, 0};
        p.coded = QSize(1920, 1080);
        p.stored = QSizeF(1920, 1080);
        // The crop is given in the upright picture, hence 1080 × 1920 here, although the stored
        // frame is 1920 × 1080.
        p.crop = QRectF(0, 0, 1080, 1920);
        p.output = QSize(1080, 1920);
        p.rate = 30;
        p.duration = 2.5;
        const QString chain = VideoExportPlan::pictureFilter(p);
        // Cut and scaled as stored, turned upright at the output's size.
        QVERIFY2(chain.startsWith(u"crop@focus=w=1920:h=1080:x=0:y=0:exact=1,zscale=w=1920:h=1080:f=lanczos"_s),
                 qPrintable(chain));
        QVERIFY(chain.contains(u",transpose=clock,"_s));
        QVERIFY(chain.contains(u":min=709:m=709"_s)); // nothing to convert unless the source says so
        // The chain string was built before this change, so the later checks on it still describe
        // the picture without bt601.
        p.bt601 = true;
        QVERIFY(VideoExportPlan::pictureFilter(p).contains(u":min=170m:m=709"_s));
        p.bt601 = false;
        QVERIFY(chain.contains(u"fps=fps=30:start_time=0"_s));
        // 2.5 s at 30 frames per second is 75 frames.
        QVERIFY(chain.contains(u"trim=end_frame=75"_s));
        // A part of a frame counts as a whole one: 0.501 × 30 = 15.03 gives 16, and even 0.06 of a
        // frame gives 1, while an exact 30 stays 30.
        QCOMPARE(VideoExportPlan::frameCount(0.501, 30), 16);
        QCOMPARE(VideoExportPlan::frameCount(1.0, 30), 30);
        QCOMPARE(VideoExportPlan::frameCount(0.001, 60), 1);
        QVERIFY(chain.endsWith(u"format=yuv420p"_s));

        // A 1920 × 1080 picture as 9:16: crop (656.25, 0, 607.5, 1080), to within one pixel.
        p.turn = {};
        p.crop = QRectF(656.25, 0, 607.5, 1080);
        QVERIFY2(VideoExportPlan::pictureFilter(p).contains(u"crop@focus=w=608:h=1080:x=656:y=0"_s),
                 qPrintable(VideoExportPlan::pictureFilter(p)));
        // Non-square pixels are made square first; HDR is tone-mapped.
        p.coded = QSize(1440, 1080);
        p.hdr = true;
        const QString anamorphic = VideoExportPlan::pictureFilter(p);
        QVERIFY(anamorphic.startsWith(u"zscale=t=linear"_s));
        // The crop is measured in square pixels, so the 1440 columns must be widened to 1920
        // before it is applied.
        QVERIFY(anamorphic.contains(u"scale=w=1920:h=1080:flags=lanczos,setsar=1,crop"_s));
    }

    void mixerOriginalKeepsItsOffset()
    {
        AudioMixer mixer(1.0, 0.5, nullptr, 0);
        std::vector<float> half(9600, 0.8f); // 0.2 s
        mixer.addOriginal(half.data(), half.data(), int(half.size()), 0.2);
        // A NaN time means the block has no timestamp of its own and follows directly on the one
        // before.
        mixer.addOriginal(half.data(), half.data(), int(half.size()), std::nan(""));
        mixer.endOriginal();
        // Silence from zero up to the sound's own start, then the sound at its gain.
        const std::vector<float> out = mixAll(mixer);
        // At 48000 samples a second: 9600 of silence plus two blocks of 9600. With no music to
        // fill the rest, output stops with the original instead of running to the full second.
        QCOMPARE(out.size(), size_t(28800));
        QCOMPARE(out.front(), 0.0f);
        QCOMPARE(out[9599], 0.0f);
        QCOMPARE(out[9600], 0.4f);
        QVERIFY(mixer.finished());
    }

    // The mapping runs backwards, from upright to stored. For the clockwise turn, stored y = 1080
    // − upright x, so x from 100 to 400 becomes y from 680 to 980, and upright y becomes stored x
    // unchanged.
    void windowInStoredFrames_data()
    {
        QTest::addColumn<Turn>("turn");
        QTest::addColumn<QRectF>("stored");
        // A 1920 × 1080 frame; the upright window (100, 200, 300, 400) of its upright picture.
        QTest::newRow("none") << Turn{1, 0, 0, 1} << QRectF(100, 200, 300, 400);
        QTest::newRow("90° clockwise") << Turn{0, 1, -1, 0} << QRectF(200, 680, 400, 300);
        QTest::newRow("90° counter-clockwise") << Turn{0, -1, 1, 0} << QRectF(1320, 100, 400, 300);
        QTest::newRow("180°") << Turn{-1, 0, 0, -1} << QRectF(1520, 480, 300, 400);
        QTest::newRow("mirrored") << Turn{-1, 0, 0, 1} << QRectF(1520, 200, 300, 400);
    }

    void windowInStoredFrames()
    {
        QFETCH(Turn, turn);
        QFETCH(QRectF, stored);
        QCOMPARE(VideoExportPlan::storedRect(turn, QSizeF(1920, 1080), QRectF(100, 200, 300, 400)), stored);
    }

    // The rows fit an allowance of a tenth of the stated length or one second, whichever is
    // smaller. For 60 s a tenth would be 6 s, yet 2 s missing already counts as cut short. Exactly
    // reaching the allowance does not, and without a stated length there is nothing to fall short
    // of.
    void damagedSourceThreshold_data()
    {
        QTest::addColumn<double>("decoded");
        QTest::addColumn<double>("stated");
        QTest::addColumn<bool>("cutShort");
        QTest::newRow("7 of 30 frames") << 7 / 29.97 << 1.001 << true;
        QTest::newRow("nothing") << 0.0 << 1.0 << true;
        QTest::newRow("a tenth short of a short clip") << 0.9 << 1.0 << false;
        QTest::newRow("more than a tenth short") << 0.89 << 1.0 << true;
        QTest::newRow("one second short of a minute") << 59.0 << 60.0 << false;
        QTest::newRow("two seconds short of a minute") << 58.0 << 60.0 << true;
        QTest::newRow("whole") << 10.0 << 10.0 << false;
        QTest::newRow("no stated length, some picture") << 3.0 << 0.0 << false;
    }

    void damagedSourceThreshold()
    {
        QFETCH(double, decoded);
        QFETCH(double, stated);
        QFETCH(bool, cutShort);
        QCOMPARE(VideoExportPlan::pictureCutShort(decoded, stated), cutShort);
    }

    void mixerCutsAtTheEndAndBeforeZero()
    {
        AudioMixer mixer(0.1, 1.0, nullptr, 0); // 4800 samples
        std::vector<float> sound(9600, 0.25f);
        // Of the 9600 samples, 2400 fall before zero and 2400 after the end, leaving the 4800 in
        // between.
        mixer.addOriginal(sound.data(), sound.data(), int(sound.size()), -0.05); // 2400 before zero
        mixer.endOriginal();
        QCOMPARE(mixAll(mixer).size(), size_t(4800));
    }

    void mixerMusicFadesToSilence()
    {
        // Declared before the mixer, so it outlives the mixer that is given its address.
        Ones music;
        AudioMixer mixer(2.0, 0.5, &music, 0.8); // fade 1.5 s … 2 s
        std::vector<float> sound(48000, 1.0f);   // one second of original, from 0.5 s
        mixer.addOriginal(sound.data(), sound.data(), int(sound.size()), 0.5);
        mixer.endOriginal();
        const std::vector<float> out = mixAll(mixer);
        // The original ends at sample 72000; music carries the output on to the full 2 s.
        QCOMPARE(out.size(), size_t(96000));
        QVERIFY(std::abs(out[100] - 0.8f) < 1e-6);   // music alone
        // 1.0 × 0.5 from the original plus 0.8 from the music; the sum may pass 1 without being
        // clipped.
        QVERIFY(std::abs(out[30000] - 1.3f) < 1e-6); // music + original summed, no normalising
        QVERIFY(std::abs(out[84000] - 0.4f) < 1e-3); // half-way through the fade
        // The last sample lies just before the 2 s mark where the gain reaches zero, hence a small
        // bound rather than equality.
        QVERIFY(out.back() < 1e-3);                  // silent at the end
    }

    // A return of 0 here means "not yet", not "finished". Until endOriginal is called, music may
    // not run ahead of the original, because sound still to come would have to be mixed into
    // samples already handed out.
    void mixerWaitsForTheOriginal()
    {
        Ones music;
        AudioMixer mixer(1.0, 1.0, &music, 1.0);
        float l[100], r[100];
        QCOMPARE(mixer.take(l, r, 100, INT64_MAX), 0); // the original has not spoken yet
        std::vector<float> sound(50, 0.0f);
        mixer.addOriginal(sound.data(), sound.data(), 50, 0.0);
        QCOMPARE(mixer.take(l, r, 100, INT64_MAX), 50);
        QCOMPARE(mixer.take(l, r, 100, INT64_MAX), 0); // nothing beyond what the original delivered
        mixer.addOriginal(sound.data(), sound.data(), 50, std::nan(""));
        // The limit is a position counted from the start, not a number of samples: 50 are already
        // taken, so a limit of 60 leaves 10 although 50 more are ready.
        QCOMPARE(mixer.take(l, r, 100, 60), 10); // and never beyond the limit
    }
};

// Since the Q_OBJECT class is defined in a .cpp file, its moc output has to be included below,
// after the class.
LUMEN_TEST_MAIN(TestVideoExportPlan)
#include "tst_videoexportplan.moc"
