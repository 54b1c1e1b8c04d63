#include "FakePostingService.h"
#include "history/HistoryStore.h"
#include "Fixtures.h"
#include "TestEnvironment.h"
#include "ToolRun.h"
#include "model/ProfileFile.h"
#include "model/UserDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;
using Fake = test::FakePostingService;
using test::colourPicture;
using test::mediaMember;

class TestLumenTool : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    using Outcome = test::ToolRun;

    Outcome run(const QStringList &arguments, const QByteArray &key = "KEY",
                const QList<std::pair<QString, QString>> &moreEnvironment = {})
    {
        return Outcome::of(QStringLiteral(LUMEN_TOOL_PATH), arguments, key, moreEnvironment);
    }

private Q_SLOTS:
    void accounts();
    void post();
    void postIdempotencyKeyAndXApp();
    void upload();
    void failures();
    void inspectAndExportImage();
    void exportVideo();
    void parseTemplate();
    void history();
    void check();
    void checkRefuses_data();
    void checkRefuses();
    void focus();
    void postMedia();
    void postCustomer_data();
    void postCustomer();
    void postRefuses_data();
    void postRefuses();
    void postFails();
    void checkMedia_data();
    void checkMedia();
};

namespace {

QString oneSecondClip()
{
    return test::ffmpegFixture(u"tool-check-clip.mp4"_s,
                               {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=size=160x120:rate=25"_s, u"-t"_s, u"1"_s,
                                u"-c:v"_s, u"libx264"_s, u"-preset"_s, u"ultrafast"_s, u"-pix_fmt"_s, u"yuv420p"_s});
}

} // namespace

// The history's entries as JSON lines, newest first, read while the window's store holds the file.
void TestLumenTool::history()
{
    HistoryStore window(HistoryStore::defaultPath());
    QVERIFY(window.isOpen());
    const auto add = [&](const QString &customer, const QString &caption, int minutesAgo) {
        HistoryEntry e;
        e.created = QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo);
        e.customerName = customer;
        e.caption = caption;
        e.channels = {Channel::instagram};
        e.state = HistoryEntry::State::done;
        e.outcomes = {{u"instagram"_s, true, u"https://ig/1"_s, u"ig-1"_s, {}}};
        QVERIFY(window.record(e));
    };
    add(u"Café Nord"_s, u"Herbstmarkt"_s, 30);
    add(u"Bäckerei Süd"_s, u"Brezeln"_s, 20);
    add(u"Café Nord"_s, u"Sommerfest"_s, 10);

    const Outcome cafe = run({u"history"_s, u"--customer"_s, u"Café Nord"_s, u"--limit"_s, u"5"_s});
    QCOMPARE(cafe.exitCode, 0);
    const QList<QByteArray> lines = cafe.output.trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    const QJsonObject newest = QJsonDocument::fromJson(lines.at(0)).object();
    QCOMPARE(newest[u"caption"_s].toString(), u"Sommerfest"_s);
    QCOMPARE(newest[u"customer"_s].toString(), u"Café Nord"_s);
    QCOMPARE(newest[u"channels"_s].toArray(), QJsonArray{u"instagram"_s});
    QCOMPARE(newest[u"outcomes"_s].toArray().first().toObject()[u"link"_s].toString(), u"https://ig/1"_s);
    QCOMPARE(QJsonDocument::fromJson(lines.at(1)).object()[u"caption"_s].toString(), u"Herbstmarkt"_s);

    const Outcome one = run({u"history"_s, u"--limit"_s, u"1"_s});
    QCOMPARE(one.exitCode, 0);
    QCOMPARE(one.output.trimmed().split('\n').size(), 1);

    const Outcome wrong = run({u"history"_s, u"--limit"_s, u"viele"_s});
    QCOMPARE(wrong.exitCode, 1);
    QCOMPARE(wrong.error, u"--limit braucht eine Zahl ab 0."_s);
}

