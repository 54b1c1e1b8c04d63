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

std::vector<float> mixAll(AudioMixer &mixer)
{
    std::vector<float> out;
    float l[1000], r[1000];
    while (int n = mixer.take(l, r, 1000, INT64_MAX))
        out.insert(out.end(), l, l + n);
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Turn)

class TestVideoExportPlan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        const double start = duration - length;
        QCOMPARE(VideoExportPlan::musicGain(0, duration, 0.8), 0.8);
        QCOMPARE(VideoExportPlan::musicGain(start, duration, 0.8), 0.8);
        QVERIFY(std::abs(VideoExportPlan::musicGain(start + length / 2, duration, 0.8) - 0.4) < 1e-9);
        QCOMPARE(VideoExportPlan::musicGain(duration, duration, 0.8), 0.0);
    }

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

    void pictureChain()
    {
        VideoExportPlan::Picture p;
        p.turn = {0, 1, -1, 0};
        p.coded = QSize(1920, 1080);
        p.stored = QSizeF(1920, 1080);
        p.crop = QRectF(0, 0, 1080, 1920);
        p.output = QSize(1080, 1920);
        p.rate = 30;
        p.duration = 2.5;
        const QString chain = VideoExportPlan::pictureFilter(p);
        QVERIFY2(chain.startsWith(u"transpose=clock,crop=w=1080:h=1920:x=0:y=0"_s), qPrintable(chain));
        QVERIFY(chain.contains(u"scale=w=1080:h=1920:flags=lanczos"_s));
        QVERIFY(chain.contains(u"fps=fps=30:start_time=0"_s));
        QVERIFY(chain.contains(u"trim=end_frame=75"_s));
        QCOMPARE(VideoExportPlan::frameCount(0.501, 30), 16);
        QCOMPARE(VideoExportPlan::frameCount(1.0, 30), 30);
        QCOMPARE(VideoExportPlan::frameCount(0.001, 60), 1);
        QVERIFY(chain.endsWith(u"format=yuv420p"_s));

        // A 1920 × 1080 picture as 9:16: crop (656.25, 0, 607.5, 1080), to within one pixel.
        p.turn = {};
        p.crop = QRectF(656.25, 0, 607.5, 1080);
        QVERIFY2(VideoExportPlan::pictureFilter(p).contains(u"crop=w=608:h=1080:x=656:y=0"_s),
                 qPrintable(VideoExportPlan::pictureFilter(p)));
        // Non-square pixels are made square first; HDR is tone-mapped.
        p.coded = QSize(1440, 1080);
        p.hdr = true;
        const QString anamorphic = VideoExportPlan::pictureFilter(p);
        QVERIFY(anamorphic.startsWith(u"zscale=t=linear"_s));
        QVERIFY(anamorphic.contains(u"scale=w=1920:h=1080:flags=lanczos,setsar=1,crop"_s));
    }

    void mixerOriginalKeepsItsOffset()
    {
        AudioMixer mixer(1.0, 0.5, nullptr, 0);
        std::vector<float> half(9600, 0.8f); // 0.2 s
        mixer.addOriginal(half.data(), half.data(), int(half.size()), 0.2);
        mixer.addOriginal(half.data(), half.data(), int(half.size()), std::nan(""));
        mixer.endOriginal();
        QCOMPARE(mixer.firstSample(), std::optional<int64_t>(9600));
        const std::vector<float> out = mixAll(mixer);
        QCOMPARE(out.size(), size_t(19200));
        QCOMPARE(out.front(), 0.4f);
        QVERIFY(mixer.finished());
    }

    void mixerCutsAtTheEndAndBeforeZero()
    {
        AudioMixer mixer(0.1, 1.0, nullptr, 0); // 4800 samples
        std::vector<float> sound(9600, 0.25f);
        mixer.addOriginal(sound.data(), sound.data(), int(sound.size()), -0.05); // 2400 before zero
        mixer.endOriginal();
        QCOMPARE(mixer.firstSample(), std::optional<int64_t>(0));
        QCOMPARE(mixAll(mixer).size(), size_t(4800));
    }

    void mixerMusicFadesToSilence()
    {
        Ones music;
        AudioMixer mixer(2.0, 0.5, &music, 0.8); // fade 1.5 s … 2 s
        std::vector<float> sound(48000, 1.0f);   // one second of original, from 0.5 s
        mixer.addOriginal(sound.data(), sound.data(), int(sound.size()), 0.5);
        mixer.endOriginal();
        QCOMPARE(mixer.firstSample(), std::optional<int64_t>(0)); // music starts the sound
        const std::vector<float> out = mixAll(mixer);
        QCOMPARE(out.size(), size_t(96000));
        QVERIFY(std::abs(out[100] - 0.8f) < 1e-6);   // music alone
        QVERIFY(std::abs(out[30000] - 1.3f) < 1e-6); // music + original summed, no normalising
        QVERIFY(std::abs(out[84000] - 0.4f) < 1e-3); // half-way through the fade
        QVERIFY(out.back() < 1e-3);                  // silent at the end
    }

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
        QCOMPARE(mixer.take(l, r, 100, 60), 10); // and never beyond the limit
    }
};

LUMEN_TEST_MAIN(TestVideoExportPlan)
#include "tst_videoexportplan.moc"
