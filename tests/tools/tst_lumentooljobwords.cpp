// The words of a lumen-tool job beyond the caption: each network's own text, the first comment, the
// pictures' descriptions and the networks' options; read from the job file, posted as the window posts
// them and checked channel by channel with each network's own words.
#include "FakePostingService.h"
#include "JobFile.h"
#include "TestEnvironment.h"
#include "ToolRun.h"
#include "UsageError.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;
using Fake = test::FakePostingService;

class TestLumenToolJobWords : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    test::ToolRun run(const QStringList &arguments, const QList<std::pair<QString, QString>> &environment = {})
    {
        return test::ToolRun::of(QStringLiteral(LUMEN_TOOL_PATH), arguments, "KEY", environment);
    }

    // A job of the tool: the caption "Markttag", a post in 4:5, and `members`.
    QString job(const QByteArray &members)
    {
        return test::jobFile(dir.filePath(u"words.json"_s),
                             R"({"caption": "Markttag", "postType": "post", "ratio": "4:5", )" + members + "}");
    }

private Q_SLOTS:
    void readsWords_data();
    void readsWords();
    void refusesWords_data();
    void refusesWords();
    void toolRefuses();
    void postsEachNetworksWords_data();
    void postsEachNetworksWords();
    void checksEachNetworksWords_data();
    void checksEachNetworksWords();
};

namespace {

QStringList twoPictures()
{
    return {test::colourPicture(u"words-1.png"_s, Qt::red), test::colourPicture(u"words-2.png"_s, Qt::green)};
}

// 141 emoji: 141 characters for Instagram, 282 of X's 280.
QByteArray emoji141()
{
    QByteArray text;
    for (int i = 0; i < 141; ++i)
        text += "\xF0\x9F\x98\x80";
    return text;
}

} // namespace

// What a job says of its words becomes the post's, as the composer would hold them; a job that says
// nothing of them is the post of one text it always was.
void TestLumenToolJobWords::readsWords_data()
{
    QTest::addColumn<QByteArray>("members");
    QTest::addColumn<bool>("ownTexts");
    QTest::addColumn<QJsonObject>("texts");
    QTest::addColumn<QString>("firstComment");
    QTest::addColumn<QJsonObject>("options"); // PostOptions' form
    QTest::addColumn<QStringList>("altTexts"); // each medium's, in order
    const QStringList files = twoPictures();
    const QByteArray channels = R"("channels": ["instagram", "x", "linkedin", "youtube", "tiktok"], )";
    const QByteArray media = channels + test::mediaMember(R"("media": [{"file": "%1"}, {"file": "%2"}])", files);
    const QJsonObject defaults = PostOptions().toJson();

    QTest::newRow("none of them") << media << false << QJsonObject() << QString() << defaults
                                  << QStringList{QString(), QString()};
    QTest::newRow("own texts of two channels")
        << media + R"(, "texts": {"x": "Markttag 🍎", "linkedin": "Markttag auf dem Hauptplatz"})" << true
        << QJsonObject{{u"x"_s, u"Markttag 🍎"_s}, {u"linkedin"_s, u"Markttag auf dem Hauptplatz"_s}} << QString()
        << defaults << QStringList{QString(), QString()};
    // The switch is on, every channel follows the caption: as the composer with nothing adapted yet.
    QTest::newRow("no text of its own") << media + R"(, "texts": {})" << true << QJsonObject() << QString()
                                        << defaults << QStringList{QString(), QString()};
    QTest::newRow("first comment") << media + R"(, "firstComment": "Mehr unter example.com")" << false
                                   << QJsonObject() << u"Mehr unter example.com"_s << defaults
                                   << QStringList{QString(), QString()};
    QTest::newRow("no first comment") << media + R"(, "firstComment": null)" << false << QJsonObject() << QString()
                                      << defaults << QStringList{QString(), QString()};
    QTest::newRow("a description for each medium")
        << media + R"(, "altTexts": ["Ein roter Apfel", "Eine grüne Birne"])" << false << QJsonObject() << QString()
        << defaults << QStringList{u"Ein roter Apfel"_s, u"Eine grüne Birne"_s};
    QTest::newRow("fewer descriptions than media")
        << media + R"(, "altTexts": ["Ein roter Apfel"])" << false << QJsonObject() << QString() << defaults
        << QStringList{u"Ein roter Apfel"_s, QString()};
    QTest::newRow("a medium's own description")
        << channels + test::mediaMember(R"("media": [{"file": "%1", "altText": "Ein roter Apfel"}])", files) << false
        << QJsonObject() << QString() << defaults << QStringList{u"Ein roter Apfel"_s};
    PostOptions chosen;
    chosen.youtubeVisibility = PostOptions::YouTubeVisibility::unlisted;
    chosen.madeForKids = false;
    chosen.tiktokVisibility = PostOptions::TikTokVisibility::followers;
    chosen.tiktokCommentsOff = true;
    chosen.reelInFeed = false;
    QTest::newRow("every option")
        << media + R"(, "options": {"youtube": {"visibility": "unlisted", "madeForKids": false},
            "tiktok": {"visibility": "followers", "disableComments": true}, "instagram": {"shareReelsFeed": false}})"
        << false << QJsonObject() << QString() << chosen.toJson() << QStringList{QString(), QString()};
    PostOptions some;
    some.madeForKids = true;
    QTest::newRow("one option") << media + R"(, "options": {"youtube": {"madeForKids": true}})" << false
                                << QJsonObject() << QString() << some.toJson() << QStringList{QString(), QString()};
    // The first form: one uploaded medium (or the one check --file measures) takes one description.
    QTest::newRow("uploaded medium") << channels + R"("mediaURL": "https://cdn/a.jpg", "altTexts": ["Ein Apfel"])"
                                     << false << QJsonObject() << QString() << defaults << QStringList();
}