// The pre-flight of a job file: per channel what blocks and what is only a hint, with the measured
// value and the limit; exit 3 when something blocks, 0 when nothing does.
void TestLumenTool::check()
{
    const QString clip = test::ffmpegFixture(
        u"tool-check-clip.mp4"_s,
        {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=size=160x120:rate=25"_s, u"-t"_s, u"1"_s, u"-c:v"_s,
         u"libx264"_s, u"-preset"_s, u"ultrafast"_s, u"-pix_fmt"_s, u"yuv420p"_s});
    QVERIFY(!clip.isEmpty());
    const auto job = [this](const QString &name, const QByteArray &json) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(json);
        return file.fileName();
    };
    const QString reel = job(u"check-reel.json"_s,
                             "{\"caption\": \"Hallo\", \"channels\": [\"instagram\", \"x\", \"whatsapp\"], "
                             "\"postType\": \"reel\", \"ratio\": \"9:16\"}");
    Outcome out = run({u"check"_s, reel, u"--file"_s, clip});
    QCOMPARE(out.exitCode, 3);
    QCOMPARE(out.json[u"blocks"_s].toBool(), true);
    const QJsonArray channels = out.json[u"channels"_s].toArray();
    QCOMPARE(channels.size(), 3);
    QCOMPARE(channels[0][u"channel"_s].toString(), u"instagram"_s);
    const QJsonObject tooShort = channels[0][u"findings"_s].toArray().first().toObject();
    QCOMPARE(tooShort[u"level"_s].toString(), u"block"_s);
    QCOMPARE(tooShort[u"what"_s].toString(), u"videoSeconds"_s);
    QCOMPARE(tooShort[u"value"_s].toDouble(), 1.0);
    QCOMPARE(tooShort[u"limit"_s].toDouble(), 3.0);
    QCOMPARE(tooShort[u"text"_s].toString(), u"Video ist für Instagram-Reel zu kurz (mindestens 3 s)."_s);
    QVERIFY(tooShort[u"source"_s].toString().startsWith(u"https://"_s));
    // X takes a second; its 1080 × 1920 is only a hint.
    const QJsonArray forX = channels[1][u"findings"_s].toArray();
    QCOMPARE(forX.size(), 1);
    QCOMPARE(forX.first()[u"level"_s].toString(), u"hint"_s);
    QCOMPARE(forX.first()[u"what"_s].toString(), u"videoPixels"_s);
    QCOMPARE(channels[2][u"channel"_s].toString(), u"whatsapp"_s);

    // The job's range counts: 0.4 s is too short for X as well.
    const QString trimmed = job(u"check-trim.json"_s,
                                "{\"caption\": \"Hallo\", \"channels\": [\"x\"], \"postType\": \"post\", "
                                "\"ratio\": \"4:5\", \"trim\": [0.2, 0.6]}");
    out = run({u"check"_s, trimmed, u"--file"_s, clip});
    QCOMPARE(out.exitCode, 3);
    QCOMPARE(out.json[u"channels"_s].toArray().first()[u"findings"_s].toArray().first()[u"text"_s].toString(),
             u"Video ist für X zu kurz (mindestens 0,5 s)."_s);

    // Text alone, counted X's way: 141 emoji weigh 282.
    QByteArray emoji;
    for (int i = 0; i < 141; ++i)
        emoji += "\xF0\x9F\x98\x80";
    const QString text = job(u"check-text.json"_s, "{\"caption\": \"" + emoji +
                                                       "\", \"channels\": [\"x\", \"instagram\"], "
                                                       "\"postType\": \"post\", \"ratio\": \"4:5\"}");
    out = run({u"check"_s, text});
    QCOMPARE(out.exitCode, 3);
    QCOMPARE(out.json[u"channels"_s].toArray()[0][u"findings"_s].toArray().first()[u"value"_s].toDouble(), 282.0);
    QVERIFY(out.json[u"channels"_s].toArray()[1][u"findings"_s].toArray().isEmpty()); // 141 for Instagram
    const QString fine = job(u"check-fine.json"_s, "{\"caption\": \"Hallo\", \"channels\": [\"x\"], "
                                                   "\"postType\": \"post\", \"ratio\": \"4:5\"}");
    out = run({u"check"_s, fine});
    QCOMPARE(out.exitCode, 0);
    QCOMPARE(out.json[u"blocks"_s].toBool(), false);

    out = run({u"check"_s, job(u"check-broken.json"_s, "{\"channels\": 5}")});
    QCOMPARE(out.exitCode, 1);
    QVERIFY(!out.error.isEmpty());
}

