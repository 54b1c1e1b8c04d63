// Files handed to the program on start or by a second start: which one opens, what is said about
// the others, and that none changes the post while a sheet is open or a post is being sent.
#include "Fixtures.h"
#include "TestEnvironment.h"
#include "../WindowFixture.h"

#include "ui/launch/CommandLine.h"
#include "ui/launch/FileArguments.h"
#include "ui/launch/FileOpener.h"
#include "ui/sheets/SheetHost.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;

// Follows an argument through its stages: CommandLine turns the text into an address,
// FileArguments divides addresses into files and problems, and FileOpener brings the result into
// the store and window. The temporary folder is shared by the slots and removed with the test
// object.
class TestFileOpening : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;

    // Returns an empty name when the file cannot be created, which initTestCase checks. The single
    // byte is no playable media; slots that load a picture use imageFixture instead.
    [[nodiscard]] QString make(const QString &name) const
    {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write("x");
        return file.fileName();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(folder.isValid());
        // The names left out matter as well: "weg.mp4" and "c:d.mp4" have to stay missing for the
        // rows that expect no such file.
        for (const char *name : {"clip.mp4", "b.mov", "song.mp3", "a:b.mp4", "foto.jpg"})
            QVERIFY(!make(QString::fromUtf8(name)).isEmpty());
        QVERIFY(QDir(folder.path()).mkdir(u"Urlaub"_s));
    }

    // Qt Test calls this before each data row too, so no row starts with what an earlier one
    // stored.
    void init() { test::resetUserState(); }

    void argumentsBecomeAddresses_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("expected"); // "<dir>/" stands for the working folder
        QTest::newRow("relative path") << u"clip.mp4"_s << u"file://<dir>/clip.mp4"_s;
        // The path is tidied as well as made absolute, so two spellings of one file give one
        // address.
        QTest::newRow("dot segments") << u"./Urlaub/../clip.mp4"_s << u"file://<dir>/clip.mp4"_s;
        // A plain path gets its space encoded, while the address in the next row is encoded
        // already and must not turn into %2520.
        QTest::newRow("absolute path") << u"/tmp/x y.mp4"_s << u"file:///tmp/x%20y.mp4"_s;
        QTest::newRow("file address") << u"file:///tmp/x%20y.mp4"_s << u"file:///tmp/x%20y.mp4"_s;
        QTest::newRow("web address") << u"https://example.org/a.mp4"_s << u"https://example.org/a.mp4"_s;
        // A colon in an existing file's name makes no address of it.
        QTest::newRow("colon in a file name") << u"a:b.mp4"_s << u"file://<dir>/a:b.mp4"_s;
        // With no such file in the folder, the text is read as an address with the scheme "c",
        // unlike the existing "a:b.mp4" above.
        QTest::newRow("missing file with colon") << u"c:d.mp4"_s << u"c:d.mp4"_s;
    }

    void argumentsBecomeAddresses()
    {
        QFETCH(QString, argument);
        QFETCH(QString, expected);
        // The folder has a random name, so the rows carry a placeholder that is filled in here.
        expected.replace(u"<dir>"_s, folder.path());
        // The working folder is passed in, so the test need not change that of its own process.
        const QUrl url = CommandLine::urlFromArgument(argument, folder.path());
        QCOMPARE(url, QUrl(expected));
    }

    void chooseFiles_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("opened"); // file names, in order
        QTest::addColumn<QStringList>("problems");
        QTest::newRow("one video") << QStringList{u"clip.mp4"_s} << QStringList{u"clip.mp4"_s} << QStringList{};
        QTest::newRow("missing") << QStringList{u"weg.mp4"_s} << QStringList{}
                                 << QStringList{u"„weg.mp4“ wurde nicht gefunden."_s};
        QTest::newRow("folder") << QStringList{u"Urlaub"_s} << QStringList{}
                                << QStringList{u"„Urlaub“ ist ein Ordner. Bitte ein Video oder Bild nehmen."_s};
        QTest::newRow("web address")
            << QStringList{u"https://example.org/a.mp4"_s} << QStringList{}
            << QStringList{u"„https://example.org/a.mp4“ ist keine Datei auf diesem Rechner."_s};
        // A sound alone goes to the intake, which says that it does not fit.
        QTest::newRow("music alone") << QStringList{u"song.mp3"_s} << QStringList{u"song.mp3"_s} << QStringList{};
        // The same song that passed alone is now a problem, because a picture is there to open
        // instead.
        QTest::newRow("music before a video")
            << QStringList{u"song.mp3"_s, u"foto.jpg"_s} << QStringList{u"foto.jpg"_s}
            << QStringList{u"„song.mp3“ ist weder Video noch Bild."_s};
        QTest::newRow("missing, then a video")
            << QStringList{u"weg.mp4"_s, u"b.mov"_s} << QStringList{u"b.mov"_s}
            << QStringList{u"„weg.mp4“ wurde nicht gefunden."_s};
        // Several media make one post, in the order handed over.
        QTest::newRow("several, in order")
            << QStringList{u"foto.jpg"_s, u"clip.mp4"_s, u"weg.mp4"_s, u"b.mov"_s}
            << QStringList{u"foto.jpg"_s, u"clip.mp4"_s, u"b.mov"_s}
            << QStringList{u"„weg.mp4“ wurde nicht gefunden."_s};
    }

    void chooseFiles()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, opened);
        QFETCH(QStringList, problems);
        QList<QUrl> urls;
        // Built with the conversion tested above, so the rows can hold arguments as they would be
        // typed. The const view keeps the loop from detaching the shared list.
        for (const QString &argument : std::as_const(arguments))
            urls.append(CommandLine::urlFromArgument(argument, folder.path()));
        const FileArguments chosen = FileArguments::choose(urls);
        QStringList files;
        for (const QUrl &url : chosen.files)
            files.append(url.toLocalFile());
        QStringList expected;
        for (const QString &name : std::as_const(opened))
            expected.append(folder.filePath(name));
        // Compares full paths in order: a refused file in the middle closes up and must not shift
        // or drop those after it.
        QCOMPARE(files, expected);
        QCOMPARE(chosen.problems, problems);
    }

    // The file is loaded as a drop would be; what is not opened is said in the status line.
    void opensInTheWindow()
    {
        test::WindowFixture f;
        f.window->show();
        // Works on the fixture's store and window, so it is declared after the fixture and goes
        // away before it.
        FileOpener opener(*f.store, *f.window);
        const QString image = test::imageFixture(u"open-me.png"_s, QImage(64, 48, QImage::Format_RGB32));
        // The missing file comes first on purpose: it must not keep the picture behind it from
        // loading.
        opener.open({QUrl::fromLocalFile(folder.filePath(u"weg.mp4"_s)), QUrl::fromLocalFile(image)});
        // Loading finishes through the event loop, so the result is polled for.
        QTRY_VERIFY(f.store->media().has_value());
        QCOMPARE(f.store->media()->url, QUrl::fromLocalFile(image));

        opener.open({QUrl::fromLocalFile(folder.filePath(u"Urlaub"_s))});
        // A refusal is expected at once, without polling, and leaves the loaded picture in place.
        QCOMPARE(f.store->status(), u"„Urlaub“ ist ein Ordner. Bitte ein Video oder Bild nehmen."_s);
        QCOMPARE(f.store->statusKind(), PublishStore::StatusKind::error);
        QCOMPARE(f.store->media()->url, QUrl::fromLocalFile(image));

        // FileArguments lets a lone song through, so this wording comes from the later intake and
        // differs from the one for a song beside a picture.
        opener.open({QUrl::fromLocalFile(folder.filePath(u"song.mp3"_s))});
        QCOMPARE(f.store->status(), u"Dieses Format geht nicht. Bitte ein Video oder Bild nehmen."_s);
        QCOMPARE(f.store->media()->url, QUrl::fromLocalFile(image));

        // Several handed over at once become the post's media in their order, replacing the one before
        // (a post takes several; the starting customer's reel takes one).
        f.store->setPostType(PostType::post);
        const QString wide = test::imageFixture(u"wide.png"_s, QImage(80, 40, QImage::Format_RGB32));
        const QString tall = test::imageFixture(u"tall.png"_s, QImage(40, 80, QImage::Format_RGB32));
        // Handed over against the order of creation, so sorting by age would show. The list has to
        // hold these two alone, without the earlier picture.
        opener.open({QUrl::fromLocalFile(tall), QUrl::fromLocalFile(wide)});
        QTRY_COMPARE(f.store->mediaList().size(), 2);
        QCOMPARE(f.store->mediaList().at(0).url, QUrl::fromLocalFile(tall));
        QCOMPARE(f.store->mediaList().at(1).url, QUrl::fromLocalFile(wide));
        // With several media, media() stands for the first in the list.
        QCOMPARE(f.store->media()->url, QUrl::fromLocalFile(tall));
    }

    // A file arriving behind a sheet or during a run waits until the window is free, then opens;
    // the newest wins.
    void waitsForTheWindow_data()
    {
        QTest::addColumn<bool>("sheet");
        QTest::newRow("settings sheet open") << true;
        QTest::newRow("post being sent") << false;
    }

    void waitsForTheWindow()
    {
        QFETCH(bool, sheet);
        test::WindowFixture f;
        f.window->show();
        FileOpener opener(*f.store, *f.window);
        if (sheet) {
            f.store->setShowSettings(true);
            // The sheet has to be up before the files arrive, or they would meet a free window.
            QTRY_VERIFY(f.window->sheets()->isShowingSheet());
        } else {
            f.store->setBusy(true);
        }
        const QString first = test::imageFixture(u"first.png"_s, QImage(40, 40, QImage::Format_RGB32));
        const QString second = test::imageFixture(u"second.png"_s, QImage(30, 50, QImage::Format_RGB32));
        // Goes through activate, whereas the slot above calls open directly. Two calls in a row
        // show that the later one replaces the waiting file instead of queueing behind it.
        opener.activate({QUrl::fromLocalFile(first)}, QString());
        opener.activate({QUrl::fromLocalFile(second)}, QString());
        // That nothing happens cannot be polled for, as the check would pass immediately. Running
        // the event loop for a while gives a load that comes too early the chance to show.
        QTest::qWait(100);
        QVERIFY(!f.store->media().has_value());
        // The arrival must neither close the open sheet nor bring one up during the run.
        QCOMPARE(f.window->sheets()->isShowingSheet(), sheet);

        if (sheet)
            f.store->setShowSettings(false);
        else
            f.store->setBusy(false);
        // The opener is not called again: freeing the window alone has to set off the waiting
        // file.
        QTRY_VERIFY(f.store->media().has_value());
        QCOMPARE(f.store->media()->url, QUrl::fromLocalFile(second));
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    Theme::apply(app);
    TestFileOpening test;
    // qExec returns the number of failed tests, so the process ends with 0 only when none failed.
    return QTest::qExec(&test, argc, argv);
}
#include "tst_fileopening.moc"
