// Typing in the main text while every chosen network has a text of its own, in the real window
// (offscreen): seven networks chosen, "Für jedes Netzwerk anpassen" on, all seven linked to a main
// text of 5,000 characters, so each keystroke changes the words of every network. Measured: one
// character typed into the main text until the window has repainted (target under 16 ms, one frame
// at 60 Hz), median, 95th percentile and slowest over many keystrokes; beside it the same keystrokes
// with the switch off, and the main thread's CPU time for both (steadier than the wall clock on a
// machine that is busy with other things).
//
//   bench_network_texts [STEPS]      (STEPS default 200)
#include "WindowBench.h"
#include "app/PublishStore.h"
#include "model/Secrets.h"
#include "ui/WidgetDesktop.h"
#include "ui/composer/CaptionSection.h"
#include "ui/composer/NetworkTabBar.h"
#include "ui/composer/NetworkTextPage.h"
#include "ui/composer/NetworkTexts.h"
#include "ui/controls/ControlsAccessibility.h"
#include "ui/theme/Theme.h"
#include "ui/window/MainView.h"
#include "ui/window/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace lumen;
using namespace Qt::StringLiterals;
using bench::report;
using bench::settle;
using bench::wait;

namespace {

double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

} // namespace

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

    const ChannelSet seven{Channel::instagram, Channel::tiktok,  Channel::x,      Channel::facebook,
                           Channel::linkedin,  Channel::youtube, Channel::threads};
    store.setChannels(seven);
    store.setPostType(PostType::post);
    QString text;
    while (text.size() < 5000)
        text += u"Neue Woche, neue Angebote im Café am See. #lokal #kaffee\n"_s;
    store.setCaption(text.left(5000));
    auto *caption = window.findChild<CaptionSection *>();
    NetworkTexts *networks = caption->networkTexts();
    QPlainTextEdit *editor = caption->editor();

    // One character typed into the main text, until the window has repainted; in milliseconds.
    QElapsedTimer timer;
    QList<double> cpu;
    const auto typeOne = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, u"a"_s);
        const double cpuStart = threadMilliseconds();
        timer.start();
        QCoreApplication::sendEvent(editor, &press);
        QCoreApplication::sendEvent(editor, &release);
        settle();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        cpu.append(threadMilliseconds() - cpuStart);
        return ms;
    };
    const auto measure = [&](bool own) {
        store.setOwnTexts(own);
        store.clearNetworkTexts();
        store.setCaption(text.left(5000));
        settle();
        // The main editor and the shown network's text both on screen, as one types and watches.
        if (own && networks->currentPage())
            window.mainView()->scrollArea()->ensureWidgetVisible(networks->currentPage()->editor());
        window.mainView()->scrollArea()->ensureWidgetVisible(editor);
        editor->setFocus();
        editor->moveCursor(QTextCursor::End);
        settle();
        wait(100);
        cpu.clear();
        QList<double> ms;
        for (int i = 0; i < steps; ++i)
            ms.append(typeOne());
        return ms;
    };
    // How much of the shown network's text is on screen, and whether it kept up with the main text.
    const auto checkShown = [&] {
        NetworkTextPage *page = networks->currentPage();
        if (networks->tabBar()->count() != 7 || !page || !page->isVisible() ||
            !store.networkTexts().isEmpty() ||
            CaptionSection::editorText(*page->editor()) != store.caption()) {
            std::fprintf(stderr, "the seven networks' texts were not shown linked\n");
            return false;
        }
        QWidget *shown = page->editor();
        const QRect inView = window.rect().intersected(QRect(shown->mapTo(&window, QPoint()), shown->size()));
        std::printf("the shown network's text (%s) was %d of %d pixels high in view\n",
                    qPrintable(displayName(page->channel())), inView.height(), shown->height());
        return true;
    };

    // A first round warms the window up: its first keystrokes after showing paint less than later ones.
    measure(false);
    const QList<double> on = measure(true);
    const QList<double> onCpu = cpu;
    if (!checkShown())
        return 1;
    const QList<double> off = measure(false);
    const QList<double> offCpu = cpu;
    report("typing one character into a 5,000-character main text, seven networks linked, to the repainted "
           "window",
           on, "< 16 ms");
    report("the same keystrokes with \"Für jedes Netzwerk anpassen\" off", off, "");
    report("main thread CPU per keystroke, seven networks linked", onCpu, "");
    report("main thread CPU per keystroke, switch off", offCpu, "");
    return 0;
}