// A job check cannot pass what it did not check: no channel, a channel that does not take the post
// type or a range that is not two numbers is a wrong call; a range after the video's end is refused.
void TestLumenTool::checkRefuses_data()
{
    QTest::addColumn<QByteArray>("members");
    QTest::addColumn<QString>("error");
    QTest::newRow("no channel") << QByteArray(R"("channels": [], "postType": "post")")
                                << u"Der Auftrag nennt keinen Kanal."_s;
    QTest::newRow("channel without the post type")
        << QByteArray(R"("channels": ["instagram", "linkedin"], "postType": "story")")
        << u"LinkedIn kann keine Storys."_s;
    const QString notARange = u"Im Auftrag bitte „trim“ als [START, END] in Sekunden angeben."_s;
    QTest::newRow("range as an object")
        << QByteArray(R"("channels": ["x"], "postType": "post", "trim": {"start": 0.2, "end": 0.6})") << notARange;
    QTest::newRow("range of one number") << QByteArray(R"("channels": ["x"], "postType": "post", "trim": [0.2])")
                                         << notARange;
    QTest::newRow("range of words")
        << QByteArray(R"("channels": ["x"], "postType": "post", "trim": ["0.2", "0.6"])") << notARange;
    QTest::newRow("range after the end") << QByteArray(R"("channels": ["x"], "postType": "post", "trim": [4, 8])")
                                         << u"Der Bereich liegt ganz hinter dem Ende des Videos (1 s)."_s;
    // A medium the job cannot describe is named by its place and member.
    QTest::newRow("medium without a file")
        << QByteArray(R"("channels": ["x"], "postType": "post", "media": [{"focus": [0.5, 0.5]}])")
        << u"Im Auftrag bitte bei Medium 1 „file“ mit dem Pfad der Datei angeben."_s;
    QTest::newRow("focus outside the picture")
        << QByteArray(R"("channels": ["x"], "postType": "post", "media": [{"file": "a.png"}, {"file": "b.png", "focus": [1.5, 0.5]}])")
        << u"Im Auftrag bitte bei Medium 2 „focus“ als [X, Y] zwischen 0 und 1 angeben."_s;
    QTest::newRow("medium's range backwards")
        << QByteArray(R"("channels": ["x"], "postType": "post", "media": [{"file": "a.mp4", "trim": [3, 1]}])")
        << u"Im Auftrag bitte bei Medium 1 „trim“ als [START, END] in Sekunden angeben."_s;
    QTest::newRow("files beside uploaded addresses")
        << QByteArray(R"("channels": ["x"], "postType": "post", "mediaURL": "https://cdn/a.jpg", "media": [])")
        << u"Im Auftrag bitte entweder „media“ (Dateien) oder „mediaURL“ (schon hochgeladen) angeben, nicht beides."_s;
}

void TestLumenTool::checkRefuses()
{
    QFETCH(QByteArray, members);
    QFETCH(QString, error);
    const QString clip = test::ffmpegFixture(
        u"tool-check-clip.mp4"_s,
        {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=size=160x120:rate=25"_s, u"-t"_s, u"1"_s, u"-c:v"_s,
         u"libx264"_s, u"-preset"_s, u"ultrafast"_s, u"-pix_fmt"_s, u"yuv420p"_s});
    QVERIFY(!clip.isEmpty());
    QFile file(dir.filePath(u"check-refused.json"_s));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(R"({"caption": "Hallo", "ratio": "9:16", )" + members + "}");
    file.close();
    const Outcome out = run({u"check"_s, file.fileName(), u"--file"_s, clip});
    QCOMPARE(out.exitCode, 1);
    QCOMPARE(out.error, error);
    QVERIFY(out.output.isEmpty());
}

// The focus that keeps the subject in the crop window: the real face photo on the right of a wide
// flat picture, and a flat picture with nothing in it.
void TestLumenTool::focus()
{
    const QString faceFile = test::realFile(u"images/face_astronaut_nasa_512x512.png"_s);
    if (faceFile.isEmpty())
        QSKIP("the real media files (../shared/testdata) are not on this machine");
    QImage wide(1920, 1080, QImage::Format_RGB32);
    wide.fill(QColor(70, 90, 110));
    QPainter(&wide).drawImage(QRect(1450, 300, 420, 420), QImage(faceFile));
    Outcome out = run({u"focus"_s, test::imageFixture(u"tool-face-right.png"_s, wide), u"--ratio"_s, u"9:16"_s});
    QCOMPARE(out.exitCode, 0);
    QCOMPARE(out.json[u"found"_s].toString(), u"face"_s);
    QVERIFY(out.json[u"focus"_s][u"x"_s].toDouble() > 0.9);
    QCOMPARE(out.json[u"sentence"_s].toString(), u"Motiv gefunden: Gesicht."_s);

    wide.fill(Qt::white);
    out = run({u"focus"_s, test::imageFixture(u"tool-white.png"_s, wide), u"--ratio"_s, u"1:1"_s});
    QCOMPARE(out.exitCode, 0);
    QCOMPARE(out.json[u"found"_s].toString(), u"none"_s);
    QCOMPARE(out.json[u"focus"_s][u"x"_s].toDouble(), 0.5);

    out = run({u"focus"_s, test::imageFixture(u"tool-white.png"_s, wide)});
    QCOMPARE(out.exitCode, 1); // no format

    // --follow: the path of a video whose face jumps from the left to the right half way, as a list of
    // times and points that ends on the right; a portrait video in 9:16 has none, and says why.
    const QString background = test::realFile(u"images/orientation/Landscape_1.jpg"_s);
    const QString video = test::ffmpegFixture(
        u"tool-face-crosses.mp4"_s,
        {u"-loop"_s, u"1"_s, u"-i"_s, background, u"-loop"_s, u"1"_s, u"-i"_s, faceFile, u"-filter_complex"_s,
         u"[0]scale=640:360,setsar=1[bg];[1]scale=120:120[f];[bg][f]overlay=x='if(lt(t,2),20,500)':y=100,format=yuv420p"_s,
         u"-t"_s, u"6"_s, u"-r"_s, u"25"_s, u"-g"_s, u"12"_s, u"-c:v"_s, u"libx264"_s, u"-preset"_s, u"ultrafast"_s});
    out = run({u"focus"_s, video, u"--ratio"_s, u"9:16"_s, u"--follow"_s});
    QCOMPARE(out.exitCode, 0);
    const QJsonArray path = out.json[u"path"_s].toArray();
    QVERIFY(path.size() >= 2);
    QCOMPARE(path.first()[u"t"_s].toDouble(), 0.0);
    QVERIFY(path.first()[u"x"_s].toDouble() < 0.1);
    QVERIFY(path.last()[u"x"_s].toDouble() > 0.9);
    QCOMPARE(path.last()[u"y"_s].toDouble(), 0.5);
    const QString portrait = test::ffmpegFixture(
        u"tool-portrait.mp4"_s, {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=size=360x640:rate=25:duration=2"_s,
                                 u"-c:v"_s, u"libx264"_s, u"-preset"_s, u"ultrafast"_s});
    out = run({u"focus"_s, portrait, u"--ratio"_s, u"9:16"_s, u"--follow"_s});
    QCOMPARE(out.exitCode, 0);
    QVERIFY(out.json[u"path"_s].toArray().isEmpty());
    QCOMPARE(out.json[u"sentence"_s].toString(), u"Nichts zu folgen: Das Video hat schon dieses Format."_s);
    out = run({u"focus"_s, test::imageFixture(u"tool-white.png"_s, wide), u"--ratio"_s, u"9:16"_s, u"--follow"_s});
    QCOMPARE(out.exitCode, 1); // a picture has no path
}

void TestLumenTool::accounts()
{
    Fake service;
    service.enqueue(Fake::Reply::json(200, R"({"activeSocialAccounts": ["instagram", "twitter"]})"));
    const Outcome out =
        run({u"accounts"_s, u"--api-root"_s, service.apiRoot().toString(), u"--profile-key"_s, u"PK"_s});
    QCOMPARE(out.exitCode, 0);
    QCOMPARE(out.json, (QJsonObject{{u"accounts"_s, QJsonArray{u"instagram"_s, u"twitter"_s}}}));
    QCOMPARE(service.requests.first().header("Profile-Key"), QByteArray("PK"));
    QCOMPARE(service.requests.first().header("Authorization"), QByteArray("Bearer KEY"));
}

void TestLumenTool::post()
{
    Fake service;
    service.enqueue(Fake::Reply::json(
        200, R"({"status": "success", "postIds": [{"platform": "twitter", "postUrl": "https://x/1"}]})"));
    QFile job(dir.filePath(u"job.json"_s));
    QVERIFY(job.open(QIODevice::WriteOnly));
    job.write(R"({"caption": "Hallo", "channels": ["instagram", "x", "whatsapp"], "postType": "reel",
        "ratio": "9:16", "mediaURL": "https://cdn/v.mp4", "isVideo": true, "location": "Wien",
        "youtubeTitle": "T", "schedule": "2025-03-14T08:05:00Z", "profileKey": ""})");
    job.close();
    const Outcome out = run({u"post"_s, job.fileName(), u"--api-root"_s, service.apiRoot().toString()});
    QCOMPARE(out.exitCode, 0);
    QCOMPARE(out.json[u"results"_s].toArray(),
             (QJsonArray{
                 QJsonObject{{u"channel"_s, u"Instagram"_s}, {u"ok"_s, true}, {u"detail"_s, u"Eingeplant"_s}},
                 QJsonObject{{u"channel"_s, u"X"_s}, {u"ok"_s, true}, {u"detail"_s, u"https://x/1"_s}}}));
    QCOMPARE(service.requests.first().json()[u"scheduleDate"_s].toString(), u"2025-03-14T08:05:00Z"_s);
}

void TestLumenTool::postIdempotencyKeyAndXApp()
{
    Fake service;
    for (int i = 0; i < 3; ++i)
        service.enqueue(Fake::Reply::json(200, R"({"status": "success"})"));
    const auto writeJob = [this](const QString &name, const QByteArray &extra) {
        QFile job(dir.filePath(name));
        job.open(QIODevice::WriteOnly);
        job.write(R"({"caption": "Hallo", "channels": ["x"], "postType": "post", "ratio": "1:1",
            "mediaURL": null, "isVideo": false, "location": "", "youtubeTitle": "T", "schedule": null,
            "profileKey": "")" +
                  extra + "}");
        return job.fileName();
    };
    const QString withKey = writeJob(u"with-key.json"_s, R"(, "idempotencyKey": "job-key-1")");
    const QString withoutKey = writeJob(u"without-key.json"_s, "");
    const QList<std::pair<QString, QString>> xApp{{u"LUMEN_X_API_KEY"_s, u"x-key"_s},
                                                  {u"LUMEN_X_API_SECRET"_s, u"x-secret"_s}};
    const QStringList root{u"--api-root"_s, service.apiRoot().toString()};
    QCOMPARE(run(QStringList{u"post"_s, withKey} + root, "KEY", xApp).exitCode, 0);
    QCOMPARE(run(QStringList{u"post"_s, withoutKey} + root, "KEY", xApp).exitCode, 0);
    QCOMPARE(run(QStringList{u"post"_s, withoutKey} + root).exitCode, 0);

    QCOMPARE(service.requests.size(), 3);
    QCOMPARE(service.requests[0].json()[u"idempotencyKey"_s].toString(), u"job-key-1"_s);
    const QString fresh1 = service.requests[1].json()[u"idempotencyKey"_s].toString();
    const QString fresh2 = service.requests[2].json()[u"idempotencyKey"_s].toString();
    QVERIFY(!fresh1.isEmpty());
    QVERIFY(fresh1 != fresh2); // one per call
    QCOMPARE(service.requests[0].header("X-Twitter-OAuth1-Api-Key"), QByteArray("x-key"));
    QCOMPARE(service.requests[0].header("X-Twitter-OAuth1-Api-Secret"), QByteArray("x-secret"));
    QVERIFY(!service.requests[2].has("X-Twitter-OAuth1-Api-Key")); // none in the environment
}

void TestLumenTool::upload()
{
    Fake service;
    service.enqueue(
        Fake::Reply::json(200, QJsonDocument(QJsonObject{{u"uploadUrl"_s, service.url(u"/put"_s).toString()},
                                                         {u"accessUrl"_s, u"https://cdn/a.jpg"_s}})
                                   .toJson()));
    service.enqueue(Fake::Reply::text(200, ""));
    QFile file(dir.filePath(u"a b.jpg"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("jpeg");
    file.close();
    const Outcome out = run({u"upload"_s, file.fileName(), u"--api-root"_s, service.apiRoot().toString()});
    QCOMPARE(out.exitCode, 0);
    QCOMPARE(out.json, (QJsonObject{{u"accessUrl"_s, u"https://cdn/a.jpg"_s}}));
    QCOMPARE(service.requests.last().body, QByteArray("jpeg"));
}

void TestLumenTool::failures()
{
    Fake service;
    service.enqueue(Fake::Reply::json(401, "{}"));
    Outcome out = run({u"accounts"_s, u"--api-root"_s, service.apiRoot().toString()}, "sk-very-secret");
    QCOMPARE(out.exitCode, 1);
    QCOMPARE(out.error, u"Der API-Schlüssel stimmt nicht. Bitte in den Einstellungen prüfen."_s);

    out = run({u"accounts"_s, u"--api-root"_s, u"http://127.0.0.1:1/api"_s});
    QCOMPARE(out.exitCode, 1);
    QVERIFY2(out.error.startsWith(u"Keine Verbindung: "_s), qPrintable(out.error));

    out = run({u"accounts"_s, u"--api-root"_s, u"http://example.com/api"_s});
    QCOMPARE(out.exitCode, 1);
    QCOMPARE(out.error, u"Ungültige Adresse."_s);

    out = run({u"frobnicate"_s});
    QCOMPARE(out.exitCode, 1);
    QVERIFY(!out.error.isEmpty());
}

void TestLumenTool::inspectAndExportImage()
{
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    const QString file = dir.filePath(u"bild.png"_s);
    QVERIFY(picture.save(file));

    Outcome out = run({u"inspect"_s, file, u"--preview"_s, dir.filePath(u"preview.png"_s)});
    QCOMPARE(out.exitCode, 0);
    QCOMPARE(out.json[u"kind"_s].toString(), u"image"_s);
    QCOMPARE(out.json[u"width"_s].toDouble(), 400.0);
    QCOMPARE(out.json[u"height"_s].toDouble(), 300.0);
    QCOMPARE(out.json[u"duration"_s].toDouble(), 0.0);
    QVERIFY(out.json[u"sizeText"_s].toString().startsWith(u"Bild · "_s));
    QCOMPARE(QImage(dir.filePath(u"preview.png"_s)).size(), QSize(400, 300));

    const QString outDir = dir.filePath(u"out"_s);
    QDir().mkpath(outDir);
    out = run(
        {u"export-image"_s, file, u"--ratio"_s, u"4:5"_s, u"--focus"_s, u"0,1"_s, u"--out-dir"_s, outDir});
    QCOMPARE(out.exitCode, 0);
    const QString written = out.json[u"path"_s].toString();
    QCOMPARE(QFileInfo(written).absolutePath(), outDir);
    QCOMPARE(QImage(written).size(), QSize(1080, 1350));

    out = run({u"export-image"_s, file, u"--ratio"_s, u"3:4"_s});
    QCOMPARE(out.exitCode, 1);
    out = run({u"inspect"_s, dir.filePath(u"job.json"_s)});
    QCOMPARE(out.exitCode, 1);
    QCOMPARE(out.error, u"Dieses Format geht nicht. Bitte ein Video oder Bild nehmen."_s);
}

void TestLumenTool::exportVideo()
{
    const QString source = test::ffmpegFixture(
        u"tool-clip.mp4"_s,
        {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=size=160x120:rate=25"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
         u"sine=frequency=440"_s, u"-t"_s, u"0.5"_s, u"-c:v"_s, u"libx264"_s, u"-preset"_s, u"ultrafast"_s,
         u"-pix_fmt"_s, u"yuv420p"_s, u"-c:a"_s, u"aac"_s});
    QVERIFY(!source.isEmpty());
    const QString outDir = dir.filePath(u"videos"_s);
    QDir().mkpath(outDir);
    Outcome out = run({u"export-video"_s, source, u"--ratio"_s, u"1:1"_s, u"--focus"_s, u"0.5,0.5"_s,
                       u"--music"_s, u"none"_s, u"--out-dir"_s, outDir});
    QCOMPARE(out.exitCode, 0);
    const QString written = out.json[u"path"_s].toString();
    QCOMPARE(QFileInfo(written).absolutePath(), outDir);
    QVERIFY(written.endsWith(u".mp4"_s));
    const QJsonArray streams = test::ffprobe(written)[u"streams"_s].toArray();
    QCOMPARE(streams.size(), 1); // no sound in mode none
    QCOMPARE(streams.first()[u"width"_s].toInt(), 1080);
    // Following the subject (the export's window checked picture by picture elsewhere).
    out = run({u"export-video"_s, source, u"--ratio"_s, u"1:1"_s, u"--follow"_s, u"--music"_s, u"none"_s,
               u"--out-dir"_s, outDir});
    QCOMPARE(out.exitCode, 0);
    QCOMPARE(test::ffprobe(out.json[u"path"_s].toString())[u"streams"_s][0][u"height"_s].toInt(), 1080);

    // A range of the source, as the job's "trim" names it: 0.1 s to 0.4 s of the half second.
    out = run({u"export-video"_s, source, u"--ratio"_s, u"1:1"_s, u"--music"_s, u"none"_s, u"--trim"_s, u"0.1,0.4"_s,
               u"--out-dir"_s, outDir});
    QCOMPARE(out.exitCode, 0);
    const double trimmed = test::ffprobe(out.json[u"path"_s].toString())[u"format"_s][u"duration"_s].toString().toDouble();
    QVERIFY2(trimmed > 0.25 && trimmed < 0.35, qPrintable(QString::number(trimmed)));
    for (const QString &wrong : {u"0.1"_s, u"0.1,bis"_s, u"0.1,0.2,0.3"_s}) {
        out = run({u"export-video"_s, source, u"--ratio"_s, u"1:1"_s, u"--trim"_s, wrong, u"--out-dir"_s, outDir});
        QCOMPARE(out.exitCode, 1);
        QCOMPARE(out.error, u"Bitte --trim als START,END in Sekunden angeben, zum Beispiel 2.5,10."_s);
    }
    out = run({u"export-video"_s, source, u"--ratio"_s, u"1:1"_s, u"--trim"_s, u"2,3"_s, u"--out-dir"_s, outDir});
    QCOMPARE(out.exitCode, 1);
    QCOMPARE(out.error, u"Der Bereich liegt ganz hinter dem Ende des Videos (0,5 s)."_s);

    out = run({u"export-video"_s, source, u"--ratio"_s, u"1:1"_s, u"--music"_s, u"loud"_s});
    QCOMPARE(out.exitCode, 1);
    out = run({u"export-video"_s, dir.filePath(u"missing.mp4"_s), u"--ratio"_s, u"1:1"_s});
    QCOMPARE(out.exitCode, 1);
    QVERIFY(!out.error.isEmpty()); // the engine's own text
}

void TestLumenTool::parseTemplate()
{
    QFile file(dir.filePath(u"vorlage.txt"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Kunde: Caf\xc3\xa9\nKan\xc3\xa4le: IG, X\nPasswort: geheim\n");
    file.close();
    const Outcome out = run({u"parse-template"_s, file.fileName()});
    QCOMPARE(out.exitCode, 0);
    QCOMPARE(out.json[u"skippedSecrets"_s].toBool(), true);
    const QJsonArray profiles = out.json[u"profiles"_s].toArray();
    QCOMPARE(profiles.size(), 1);
    const QJsonObject p = profiles.first().toObject();
    QCOMPARE(p[u"name"_s].toString(), u"Café"_s);
    QCOMPARE(p[u"channels"_s].toArray(), (QJsonArray{u"instagram"_s, u"x"_s}));
    QCOMPARE(p.keys().size(), 11); // exactly the members of the customer file
    QVERIFY(!QJsonDocument(out.json).toJson().contains("geheim"));
}

// A job with local media is posted as the window posts it: each picture exported and uploaded in the
// job's order, one posting request with their addresses in that order, and the run in the history
// with every medium as the job describes it. A relative path is the job file's folder's.
void TestLumenTool::postMedia()
{
    const QString red = colourPicture(u"tool-carousel-red.png"_s, Qt::red);
    const QString green = colourPicture(u"tool-carousel-green.png"_s, Qt::green);
    const QString blue = colourPicture(u"tool-carousel-blue.png"_s, Qt::blue);
    QVERIFY(!red.isEmpty() && !green.isEmpty() && !blue.isEmpty());
    Fake service;
    // Several uploads go side by side: each medium's upload is answered by its place in the post.
    service.routeUploads();
    service.enqueue(Fake::Reply::json(200, R"({"status": "success", "id": "svc-7", "postIds": [
        {"platform": "instagram", "status": "success", "id": "ig-7", "postUrl": "https://ig.example/p/7"}]})"));
    QFile job(dir.filePath(u"carousel.json"_s));
    QVERIFY(job.open(QIODevice::WriteOnly));
    job.write(mediaMember(R"({"caption": "Markttag 🍎", "channels": ["instagram"], "postType": "post",
        "ratio": "4:5", "location": "Graz", "media": [{"file": "%1", "focus": [0.2, 0.8]}, {"file": "%2"},
        {"file": "%3", "kind": "image"}]})",
                          {QDir(dir.path()).relativeFilePath(green), blue, red}));
    job.close();

    const Outcome out = run({u"post"_s, job.fileName(), u"--api-root"_s, service.apiRoot().toString()});
    QVERIFY2(out.exitCode == 0, qPrintable(out.error));
    QStringList sent;
    for (const Fake::Request &r : std::as_const(service.requests))
        sent.append(QString::fromLatin1(r.method) + u' ' + r.path);
    QCOMPARE(sent.size(), 7);
    QCOMPARE(sent.last(), u"POST /api/post"_s);
    QCOMPARE(sent.count(u"GET /api/media/uploadUrl"_s), 3);
    // The uploads are the exports of green, blue and red, in that order.
    const QList<QRgb> colours{qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 0, 0)};
    for (int i = 0; i < 3; ++i) {
        const auto put = std::find_if(service.requests.cbegin(), service.requests.cend(), [i](const Fake::Request &r) {
            return r.method == "PUT" && r.path == u"/bucket/%1"_s.arg(i + 1);
        });
        QVERIFY(put != service.requests.cend());
        const QImage exported = QImage::fromData(put->body);
        QCOMPARE(exported.size(), QSize(1080, 1350));
        const QColor middle = exported.pixelColor(540, 675);
        const QColor wanted(colours.at(i));
        QVERIFY2(std::abs(middle.red() - wanted.red()) < 40 && std::abs(middle.green() - wanted.green()) < 40 &&
                     std::abs(middle.blue() - wanted.blue()) < 40,
                 qPrintable(middle.name()));
    }
    const QJsonObject request = service.requests.last().json();
    QCOMPARE(request[u"mediaUrls"_s].toArray(),
             (QJsonArray{u"https://cdn.example/m1.jpg"_s, u"https://cdn.example/m2.jpg"_s,
                         u"https://cdn.example/m3.jpg"_s}));
    QCOMPARE(request[u"post"_s].toString(), u"Markttag 🍎"_s);
    QCOMPARE(service.requests.last().header("Authorization"), QByteArray("Bearer KEY"));

    QCOMPARE(out.json[u"results"_s].toArray(),
             (QJsonArray{QJsonObject{{u"channel"_s, u"Instagram"_s},
                                     {u"ok"_s, true},
                                     {u"detail"_s, u"https://ig.example/p/7"_s},
                                     {u"link"_s, u"https://ig.example/p/7"_s}}}));
    QCOMPARE(out.json[u"status"_s].toString(), u"Gepostet."_s);
    const QUuid id = QUuid::fromString(out.json[u"entry"_s].toString());
    QVERIFY(!id.isNull());

    const HistoryStore history(HistoryStore::defaultPath(), HistoryStore::Role::reader);
    const std::optional<HistoryEntry> entry = history.entry(id);
    QVERIFY(entry);
    QCOMPARE(entry->state, HistoryEntry::State::done);
    QCOMPARE(entry->caption, u"Markttag 🍎"_s);
    QCOMPARE(entry->location, u"Graz"_s);
    const QList<HistoryMedium> media = entry->recordedMedia();
    QCOMPARE(media.size(), 3);
    QCOMPARE(media[0].medium.url.toLocalFile(), green);
    QCOMPARE(media[0].medium.focus, QPointF(0.2, 0.8));
    QCOMPARE(media[1].medium.url.toLocalFile(), blue);
    QCOMPARE(media[2].medium.url.toLocalFile(), red);
    QCOMPARE(media[2].accessUrl, u"https://cdn.example/m3.jpg"_s);
    QCOMPARE(entry->outcomes.first().link, u"https://ig.example/p/7"_s);
}

// The customer a post belongs to: the window's current one, or the one --customer names; its profile
// key goes along unless --profile-key gives another. The history names the customer.
void TestLumenTool::postCustomer_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QByteArray>("profileKey");
    QTest::newRow("the current customer") << QStringList() << u"Hofladen Ost"_s << QByteArray("PK-OST");
    QTest::newRow("a named customer") << QStringList{u"--customer"_s, u"Weingut West"_s} << u"Weingut West"_s
                                      << QByteArray("PK-WEST");
    QTest::newRow("a key of its own") << QStringList{u"--customer"_s, u"Weingut West"_s, u"--profile-key"_s,
                                                     u"PK-EIGEN"_s}
                                      << u"Weingut West"_s << QByteArray("PK-EIGEN");
}

