#include "FakePostingService.h"
#include "history/HistoryStore.h"
#include "Fixtures.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace lumen;
using namespace Qt::StringLiterals;
using Fake = test::FakePostingService;

class TestLumenTool : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    struct Outcome
    {
        int exitCode = -1;
        QJsonObject json;
        QString error;
        QByteArray output;
    };

    // Runs the tool while this process keeps serving the fake.
    Outcome run(const QStringList &arguments, const QByteArray &key = "KEY",
                const QList<std::pair<QString, QString>> &moreEnvironment = {})
    {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"LUMEN_API_KEY"_s, QString::fromUtf8(key));
        for (const auto &[name, value] : moreEnvironment)
            env.insert(name, value);
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(LUMEN_TOOL_PATH), arguments);
        if (!tool.waitForStarted())
            return {};
        QEventLoop loop;
        connect(&tool, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        if (tool.state() != QProcess::NotRunning)
            loop.exec();
        const QByteArray output = tool.readAllStandardOutput();
        return {tool.exitCode(), QJsonDocument::fromJson(output).object(),
                QString::fromUtf8(tool.readAllStandardError()).trimmed(), output};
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
};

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

LUMEN_TEST_MAIN(TestLumenTool)
#include "tst_lumentool.moc"
