// The trim strip of a 4K video: how soon its first pictures are painted after the video is loaded,
// how long until all are there, and the longest the main thread was kept from its events meanwhile
// (the window must never block). For comparison, the thumbnails as a user would make them with the
// ffmpeg command line (one picture per stretch of the length, scaled down).
//
//   bench_trim_strip [SECONDS]      (length of the generated 3840 × 2160 H.264 source, default 20)
#include "WindowBench.h"

#include "app/PublishStore.h"
#include "model/Secrets.h"
#include "platform/CredentialStore.h"
#include "ui/composer/FrameStrip.h"
#include "ui/composer/TrimSection.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

// Notes the moment of the strip's first paint that shows a picture.
class FirstPicturePaint final : public QObject
{
public:
    FirstPicturePaint(FrameStrip *strip, QElapsedTimer &clock)
        : m_strip(strip)
        , m_clock(clock)
    {}
    qint64 at = -1;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && at < 0 && m_strip->picturesLoaded() > 0)
            at = m_clock.elapsed();
        return false;
    }

private:
    FrameStrip *m_strip;
    QElapsedTimer &m_clock;
};

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    Theme::apply(app);
    Secrets::install(std::make_shared<bench::NoKeys>());
    const double seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toDouble() : 20;

    const QString source = home.filePath(u"4k.mp4"_s);
    std::printf("generating a %.0f s 3840 × 2160 H.264 source (keyframe every second) …\n", seconds);
    QProcess make;
    make.start(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                             u"testsrc2=size=3840x2160:rate=30"_s, u"-t"_s, QString::number(seconds), u"-g"_s,
                             u"30"_s, u"-c:v"_s, u"libx264"_s, u"-preset"_s, u"ultrafast"_s, u"-pix_fmt"_s,
                             u"yuv420p"_s, source});
    make.waitForFinished(-1);
    if (make.exitCode() != 0)
        return 1;

    PublishStore store(PublishStore::Services{});
    QWidget column;
    auto *layout = new QVBoxLayout(&column);
    auto *section = new TrimSection(store);
    layout->addWidget(section);
    column.resize(520, 140);
    column.show();
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    FirstPicturePaint painted(section->strip(), clock);
    section->strip()->installEventFilter(&painted);
    // The longest gap between two ticks of a 1 ms timer: how long the main thread was held.
    qint64 longestStall = 0;
    qint64 lastTick = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestStall = std::max(longestStall, now - lastTick);
        lastTick = now;
    });
    qint64 allAt = -1;
    QObject::connect(section->strip(), &FrameStrip::pictureArrived, [&] {
        if (section->strip()->picturesLoaded() == FrameStrip::pictures)
            allAt = clock.elapsed();
    });

    MediaItem video;
    video.url = QUrl::fromLocalFile(source);
    video.kind = MediaItem::Kind::video;
    video.size = QSizeF(3840, 2160);
    video.duration = seconds;
    video.frameRate = 30;
    clock.start();
    ticker.start();
    store.setMedia(video);
    const qint64 setAt = clock.elapsed();
    while (allAt < 0 && clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    ticker.stop();

    QElapsedTimer plain;
    plain.start();
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-y"_s, u"-i"_s, source, u"-vf"_s,
                               u"fps=%1/%2,scale=-2:96"_s.arg(FrameStrip::pictures).arg(seconds), u"-frames:v"_s,
                               QString::number(FrameStrip::pictures), home.filePath(u"thumb%02d.png"_s)});
    ffmpeg.waitForFinished(-1);
    const qint64 plainMs = plain.elapsed();

    std::printf("trim strip of a %.0f s 4K video (%d pictures):\n", seconds, FrameStrip::pictures);
    std::printf("  loading the video into the section: %lld ms on the main thread\n", static_cast<long long>(setAt));
    std::printf("  first picture painted: %lld ms (target < 300 ms)\n", static_cast<long long>(painted.at));
    std::printf("  all pictures there: %lld ms\n", static_cast<long long>(allAt));
    std::printf("  longest the main thread was held meanwhile: %lld ms\n", static_cast<long long>(longestStall));
    std::printf("  the same thumbnails with the ffmpeg command line (fps=%d/%.0f,scale=-2:96): %lld ms\n",
                FrameStrip::pictures, seconds, static_cast<long long>(plainMs));
    return 0;
}