void TestLumenTool::postCustomer()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, customer);
    QFETCH(QByteArray, profileKey);
    Profile east;
    east.id = QUuid::createUuid();
    east.name = u"Hofladen Ost"_s;
    east.channels = {Channel::facebook};
    east.profileKey = u"PK-OST"_s;
    Profile west = east;
    west.id = QUuid::createUuid();
    west.name = u"Weingut West"_s;
    west.profileKey = u"PK-WEST"_s;
    QVERIFY(ProfileFile().write({east, west}));
    UserDefaults::setValue(u"currentProfile"_s, identifierText(east.id));

    Fake service;
    service.enqueue(Fake::Reply::json(200, R"({"status": "success", "postIds": [
        {"platform": "facebook", "status": "success", "id": "fb-1", "postUrl": "https://fb.example/1"}]})"));
    QFile job(dir.filePath(u"text-only.json"_s));
    QVERIFY(job.open(QIODevice::WriteOnly | QIODevice::Truncate));
    job.write(R"({"caption": "Heute frisch", "channels": ["facebook"], "postType": "post", "ratio": "1:1",
        "media": []})");
    job.close();
    const Outcome out =
        run(QStringList{u"post"_s, job.fileName(), u"--api-root"_s, service.apiRoot().toString()} + arguments);
    QVERIFY2(out.exitCode == 0, qPrintable(out.error));
    QCOMPARE(service.requests.size(), 1);
    QCOMPARE(service.requests.first().header("Profile-Key"), profileKey);
    const HistoryStore history(HistoryStore::defaultPath(), HistoryStore::Role::reader);
    const std::optional<HistoryEntry> entry = history.entry(QUuid::fromString(out.json[u"entry"_s].toString()));
    QVERIFY(entry);
    QCOMPARE(entry->customerName, customer);
    QVERIFY(entry->recordedMedia().isEmpty());
    // The run's customer is not the window's next one, and the customer file keeps its keys.
    QCOMPARE(UserDefaults::value(u"currentProfile"_s).toString(), identifierText(east.id));
    QCOMPARE(ProfileFile().read()->at(1).profileKey, u"PK-WEST"_s);
}

