// What a user feels while composing, in the real window (offscreen):
//   1. typing one character into a 5,000-character caption, until the window has repainted
//      (every section that reads the store redraws; target under 16 ms, one frame at 60 Hz);
//   2. one step of dragging a 4032 × 3024 photo on the crop stage, until repainted (target 8 ms);
//   3. typing as in 1 while a 1080p video is exported in the background ahead of "Posten";
//   4. dragging that video's frame while its background export runs: the first step stops the
//      export, so each burst starts once the export has started again; against the same drags
//      with the preparation off.
// Each figure is the median of many steps, with the slowest step beside it.
//
//   bench_composer [STEPS]      (STEPS default 200)
#include "media/ExportInputs.h"
#include "WindowBench.h"
#include "app/PublishStore.h"
#include "model/Secrets.h"
#include "app/AheadExport.h"
#include "ui/WidgetDesktop.h"
#include "ui/composer/CaptionSection.h"
#include "ui/composer/CropStage.h"
#include "ui/controls/ControlsAccessibility.h"
#include "ui/theme/Theme.h"
#include "ui/window/MainView.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace lumen;
using namespace Qt::StringLiterals;
using bench::report;
using bench::settle;
using bench::wait;

int main(int argc, char *argv[])
{
    QTemporaryDir folders;
    bench::isolate(folders);
    QApplication app(argc, argv);
    const int steps = argc > 1 ? std::max(10, std::atoi(argv[1])) : 200;
    Theme::apply(app);
    controls::installAccessibility();
    Secrets::install(nullptr);
    WidgetDesktop desktop;
    PublishStore store({&desktop, nullptr, ServiceAddresses::defaults()});
    MainWindow window(store);
    window.show();
    window.activateWindow();
    wait(300);

    // 1. Typing.
    auto *caption = window.findChild<CaptionSection *>();
    QPlainTextEdit *editor = caption->editor();
    QString text;
    while (text.size() < 5000)
        text += u"Neue Woche, neue Angebote im Café am See. #lokal #kaffee\n"_s;
    store.setCaption(text.left(5000));
    window.mainView()->scrollArea()->ensureWidgetVisible(editor);
    editor->setFocus();
    editor->moveCursor(QTextCursor::End);
    settle();
    QElapsedTimer timer;
    // One character typed, until the window has repainted; in milliseconds.
    const auto typeOne = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, u"a"_s);
        timer.start();
        QCoreApplication::sendEvent(editor, &press);
        QCoreApplication::sendEvent(editor, &release);
        settle();
        return double(timer.nsecsElapsed()) / 1e6;
    };
    QList<double> typing;
    for (int i = 0; i < steps; ++i)
        typing.append(typeOne());
    report("typing one character into a 5,000-character caption, to the repainted window", typing, "< 16 ms");

    // 2. Dragging a big photo.
    QImage photo(4032, 3024, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x)
            line[x] = qRgb(x * 255 / photo.width(), y * 255 / photo.height(), (x ^ y) & 0xff);
    }
    const QString file = folders.filePath(u"photo-4032x3024.jpg"_s);
    photo.save(file, "JPEG", 90);
    store.setRatio(Ratio::portrait);
    store.load(QUrl::fromLocalFile(file));
    for (int i = 0; i < 200 && !store.media(); ++i)
        wait(50);
    if (!store.media()) {
        std::fprintf(stderr, "the photo did not load: %s\n", qPrintable(store.status()));
        return 1;
    }
    auto *stage = window.findChild<CropStage *>();
    window.mainView()->scrollArea()->ensureWidgetVisible(stage);
    wait(400); // the frame's animation
    const QPointF centre = stage->frameRect().center();
    const auto mouse = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, stage->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(stage, &event);
    };
    // One step of a drag, until repainted; back and forth over the whole excess, so the picture
    // really moves every step.
    const auto dragStep = [&](QPointF from, int i) {
        timer.start();
        mouse(QEvent::MouseMove, from + QPointF(12 + 60 * std::sin(i / 10.0), 0), Qt::LeftButton);
        settle();
        return double(timer.nsecsElapsed()) / 1e6;
    };
    mouse(QEvent::MouseButtonPress, centre, Qt::LeftButton);
    mouse(QEvent::MouseMove, centre + QPointF(12, 0), Qt::LeftButton); // past the threshold
    settle();
    QList<double> dragging;
    for (int i = 0; i < steps; ++i)
        dragging.append(dragStep(centre, i));
    mouse(QEvent::MouseButtonRelease, centre, Qt::NoButton);
    report("one drag step of a 4032 × 3024 photo on the crop stage, to the repainted window", dragging,
           "< 8 ms");

    // 3. Typing again while a 1080p video is exported in the background (the export made ahead of
    //    "Posten"); a drag would stop that export at its next picture, so only typing runs beside it.
    const QString video = folders.filePath(u"video-1080p.mp4"_s);
    if (QProcess::execute(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                                        u"testsrc2=size=1920x1080:rate=30:duration=30"_s, u"-c:v"_s, u"libx264"_s,
                                        u"-preset"_s, u"veryfast"_s, u"-pix_fmt"_s, u"yuv420p"_s, video}) != 0)
        return 1;
    store.load(QUrl::fromLocalFile(video));
    const auto videoPreparing = [&] {
        const std::optional<ExportInputs> inputs = store.exportInputs();
        return store.media() && store.media()->kind == MediaItem::Kind::video && inputs &&
               store.aheadExport().preparing(inputs->digest());
    };
    for (int i = 0; i < 400 && !videoPreparing(); ++i)
        wait(50);
    if (!videoPreparing()) {
        std::fprintf(stderr, "no background export started\n");
        return 1;
    }
    window.mainView()->scrollArea()->ensureWidgetVisible(editor);
    editor->setFocus();
    editor->moveCursor(QTextCursor::End);
    settle();
    QList<double> typingBeside;
    for (int i = 0; i < steps && videoPreparing(); ++i)
        typingBeside.append(typeOne());
    if (!videoPreparing())
        std::fprintf(stderr, "the background export ended after %lld steps (%d)\n", qlonglong(typingBeside.size()),
                     int(store.aheadExport().state()));
    report("typing one character while a 1080p video is exported in the background", typingBeside, "< 16 ms");

    // 4. Dragging the video while it is exported in the background, in bursts of ten steps: the
    //    first step of each starts the drag, moves the focus and so stops the export at its next
    //    picture. The same bursts with the preparation off show what the background export adds.
    window.mainView()->scrollArea()->ensureWidgetVisible(stage);
    const auto dragBursts = [&](bool beside, QList<double> &firstSteps, QList<double> &laterSteps) {
        for (int burst = 0; burst < std::max(1, steps / 20); ++burst) {
            if (beside) {
                for (int i = 0; i < 200 && !videoPreparing(); ++i)
                    wait(50);
                if (!videoPreparing())
                    return false;
            }
            const QPointF middle = stage->frameRect().center();
            mouse(QEvent::MouseButtonPress, middle, Qt::LeftButton);
            for (int i = 0; i < 10; ++i)
                (i == 0 ? firstSteps : laterSteps).append(dragStep(middle, i));
            mouse(QEvent::MouseButtonRelease, middle, Qt::NoButton);
            settle();
            wait(100);
        }
        return true;
    };
    QList<double> firstBeside, laterBeside, firstAlone, laterAlone;
    if (!dragBursts(true, firstBeside, laterBeside)) {
        std::fprintf(stderr, "the background export did not start again\n");
        return 1;
    }
    store.aheadExport().setEnabled(false);
    dragBursts(false, firstAlone, laterAlone);
    report("first step of a drag of the 1080p video, its background export running (and stopped by it)",
           firstBeside, "< 16 ms");
    report("first step of a drag of the 1080p video, nothing in the background", firstAlone, "");
    report("later drag steps of the 1080p video after its background export was stopped", laterBeside, "< 8 ms");
    report("later drag steps of the 1080p video, nothing in the background", laterAlone, "< 8 ms");
    return 0;
}
