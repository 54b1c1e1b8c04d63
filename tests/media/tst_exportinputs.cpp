// The digest of an export's inputs: equal for equal inputs, different for every input that changes the
// exported file (the source touched on disk too), and blind to what does not (the volumes when the
// video keeps its own sound, the sound settings of a picture).
#include "Fixtures.h"
#include "TestEnvironment.h"

#include "media/ExportInputs.h"

#include <QFile>
#include <QGuiApplication>
#include <QTest>

#include <functional>

using namespace lumen;
using namespace Qt::StringLiterals;

using Change = std::function<void(ExportInputs &)>;
Q_DECLARE_METATYPE(Change)

namespace {

ExportInputs video()
{
    ExportInputs in;
    in.kind = MediaItem::Kind::video;
    in.source = {u"/videos/fest.mp4"_s, 5'000'000, QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC)};
    in.ratio = Ratio::portrait;
    in.focus = {0.3, 0.5};
    in.path.keys = {{0, {0.2, 0.5}, false}, {2, {0.8, 0.5}, false}};
    in.music = MusicMode::own;
    in.musicFile = ExportInputs::OnDisk{u"/music/loop.mp3"_s, 90'000, QDateTime::fromMSecsSinceEpoch(1'600'000'000'000, Qt::UTC)};
    return in;
}

} // namespace

class TestExportInputs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyInputThatShapesTheFileCounts_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("differs");
        QTest::newRow("source size") << Change([](ExportInputs &i) { i.source.size += 1; }) << true;
        QTest::newRow("source touched") << Change([](ExportInputs &i) { i.source.modified = i.source.modified.addMSecs(1); }) << true;
        QTest::newRow("source path") << Change([](ExportInputs &i) { i.source.path += u"x"_s; }) << true;
        QTest::newRow("format") << Change([](ExportInputs &i) { i.ratio = Ratio::square; }) << true;
        QTest::newRow("focus by a hair") << Change([](ExportInputs &i) { i.focus.rx() += 1e-12; }) << true;
        QTest::newRow("path") << Change([](ExportInputs &i) { i.path.keys[1].focus.rx() = 0.7; }) << true;
        QTest::newRow("path cut") << Change([](ExportInputs &i) { i.path.keys[1].cut = true; }) << true;
        QTest::newRow("no path") << Change([](ExportInputs &i) { i.path = {}; }) << true;
        QTest::newRow("trim") << Change([](ExportInputs &i) { i.trim = TrimRange{1, 5}; }) << true;
        QTest::newRow("music mode") << Change([](ExportInputs &i) { i.music = MusicMode::none; }) << true;
        QTest::newRow("music file") << Change([](ExportInputs &i) { i.musicFile->size = 1; }) << true;
        QTest::newRow("music volume") << Change([](ExportInputs &i) { i.musicVolume = 0.5; }) << true;
        QTest::newRow("original volume") << Change([](ExportInputs &i) { i.originalVolume = 0.5; }) << true;
        QTest::newRow("nothing") << Change([](ExportInputs &) {}) << false;
    }

    void everyInputThatShapesTheFileCounts()
    {
        QFETCH(Change, change);
        QFETCH(bool, differs);
        ExportInputs changed = video();
        change(changed);
        QCOMPARE(changed.digest() != video().digest(), differs);
        QCOMPARE(video().digest().size(), 32);
    }

    // What the exporter does not read does not count: the volumes while the video keeps its own sound,
    // and for a picture every sound and video setting.
    void whatTheExportIgnoresDoesNotCount()
    {
        ExportInputs original = video();
        original.music = MusicMode::original;
        ExportInputs louder = original;
        louder.musicVolume = 1;
        louder.musicFile.reset();
        QCOMPARE(louder.digest(), original.digest());

        ExportInputs picture = video();
        picture.kind = MediaItem::Kind::image;
        ExportInputs other = picture;
        other.music = MusicMode::none;
        other.trim = TrimRange{0, 1};
        other.path.keys = {{0, {0.1, 0.1}, false}};
        QCOMPARE(other.digest(), picture.digest());
        QVERIFY(picture.digest() != video().digest());
    }

    // A real file as it is on disk: rewriting it with other bytes of the same length changes the digest.
    void theSourceOnDisk()
    {
        const QString path = test::fileFixture(u"digest-source.bin"_s, QByteArray(1000, 'a'));
        ExportInputs in = video();
        in.source = ExportInputs::look(path);
        QCOMPARE(in.source.size, 1000);
        const QByteArray before = in.digest();
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(1000, 'b'));
        file.flush();
        QVERIFY(file.setFileTime(in.source.modified.addSecs(5), QFileDevice::FileModificationTime));
        file.close();
        in.source = ExportInputs::look(path);
        QVERIFY(in.digest() != before);
        QFile::remove(path);
        in.source = ExportInputs::look(path);
        QCOMPARE(in.source.size, -1);
    }

    // Another file put in its place with the same size and the same time of change (copied with its
    // times kept, or its time set back) is another source all the same; the music file likewise.
    void aReplacedFileWithTheSameSizeAndTime_data()
    {
        QTest::addColumn<bool>("music");
        QTest::newRow("source") << false;
        QTest::newRow("music file") << true;
    }

    void aReplacedFileWithTheSameSizeAndTime()
    {
        QFETCH(bool, music);
        const QString path = test::fileFixture(u"digest-replaced.bin"_s, QByteArray(1000, 'a'));
        const QString other = test::fileFixture(u"digest-other.bin"_s, QByteArray(1000, 'b'));
        ExportInputs in = video();
        in.music = MusicMode::own;
        const auto place = [&] {
            if (music)
                in.musicFile = ExportInputs::look(path);
            else
                in.source = ExportInputs::look(path);
        };
        place();
        const QByteArray before = in.digest();
        const QDateTime modified = QFileInfo(path).lastModified();
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::rename(other, path));
        {
            QFile replaced(path);
            QVERIFY(replaced.open(QIODevice::ReadWrite));
            QVERIFY(replaced.setFileTime(modified, QFileDevice::FileModificationTime));
        }
        QCOMPARE(QFileInfo(path).size(), 1000);
        QCOMPARE(QFileInfo(path).lastModified(), modified);
        place();
        QVERIFY(in.digest() != before);
        QFile::remove(path);
    }
};

LUMEN_TEST_MAIN(TestExportInputs)

#include "tst_exportinputs.moc"