// What the window would not post, the tool does not either: nothing reaches the service, and one
// German sentence says why.
void TestLumenTool::postRefuses_data()
{
    QTest::addColumn<QByteArray>("members");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QString>("error");
    const QStringList pictures{colourPicture(u"tool-refused-1.png"_s, Qt::yellow),
                               colourPicture(u"tool-refused-2.png"_s, Qt::cyan)};
    const QByteArray onePicture = mediaMember(R"("media": [{"file": "%1"}])", pictures);
    QTest::newRow("unknown customer") << QByteArray(R"("channels": ["facebook"], "postType": "post", "media": [])")
                                      << QStringList{u"--customer"_s, u"Niemand"_s} << QByteArray("KEY")
                                      << u"Den Kunden „Niemand“ gibt es nicht."_s;
    QTest::newRow("no API key") << QByteArray(R"("channels": ["instagram"], "postType": "post", )") + onePicture
                                << QStringList() << QByteArray()
                                << u"Bitte den API-Schlüssel in LUMEN_API_KEY angeben."_s;
    QTest::newRow("X without its app's keys")
        << QByteArray(R"("channels": ["x"], "postType": "post", )") + onePicture << QStringList() << QByteArray("KEY")
        << u"X braucht die Schlüssel der eigenen X-App: bitte LUMEN_X_API_KEY und LUMEN_X_API_SECRET angeben."_s;
    QTest::newRow("more media than the networks take")
        << QByteArray(R"("channels": ["instagram"], "postType": "story", )") +
               mediaMember(R"("media": [{"file": "%1"}, {"file": "%2"}])", pictures)
        << QStringList() << QByteArray("KEY")
        << u"Die gewählten Kanäle nehmen hier nur ein Medium; 1 blieb draußen."_s;
    QTest::newRow("a reel without a video")
        << QByteArray(R"("channels": ["instagram"], "postType": "reel", )") + onePicture << QStringList()
        << QByteArray("KEY") << u"Reels und Shorts brauchen ein Video."_s;
    QTest::newRow("a time in the past")
        << QByteArray(R"("channels": ["facebook"], "postType": "post", "schedule": "2020-01-01T08:00:00Z", )") +
               onePicture
        << QStringList() << QByteArray("KEY") << u"Der geplante Zeitpunkt liegt in der Vergangenheit."_s;
    QTest::newRow("a missing file")
        << QByteArray(R"("channels": ["facebook"], "postType": "post", "media": [{"file": "fehlt.png"}])")
        << QStringList() << QByteArray("KEY") << u"Die Datei „fehlt.png“ fehlt."_s;
    QTest::newRow("a file of no known kind")
        << QByteArray(R"("channels": ["facebook"], "postType": "post", "media": [{"file": "notiz.txt"}])")
        << QStringList() << QByteArray("KEY")
        << u"Dieses Format geht nicht: „notiz.txt“. Bitte Videos oder Bilder nehmen."_s;
    QTest::newRow("its own key beside the media")
        << QByteArray(R"("channels": ["facebook"], "postType": "post", "idempotencyKey": "k-1", )") + onePicture
        << QStringList() << QByteArray("KEY")
        << u"Ein Auftrag mit „media“ wird unter dem Schlüssel seines Laufs gesendet; „idempotencyKey“ geht nur "
           u"ohne „media“."_s;
}