void TestLumenToolJobWords::readsWords()
{
    QFETCH(QByteArray, members);
    QFETCH(bool, ownTexts);
    QFETCH(QJsonObject, texts);
    QFETCH(QString, firstComment);
    QFETCH(QJsonObject, options);
    QFETCH(QStringList, altTexts);
    const tool::JobFile read = tool::JobFile::read(job(members));
    const Composition post = read.composition();
    QCOMPARE(post.ownTexts, ownTexts);
    QJsonObject own;
    for (auto it = post.texts.cbegin(); it != post.texts.cend(); ++it)
        own.insert(rawValue(it.key()), *it);
    QCOMPARE(own, texts);
    QCOMPARE(post.firstComment, firstComment);
    QCOMPARE(post.options.toJson(), options);
    QStringList described;
    for (const MediaItem &m : post.media)
        described.append(m.altText);
    QCOMPARE(described, altTexts);
    QCOMPARE(post.caption, u"Markttag"_s);
    for (Channel c : post.channels)
        QCOMPARE(post.textFor(c), texts.value(rawValue(c)).toString(u"Markttag"_s));
    if (!read.media)
        QCOMPARE(read.job.altTexts, QStringList{u"Ein Apfel"_s});
}

// A member the job cannot use is named, with what it may say instead; nothing of the job is read on.
void TestLumenToolJobWords::refusesWords_data()
{
    QTest::addColumn<QByteArray>("members");
    QTest::addColumn<QString>("error");
    const QStringList files = twoPictures();
    const QByteArray media = R"("channels": ["instagram", "x", "youtube"], )" +
                             test::mediaMember(R"("media": [{"file": "%1"}, {"file": "%2"}])", files);
    QTest::newRow("texts as a list") << media + R"(, "texts": ["x", "Kurz"])"
                                     << u"Im Auftrag bitte „texts“ als Objekt angeben, je Kanal sein Text."_s;
    QTest::newRow("an unknown channel")
        << media + R"(, "texts": {"twitter": "Kurz"})"
        << u"Im Auftrag nennt „texts“ den unbekannten Kanal „twitter“. Möglich: instagram, tiktok, x, facebook, "
           u"linkedin, youtube, threads, whatsapp, indeed."_s;
    QTest::newRow("a text that is no text") << media + R"(, "texts": {"x": 280})"
                                            << u"Im Auftrag bitte „texts.x“ als Text angeben."_s;
    QTest::newRow("a text for a channel not posted to")
        << media + R"(, "texts": {"linkedin": "Ausführlich"})"
        << u"Im Auftrag steht „texts.linkedin“, aber LinkedIn ist nicht unter „channels“."_s;
    QTest::newRow("a comment that is no text") << media + R"(, "firstComment": {"comment": "Hallo"})"
                                               << u"Im Auftrag bitte „firstComment“ als Text angeben."_s;
    const QString notAList = u"Im Auftrag bitte „altTexts“ als Liste von Texten angeben, einen je Medium."_s;
    QTest::newRow("descriptions as one text") << media + R"(, "altTexts": "Ein Apfel")" << notAList;
    QTest::newRow("a description that is no text") << media + R"(, "altTexts": ["Ein Apfel", 2])" << notAList;
    QTest::newRow("more descriptions than media")
        << media + R"(, "altTexts": ["Apfel", "Birne", "Quitte"])"
        << u"Im Auftrag stehen 3 Beschreibungen unter „altTexts“, aber nur 2 Medien."_s;
    QTest::newRow("two descriptions of one uploaded medium")
        << QByteArray(R"("channels": ["x"], "mediaURL": "https://cdn/a.jpg", "altTexts": ["Apfel", "Birne"])")
        << u"Im Auftrag stehen 2 Beschreibungen unter „altTexts“, aber nur ein Medium."_s;
    QTest::newRow("a description without media")
        << QByteArray(R"("channels": ["x"], "media": [], "altTexts": ["Apfel"])")
        << u"Im Auftrag steht eine Beschreibung unter „altTexts“, aber kein Medium."_s;
    QTest::newRow("a description twice")
        << QByteArray(R"("channels": ["x"], )") +
               test::mediaMember(R"("media": [{"file": "%1", "altText": "Apfel"}], "altTexts": ["Apfel"])", files)
        << u"Im Auftrag bitte bei Medium 1 die Beschreibung nur einmal (in „altTexts“ oder als „altText“) angeben."_s;
    QTest::newRow("options as a list") << media + R"(, "options": ["unlisted"])"
                                       << u"Im Auftrag bitte „options“ als Objekt je Netzwerk angeben (youtube, "
                                          u"tiktok, instagram)."_s;
    QTest::newRow("a network's options as a flag") << media + R"(, "options": {"instagram": false})"
                                                   << u"Im Auftrag bitte „options.instagram“ als Objekt angeben."_s;
    const QString possible = u"Möglich: youtube.visibility, youtube.madeForKids, tiktok.visibility, "
                             u"tiktok.disableComments, instagram.shareReelsFeed."_s;
    QTest::newRow("a network without options") << media + R"(, "options": {"facebook": {"visibility": "public"}})"
                                               << u"Im Auftrag gibt es „options.facebook“ nicht. "_s + possible;
    QTest::newRow("a misspelt option") << media + R"(, "options": {"youtube": {"visibilty": "unlisted"}})"
                                       << u"Im Auftrag gibt es „options.youtube.visibilty“ nicht. "_s + possible;
    QTest::newRow("an unknown visibility on YouTube")
        << media + R"(, "options": {"youtube": {"visibility": "hidden"}})"
        << u"Im Auftrag bitte „options.youtube.visibility“ als „public“, „unlisted“ oder „private“ angeben."_s;
    QTest::newRow("a YouTube visibility on TikTok")
        << media + R"(, "options": {"tiktok": {"visibility": "unlisted"}})"
        << u"Im Auftrag bitte „options.tiktok.visibility“ als „public“, „followers“, „friends“ oder „private“ "
           u"angeben."_s;
    QTest::newRow("a switch as a word") << media + R"(, "options": {"tiktok": {"disableComments": "ja"}})"
                                        << u"Im Auftrag bitte „options.tiktok.disableComments“ als true oder false "
                                           u"angeben."_s;
    QTest::newRow("a switch as a number") << media + R"(, "options": {"instagram": {"shareReelsFeed": 0}})"
                                          << u"Im Auftrag bitte „options.instagram.shareReelsFeed“ als true oder "
                                             u"false angeben."_s;
}

void TestLumenToolJobWords::refusesWords()
{
    QFETCH(QByteArray, members);
    QFETCH(QString, error);
    try {
        (void)tool::JobFile::read(job(members));
        QFAIL("the job was read");
    } catch (const tool::UsageError &e) {
        QCOMPARE(e.text(), error);
    }
}

// The tool says it as every wrong call: the sentence on stderr and exit 1, and nothing is sent; a job
// of uploaded media is one request, so its channels' texts must agree.
void TestLumenToolJobWords::toolRefuses()
{
    Fake service;
    const QStringList root{u"--api-root"_s, service.apiRoot().toString()};
    const QString misspelt = job(R"("channels": ["youtube"], "media": [], "options": {"youtube": {"visibility": "geheim"}})");
    for (const QStringList &call : {QStringList{u"check"_s, misspelt}, QStringList{u"post"_s, misspelt} + root}) {
        const test::ToolRun out = run(call);
        QCOMPARE(out.exitCode, 1);
        QCOMPARE(out.error,
                 u"Im Auftrag bitte „options.youtube.visibility“ als „public“, „unlisted“ oder „private“ angeben."_s);
        QVERIFY(out.output.isEmpty());
    }
    const test::ToolRun twoTexts =
        run(QStringList{u"post"_s, job(R"("channels": ["facebook", "linkedin"], "mediaURL": "https://cdn/a.jpg",
            "texts": {"linkedin": "Markttag auf dem Hauptplatz"})")} +
            root);
    QCOMPARE(twoTexts.exitCode, 1);
    QCOMPARE(twoTexts.error, u"Verschiedene Texte je Kanal („texts“) gehen nur mit „media“: ein Auftrag mit "
                             u"„mediaURL“ ist eine Anfrage mit einem Text."_s);
    QVERIFY(service.requests.isEmpty());

    // Words that agree go out as that one text.
    service.enqueue(Fake::Reply::json(200, R"({"status": "success"})"));
    const test::ToolRun agreeing =
        run(QStringList{u"post"_s, job(R"("channels": ["linkedin"], "mediaURL": "https://cdn/a.jpg",
            "texts": {"linkedin": "Markttag auf dem Hauptplatz"}, "altTexts": ["Ein Apfel"])")} +
            root);
    QVERIFY2(agreeing.exitCode == 0, qPrintable(agreeing.error));
    QCOMPARE(service.requests.size(), 1);
    const QJsonObject body = service.requests.first().json();
    QCOMPARE(body[u"post"_s].toString(), u"Markttag auf dem Hauptplatz"_s);
    QCOMPARE(body[u"linkedInOptions"_s][u"altText"_s].toArray(), QJsonArray{u"Ein Apfel"_s});
}

// A post with words of its own per network goes out as the window sends it: one request per group of
// networks that get the same words, each under its own key; the first comment in the requests of the
// networks that take one, and the picture's description in the options of those that take it.
void TestLumenToolJobWords::postsEachNetworksWords_data()
{
    QTest::addColumn<QByteArray>("members");
    // Each request by its platforms ("instagram+twitter"): its text and whether it carries the comment.
    QTest::addColumn<QJsonObject>("requests");
    const auto request = [](const QString &text, bool comment) {
        return QJsonObject{{u"post"_s, text}, {u"firstComment"_s, comment}};
    };
    const QByteArray channels = R"("channels": ["instagram", "x", "linkedin"], )";
    QTest::newRow("own words for X and LinkedIn")
        << channels + R"("texts": {"x": "Markttag 🍎", "linkedin": "Markttag auf dem Hauptplatz"})"
        << QJsonObject{{u"instagram"_s, request(u"Markttag"_s, true)},
                       {u"twitter"_s, request(u"Markttag 🍎"_s, true)},
                       {u"linkedin"_s, request(u"Markttag auf dem Hauptplatz"_s, true)}};
    QTest::newRow("own words like the caption") << channels + R"("texts": {"x": "Markttag", "linkedin": "Markttag"})"
                                                << QJsonObject{{u"instagram+linkedin+twitter"_s,
                                                                request(u"Markttag"_s, true)}};
    QTest::newRow("one network's words") << channels + R"("texts": {"x": "Markttag 🍎"})"
                                         << QJsonObject{{u"instagram+linkedin"_s, request(u"Markttag"_s, true)},
                                                        {u"twitter"_s, request(u"Markttag 🍎"_s, true)}};
    // Threads takes no first comment: its words are the caption alone, Instagram's the caption with it.
    QTest::newRow("a network without first comments")
        << QByteArray(R"("channels": ["instagram", "threads"])")
        << QJsonObject{{u"instagram"_s, request(u"Markttag"_s, true)}, {u"threads"_s, request(u"Markttag"_s, false)}};
}

void TestLumenToolJobWords::postsEachNetworksWords()
{
    QFETCH(QByteArray, members);
    QFETCH(QJsonObject, requests);
    Fake service;
    service.routeUploads();
    const auto uploads = service.route;
    // Every network of a request posted, wherever it comes in the run.
    service.route = [uploads](const Fake::Request &r) -> std::optional<Fake::Reply> {
        if (r.method != "POST" || !r.path.endsWith(u"/post"_s))
            return uploads(r);
        QJsonArray posted;
        for (const QJsonValue &p : r.json()[u"platforms"_s].toArray())
            posted.append(QJsonObject{{u"platform"_s, p}, {u"status"_s, u"success"_s},
                                      {u"postUrl"_s, u"https://%1.example/1"_s.arg(p.toString())}});
        return Fake::Reply::json(
            200, QJsonDocument(QJsonObject{{u"status"_s, u"success"_s}, {u"postIds"_s, posted}}).toJson());
    };
    const QString picture = test::colourPicture(u"words-post.png"_s, Qt::red);
    const QString file = job(members + test::mediaMember(R"(, "media": [{"file": "%1"}], "altTexts": ["Ein roter Apfel"],
        "firstComment": "Mehr unter example.com")",
                                                         {picture}));
    const test::ToolRun out = run({u"post"_s, file, u"--api-root"_s, service.apiRoot().toString()},
                                  {{u"LUMEN_X_API_KEY"_s, u"x-key"_s}, {u"LUMEN_X_API_SECRET"_s, u"x-secret"_s}});
    QVERIFY2(out.exitCode == 0, qPrintable(out.error + QString::fromUtf8(out.output)));

    QJsonObject sent;
    QSet<QString> keys;
    for (const Fake::Request &r : std::as_const(service.requests)) {
        if (r.method != "POST" || !r.path.endsWith(u"/post"_s))
            continue;
        const QJsonObject body = r.json();
        QStringList platforms;
        for (const QJsonValue &p : body[u"platforms"_s].toArray())
            platforms.append(p.toString());
        platforms.sort();
        const bool comment = body.contains(u"firstComment"_s);
        if (comment)
            QCOMPARE(body[u"firstComment"_s].toObject(), (QJsonObject{{u"comment"_s, u"Mehr unter example.com"_s}}));
        sent.insert(platforms.join(u'+'), QJsonObject{{u"post"_s, body[u"post"_s]}, {u"firstComment"_s, comment}});
        keys.insert(body[u"idempotencyKey"_s].toString());
        // The description goes in the options of each network of the request that takes one.
        const QHash<QString, QString> describedIn{{u"instagram"_s, u"instagramOptions"_s},
                                                  {u"twitter"_s, u"twitterOptions"_s},
                                                  {u"linkedin"_s, u"linkedInOptions"_s}};
        for (const QString &p : std::as_const(platforms)) {
            if (describedIn.contains(p))
                QCOMPARE(body[describedIn.value(p)][u"altText"_s].toArray(), QJsonArray{u"Ein roter Apfel"_s});
        }
        QCOMPARE(body[u"mediaUrls"_s].toArray(), QJsonArray{Fake::accessAddress(1)});
    }
    QCOMPARE(sent, requests);
    QCOMPARE(keys.size(), requests.size());
    QVERIFY(!keys.contains(QString()));
    qsizetype channels = 0;
    for (const QString &platforms : requests.keys())
        channels += platforms.split(u'+').size();
    QCOMPARE(out.json[u"results"_s].toArray().size(), channels);
    for (const QJsonValue &line : out.json[u"results"_s].toArray())
        QVERIFY2(line[u"ok"_s].toBool(), out.output.constData());
}

// check counts each network's own words the way it counts them, and says whose words it counted; the
// first comment and the pictures' descriptions by the limits of the networks that take them.
void TestLumenToolJobWords::checksEachNetworksWords_data()
{
    QTest::addColumn<QByteArray>("caption");
    QTest::addColumn<QByteArray>("members");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("counted"); // per channel: whose words
    QTest::addColumn<QStringList>("findings"); // "channel measure value level"
    const QByteArray channels = R"("channels": ["instagram", "x", "linkedin"])";
    const QStringList caption{u"caption"_s, u"caption"_s, u"caption"_s};
    QTest::newRow("X's own words over 280, the caption fits")
        << QByteArray("Markttag") << channels + R"(, "texts": {"x": ")" + emoji141() + R"("})" << 3
        << QStringList{u"caption"_s, u"x"_s, u"caption"_s} << QStringList{u"x text 282 block"_s};
    QTest::newRow("the caption over 280, X's own words fit")
        << emoji141() << channels + R"(, "texts": {"x": "Markttag"})" << 0
        << QStringList{u"caption"_s, u"x"_s, u"caption"_s} << QStringList();
    QTest::newRow("the caption over 280, no words of X's own")
        << emoji141() << channels << 3 << caption << QStringList{u"x text 282 block"_s};
    QTest::newRow("LinkedIn's own words")
        << QByteArray("Markttag") << channels + R"(, "texts": {"linkedin": "Markttag"})" << 0
        << QStringList{u"caption"_s, u"caption"_s, u"linkedin"_s} << QStringList();
    QTest::newRow("a first comment over X's 280")
        << QByteArray("Markttag") << channels + R"(, "firstComment": ")" + emoji141() + R"(")" << 3 << caption
        << QStringList{u"x firstComment 282 block"_s};
    QTest::newRow("a description over 1000")
        << QByteArray("Markttag") << channels + R"(, "altTexts": [")" + QByteArray(1001, 'a') + R"("])" << 3
        << caption << QStringList{u"instagram altText 1001 block"_s, u"x altText 1001 block"_s};
    // Two pictures of one post: the long description is said once per network, not once per picture.
    QTest::newRow("a picture's description over 1000")
        << QByteArray("Markttag")
        << channels + test::mediaMember(R"(, "media": [{"file": "%1"}, {"file": "%2"}], "altTexts": ["Apfel", ")",
                                        twoPictures()) +
               QByteArray(1001, 'a') + R"("])"
        << 3 << caption << QStringList{u"instagram altText 1001 block"_s, u"x altText 1001 block"_s};
}

