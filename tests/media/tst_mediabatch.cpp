// The export of a post's several media: the files come back in the order given, each with the bytes
// of its export alone; pictures run side by side no more than the machine has cores and never beside a
// video; a damaged medium is named and a stopped batch leaves nothing behind, but a prepared file is
// never touched.
//
// A plan spells a batch one letter per medium: p a picture, v a video, r a picture prepared ahead of
// time, x a damaged picture.
#include "Fixtures.h"
#include "TestEnvironment.h"

#include "media/ExportInputs.h"
#include "media/MediaBatch.h"
#include "media/MediaProcessor.h"
#include "model/PublishError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <mutex>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

QByteArray bytesOf(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Everything in the folder, hidden work folders included.
QStringList everythingIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A few hundred pixels with a shape that differs from picture to picture; every other one upright.
QString picture(int n)
{
    const bool upright = n % 2;
    QImage image(upright ? 270 : 360, upright ? 360 : 270, QImage::Format_RGB32);
    QLinearGradient gradient(0, 0, image.width(), image.height());
    gradient.setColorAt(0, QColor::fromHsv((n * 67) % 360, 200, 230));
    gradient.setColorAt(1, QColor::fromHsv((n * 67 + 180) % 360, 160, 60));
    QPainter painter(&image);
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPoint(40 + 25 * n, 60 + 15 * n), 30, 30);
    painter.end();
    return test::imageFixture(u"batch-picture-%1.jpg"_s.arg(n), image);
}

QString clip()
{
    return test::ffmpegFixture(u"batch-clip.mp4"_s,
                               {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=size=320x240:rate=30"_s, u"-f"_s,
                                u"lavfi"_s, u"-i"_s, u"sine=frequency=440:sample_rate=48000"_s, u"-t"_s,
                                u"1"_s, u"-c:v"_s, u"libx264"_s, u"-preset"_s, u"ultrafast"_s, u"-pix_fmt"_s,
                                u"yuv420p"_s, u"-c:a"_s, u"aac"_s});
}

// A JPEG cut off inside its header: no decoder gets as far as a picture.
QString damaged()
{
    return test::fileFixture(u"batch-damaged.jpg"_s, bytesOf(picture(0)).left(100));
}

ExportInputs inputsOf(QChar letter, int n)
{
    ExportInputs in;
    const bool video = letter == u'v';
    in.kind = video ? MediaItem::Kind::video : MediaItem::Kind::image;
    in.source = ExportInputs::look(video ? clip() : letter == u'x' ? damaged() : picture(n));
    in.ratio = video ? Ratio::square : Ratio::feed;
    in.focus = {0.2 + 0.15 * (n % 5), 0.5};
    return in;
}

// The batch of a plan; prepared files are made into `prepared`.
QList<MediaBatchItem> batchOf(const QString &plan, const QString &prepared)
{
    QList<MediaBatchItem> items;
    for (int n = 0; n < plan.size(); ++n) {
        MediaBatchItem item{inputsOf(plan[n], n), std::nullopt};
        if (plan[n] == u'r') {
            const QString into = prepared + u'/' + QString::number(n);
            QDir().mkpath(into);
            item.ready = exportMedium(item.inputs, {}, into);
        }
        items << item;
    }
    return items;
}

// What the progress callback heard, and whether it was ever called twice at once.
struct Heard
{
    std::mutex mutex;
    std::atomic_int inside = 0;
    bool overlapped = false;
    int calls = 0;
    int callsAfterStop = 0;
    bool stopped = false;
    QList<double> overall;
    QMap<int, double> last;
    QSet<int> running; // pictures between their first and last report
    int mostRunning = 0;
    bool pictureBesideVideo = false;
};

MediaBatchProgress listener(Heard &heard, const QString &plan,
                            const std::function<bool(int, double, double)> &stop = {})
{
    return [&heard, plan, stop](int index, double fraction, double overall) {
        if (heard.inside.fetch_add(1) != 0)
            heard.overlapped = true;
        {
            const std::lock_guard lock(heard.mutex);
            ++heard.calls;
            if (heard.stopped)
                ++heard.callsAfterStop;
            heard.overall << overall;
            heard.last[index] = fraction;
            if (plan[index] == u'v') {
                if (!heard.running.isEmpty())
                    heard.pictureBesideVideo = true;
            } else if (fraction < 1) {
                heard.running.insert(index);
            } else {
                heard.running.remove(index);
            }
            heard.mostRunning = std::max(heard.mostRunning, int(heard.running.size()));
            if (stop && stop(index, fraction, overall))
                heard.stopped = true;
        }
        heard.inside.fetch_sub(1);
        if (heard.stopped)
            throw MediaProcessor::ExportCancelled();
    };
}

} // namespace

class TestMediaBatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(!clip().isEmpty());
        QVERIFY(!damaged().isEmpty());
    }

    void keepsTheOrderAndTheBytes_data()
    {
        QTest::addColumn<QString>("plan");
        QTest::newRow("five pictures") << u"ppppp"_s;
        QTest::newRow("a video among pictures") << u"ppvpp"_s;
        QTest::newRow("prepared ones handed back") << u"rprpv"_s;
        QTest::newRow("all prepared") << u"rr"_s;
        QTest::newRow("nothing") << QString();
    }

    void keepsTheOrderAndTheBytes()
    {
        QFETCH(QString, plan);
        QTemporaryDir folder;
        QTemporaryDir prepared;
        const QList<MediaBatchItem> items = batchOf(plan, prepared.path());
        QList<QByteArray> preparedBytes;
        for (const MediaBatchItem &item : items)
            preparedBytes << (item.ready ? bytesOf(*item.ready) : QByteArray());

        Heard heard;
        const QStringList paths = exportMediaBatch(items, listener(heard, plan), folder.path());

        QCOMPARE(paths.size(), plan.size());
        QStringList made;
        for (int n = 0; n < plan.size(); ++n) {
            if (items[n].ready) {
                QCOMPARE(paths[n], *items[n].ready);
                QCOMPARE(bytesOf(paths[n]), preparedBytes[n]);
                continue;
            }
            const QFileInfo file(paths[n]);
            QCOMPARE(file.absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
            const QRegularExpression name(
                u"^Lumen Publish \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d %1\\.%2$"_s.arg(n + 1).arg(
                    plan[n] == u'v' ? u"mp4"_s : u"jpg"_s));
            QVERIFY2(name.match(file.fileName()).hasMatch(), qPrintable(file.fileName()));
            // The export is deterministic: alone it writes the very same bytes.
            QTemporaryDir alone;
            QCOMPARE(bytesOf(paths[n]), bytesOf(exportMedium(items[n].inputs, {}, alone.path())));
            made << file.fileName();
        }
        // Nothing else stays behind, not even the work folders.
        made.sort();
        QCOMPARE(everythingIn(folder.path()), made);

        QVERIFY(!heard.overlapped);
        for (int n = 0; n < plan.size(); ++n)
            QCOMPARE(heard.last.value(n, -1), 1.0);
        QVERIFY(std::is_sorted(heard.overall.begin(), heard.overall.end()));
        if (!plan.isEmpty())
            QCOMPARE(heard.overall.last(), 1.0);
        QVERIFY(heard.mostRunning <= std::max(1, QThread::idealThreadCount()));
        QVERIFY(!heard.pictureBesideVideo);
    }

    void aDamagedMediumIsNamed_data()
    {
        QTest::addColumn<QString>("plan");
        QTest::addColumn<int>("index");
        QTest::newRow("first") << u"xpppp"_s << 0;
        QTest::newRow("after a prepared one") << u"rpxpp"_s << 2;
        QTest::newRow("last, after a video") << u"rpvpx"_s << 4;
    }

    void aDamagedMediumIsNamed()
    {
        QFETCH(QString, plan);
        QFETCH(int, index);
        QTemporaryDir folder;
        QTemporaryDir prepared;
        const QList<MediaBatchItem> items = batchOf(plan, prepared.path());

        try {
            (void)exportMediaBatch(items, {}, folder.path());
            QFAIL("the batch did not fail");
        } catch (const MediaBatchError &e) {
            QCOMPARE(e.index(), index);
            try {
                std::rethrow_exception(e.cause());
            } catch (const PublishError &cause) {
                QCOMPARE(cause.text(), u"Das Bild konnte nicht gelesen werden."_s);
                QCOMPARE(QByteArray(e.what()), cause.text().toUtf8());
            }
        }
        QCOMPARE(everythingIn(folder.path()), QStringList());
        for (const MediaBatchItem &item : items)
            QVERIFY(!item.ready || QFile::exists(*item.ready));
    }

    void stoppingLeavesNothing_data()
    {
        QTest::addColumn<QString>("plan");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("midway");   // stop while the medium is between its start and its end
        QTest::addColumn<bool>("atTheEnd"); // stop on the last report, when everything is done
        QTest::newRow("as a picture starts") << u"prppp"_s << 3 << false << false;
        QTest::newRow("during a video") << u"prvp"_s << 2 << true << false;
        QTest::newRow("when all is done") << u"rppv"_s << -1 << false << true;
    }

    void stoppingLeavesNothing()
    {
        QFETCH(QString, plan);
        QFETCH(int, index);
        QFETCH(bool, midway);
        QFETCH(bool, atTheEnd);
        QTemporaryDir folder;
        QTemporaryDir prepared;
        const QList<MediaBatchItem> items = batchOf(plan, prepared.path());

        Heard heard;
        const auto stop = [&](int at, double fraction, double overall) {
            if (atTheEnd)
                return overall == 1.0;
            return at == index && (midway ? fraction > 0 && fraction < 1 : fraction == 0);
        };
        QVERIFY_THROWS_EXCEPTION(MediaProcessor::ExportCancelled,
                                 (void)exportMediaBatch(items, listener(heard, plan, stop), folder.path()));
        QVERIFY(heard.stopped);
        QCOMPARE(heard.callsAfterStop, 0);
        QCOMPARE(everythingIn(folder.path()), QStringList());
        for (const MediaBatchItem &item : items)
            QVERIFY(!item.ready || QFile::exists(*item.ready));
    }

    // A file already under the name the batch would give is never replaced.
    void aTakenNameGetsACounter()
    {
        QTemporaryDir folder;
        const QDateTime now = QDateTime::currentDateTime();
        QStringList taken;
        for (int s = 0; s < 4; ++s) {
            taken << folder.filePath(
                u"Lumen Publish %1 1.jpg"_s.arg(now.addSecs(s).toString(u"yyyy-MM-dd HH-mm-ss"_s)));
            QFile file(taken.last());
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("keep") == 4);
        }
        const QStringList paths = exportMediaBatch({{inputsOf(u'p', 1), std::nullopt}}, {}, folder.path());
        QCOMPARE(paths.size(), 1);
        QVERIFY2(paths[0].endsWith(u" 1 (2).jpg"_s), qPrintable(paths[0]));
        QCOMPARE(QImage(paths[0]).size(), QSize(1080, 1350));
        for (const QString &file : std::as_const(taken))
            QCOMPARE(bytesOf(file), QByteArray("keep"));
    }
};

LUMEN_TEST_MAIN(TestMediaBatch)
#include "tst_mediabatch.moc"