void TestLumenTool::postRefuses()
{
    QFETCH(QByteArray, members);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, key);
    QFETCH(QString, error);
    Fake service;
    QFile job(dir.filePath(u"refused.json"_s));
    QVERIFY(job.open(QIODevice::WriteOnly | QIODevice::Truncate));
    job.write(R"({"caption": "Hallo", "ratio": "9:16", )" + members + "}");
    job.close();
    const Outcome out =
        run(QStringList{u"post"_s, job.fileName(), u"--api-root"_s, service.apiRoot().toString()} + arguments, key);
    QCOMPARE(out.exitCode, 1);
    QCOMPARE(out.error, error);
    QVERIFY(out.output.isEmpty());
    QVERIFY(service.requests.isEmpty());
}

// A run that did not post everything ends with the store's sentence and exit 1; the results and the
// history entry still say what became of each channel.
void TestLumenTool::postFails()
{
    Fake service;
    service.enqueue(Fake::Reply::json(200, R"({"status": "error", "errors": [
        {"platform": "facebook", "status": "error", "message": "Der Beitrag ist doppelt."}]})"));
    QFile job(dir.filePath(u"refused-by-service.json"_s));
    QVERIFY(job.open(QIODevice::WriteOnly | QIODevice::Truncate));
    job.write(R"({"caption": "Noch einmal", "channels": ["facebook"], "postType": "post", "ratio": "1:1",
        "media": []})");
    job.close();
    const Outcome out = run({u"post"_s, job.fileName(), u"--api-root"_s, service.apiRoot().toString()});
    QCOMPARE(out.exitCode, 1);
    QCOMPARE(out.error, u"Nicht alles hat geklappt – Details im Fenster."_s);
    const QJsonArray results = out.json[u"results"_s].toArray();
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.first()[u"ok"_s].toBool(), false);
    QVERIFY2(results.first()[u"detail"_s].toString().contains(u"doppelt"_s), out.output.constData());
    const HistoryStore history(HistoryStore::defaultPath(), HistoryStore::Role::reader);
    const std::optional<HistoryEntry> entry = history.entry(QUuid::fromString(out.json[u"entry"_s].toString()));
    QVERIFY(entry);
    QCOMPARE(entry->outcomes.size(), 1);
    QCOMPARE(entry->outcomes.first().ok, false);
}