void TestLumenToolJobWords::checksEachNetworksWords()
{
    QFETCH(QByteArray, caption);
    QFETCH(QByteArray, members);
    QFETCH(int, exitCode);
    QFETCH(QStringList, counted);
    QFETCH(QStringList, findings);
    const QString file = test::jobFile(dir.filePath(u"check-words.json"_s),
                                       R"({"caption": ")" + caption + R"(", "postType": "post", "ratio": "4:5", )" +
                                           members + "}");
    const test::ToolRun out = run({u"check"_s, file});
    QVERIFY2(out.exitCode == exitCode, qPrintable(out.error + QString::fromUtf8(out.output)));
    const QStringList words{u"text"_s, u"firstComment"_s, u"altText"_s};
    QStringList whose;
    QStringList found;
    for (const QJsonValue &channel : out.json[u"channels"_s].toArray()) {
        whose.append(channel[u"countedText"_s].toString());
        for (const QJsonValue &f : channel[u"findings"_s].toArray()) {
            // The media's own findings (the small pictures' sizes) are not this test's.
            if (!words.contains(f[u"what"_s].toString()))
                continue;
            found.append(u"%1 %2 %3 %4"_s.arg(channel[u"channel"_s].toString(), f[u"what"_s].toString())
                             .arg(f[u"value"_s].toDouble())
                             .arg(f[u"level"_s].toString()));
        }
    }
    QCOMPARE(whose, counted);
    QCOMPARE(found, findings);
}

LUMEN_TEST_MAIN(TestLumenToolJobWords)
#include "tst_lumentooljobwords.moc"