// A job's media measured without --file: each medium's own findings, and the rules on the media
// together on the post, as the window's notes show them.
void TestLumenTool::checkMedia_data()
{
    QTest::addColumn<QByteArray>("media");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("blocking"); // the post's finding on X that blocks; empty: none
    QTest::addColumn<QStringList>("own"); // what the first medium itself breaks on X, blocks first
    QStringList files;
    for (int n = 1; n <= 5; ++n)
        files.append(colourPicture(u"tool-check-%1.png"_s.arg(n), QColor::fromHsv(n * 60, 200, 200)));
    files.append(oneSecondClip());
    const char *five = R"([{"file": "%1"}, {"file": "%2"}, {"file": "%3"}, {"file": "%4"}, {"file": "%5"}])";
    const char *four = R"([{"file": "%1"}, {"file": "%2"}, {"file": "%3"}, {"file": "%4"}])";
    QTest::newRow("five pictures") << mediaMember(five, files) << 5 << 3
                                   << u"X nimmt höchstens 4 Bilder oder 1 Video."_s << QStringList{u"imagePixels"_s};
    QTest::newRow("four pictures") << mediaMember(four, files) << 4 << 0 << QString()
                                   << QStringList{u"imagePixels"_s};
    QTest::newRow("a video beside a picture") << mediaMember(R"([{"file": "%6"}, {"file": "%1"}])", files) << 2 << 3
                                              << u"X nimmt keine Videos neben Bildern."_s
                                              << QStringList{u"videoPixels"_s};
    QTest::newRow("a video cut too short") << mediaMember(R"([{"file": "%6", "trim": [0.2, 0.6]}])", files) << 1
                                           << 3 << u"Video ist für X zu kurz (mindestens 0,5 s)."_s
                                           << QStringList{u"videoSeconds"_s, u"videoPixels"_s};
}

void TestLumenTool::checkMedia()
{
    QFETCH(QByteArray, media);
    QFETCH(int, count);
    QFETCH(int, exitCode);
    QFETCH(QString, blocking);
    QFETCH(QStringList, own);
    QFile job(dir.filePath(u"check-media.json"_s));
    QVERIFY(job.open(QIODevice::WriteOnly | QIODevice::Truncate));
    job.write(R"({"caption": "Hallo", "channels": ["x"], "postType": "post", "ratio": "4:5", "media": )" + media +
              "}");
    job.close();
    const Outcome out = run({u"check"_s, job.fileName()});
    QCOMPARE(out.exitCode, exitCode);
    QCOMPARE(out.json[u"blocks"_s].toBool(), exitCode == 3);
    QStringList blocks;
    for (const QJsonValue &f : out.json[u"channels"_s][0][u"findings"_s].toArray()) {
        if (f[u"level"_s].toString() == u"block"_s)
            blocks.append(f[u"text"_s].toString());
    }
    QCOMPARE(blocks, blocking.isEmpty() ? QStringList() : QStringList{blocking});
    const QJsonArray measured = out.json[u"media"_s].toArray();
    QCOMPARE(measured.size(), count);
    QStringList found;
    for (const QJsonValue &f : measured.first()[u"findings"_s].toArray()) {
        QCOMPARE(f[u"channel"_s].toString(), u"x"_s);
        found.append(f[u"what"_s].toString());
    }
    QCOMPARE(found, own);
}

LUMEN_TEST_MAIN(TestLumenTool)
#include "tst_lumentool.moc"
