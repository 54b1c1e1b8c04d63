/*
 * Exercises the Ayrshare client against an in-process fake web service and checks both sides of
 * the exchange: the requests the fake recorded and the result or failure text the caller gets. A
 * typical test queues replies in the order the client will ask for them, runs one coroutine to its
 * end through test::run or test::failureOf, then inspects service->requests. Cases live in the
 * _data functions, while the matching test function holds the steps. The fake is made anew before
 * each row, so its queue and record start empty; the network manager and the temporary directory
 * are shared by the whole run.
 */
#include "Await.h"
#include "FakePostingService.h"
#include "TestEnvironment.h"

#include "publishing/Ayrshare.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace lumen;
using namespace Qt::StringLiterals;
using Fake = test::FakePostingService;

namespace {

// Also stands in replies that quote the key back, so the tests can check that it is replaced
// before a text reaches the user. Rows that spell it out in their JSON must be changed along with
// it.
const QString key = u"sk-SECRET-4711"_s;
// Expected for statuses 401 and 403 from the service itself, whatever the body says. A 403 from
// the upload address is reported differently.
const QString keyRefused = u"Der API-Schlüssel stimmt nicht. Bitte in den Einstellungen prüfen."_s;

// Text that is not a JSON object comes out as an empty object without complaint, so a typo in an
// expectation shows up as a comparison against almost nothing.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// The defaults matter to the expectations: the caption is the "post" text that postBody() adds to
// each expected body, the title turns up in the YouTube and Facebook reel options, and the
// portrait ratio alone makes a YouTube video a short.
Ayrshare::Job job(QList<Channel> channels, PostType type = PostType::post, Ratio ratio = Ratio::portrait)
{
    Ayrshare::Job j;
    j.caption = u"Hallo #welt"_s;
    j.channels = std::move(channels);
    j.postType = type;
    j.ratio = ratio;
    j.youtubeTitle = u"Titel"_s;
    return j;
}

// Results reduced to comparable text: "Channel ok|fail detail".
QStringList summary(const QList<PostResult> &results)
{
    QStringList lines;
    for (const PostResult &r : results)
        lines.append(r.channel + (r.ok ? u" ok "_s : u" fail "_s) + r.detail);
    return lines;
}

} // namespace

// Job is a column type in postBody_data() and is fetched back with QFETCH, which goes through Qt's
// metatype system. The macro belongs at global scope, which is why it stands outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Ayrshare::Job)

class TestAyrshare : public QObject
{
    Q_OBJECT

    QNetworkAccessManager network;
    // Replaced by init(), so replies one row left in the queue and requests it recorded cannot
    // reach the next row.
    std::unique_ptr<Fake> service;
    // Lives as long as the test object, so files stay from one row to the next and a repeated name
    // is overwritten. uploadOfMissingFile() relies on no test creating gone.mp4 here.
    QTemporaryDir files;

    // Reads the address of the current fake, so it has to be called after init(). The short limits
    // keep the rows with a silent service brief: each waits about 800 milliseconds rather than the
    // client's usual time.
    Ayrshare::Connection connection()
    {
        Ayrshare::Timeouts quick;
        quick.request = quick.post = quick.transfer = std::chrono::milliseconds(800);
        return {&network, service->apiRoot(), quick};
    }

    // The file is closed when the function returns, which flushes its content to disk before the
    // upload opens the same path.
    QString makeFile(const QString &name, const QByteArray &content)
    {
        QFile file(files.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return file.fileName();
    }

private Q_SLOTS:
    // Qt Test calls this before each data row, not just once per test function.
    void init() { service = std::make_unique<Fake>(); }

    void requestBuilding_data();
    void requestBuilding();
    void uploadHandshake_data();
    void uploadHandshake();
    void uploadFailures_data();
    void uploadFailures();
    void uploadOfMissingFile();
    void connectedAccounts_data();
    void connectedAccounts();
    void accountsHeaders();
    void postBody_data();
    void postBody();
    void postAnswer_data();
    void postAnswer();
    void postRefusedKey();
    void transportFailures_data();
    void transportFailures();
    void freshIdempotencyKeyPerCall();
    void unsendableKeys_data();
    void unsendableKeys();
    void xAppHeaders_data();
    void xAppHeaders();
    void xAppCredentialsNeverShown();
    void messageExtraction_data();
    void messageExtraction();
};

// Encrypted addresses are accepted for any host, plain http only for the local machine, since the
// key in the header would otherwise cross the network readable. The loopback rows are also what
// lets the fake service be used at all.
void TestAyrshare::requestBuilding_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("https") << u"https://api.example.com/api"_s << true;
    QTest::newRow("http loopback v4") << u"http://127.0.0.1:9/api"_s << true;
    QTest::newRow("http localhost") << u"http://localhost:9/api"_s << true;
    QTest::newRow("http loopback v6") << u"http://[::1]:9/api"_s << true;
    QTest::newRow("http elsewhere") << u"http://api.example.com/api"_s << false;
    QTest::newRow("ftp") << u"ftp://api.example.com/api"_s << false;
    QTest::newRow("no host") << u"https:///api"_s << false;
    QTest::newRow("relative") << u"/api"_s << false;
}

void TestAyrshare::requestBuilding()
{
    QFETCH(QString, root);
    QFETCH(bool, accepted);
    try {
        // A single space is used as the profile key because it is not empty: the header has to
        // appear with exactly that value. An empty profile key leaves the header out, as
        // accountsHeaders() shows.
        const QNetworkRequest r = Ayrshare::request(QUrl(root), u"/user"_s, key, u" "_s, {});
        QVERIFY(accepted);
        QCOMPARE(r.url().toString(), root + u"/user"_s);
        QCOMPARE(r.rawHeader("Authorization"), "Bearer " + key.toUtf8());
        QCOMPARE(r.rawHeader("Profile-Key"), QByteArray(" ")); // not trimmed
        QCOMPARE(r.transferTimeout(), 60000);
    } catch (const PublishError &e) {
        QVERIFY(!accepted);
        QCOMPARE(e.text(), u"Ungültige Adresse."_s);
    }
}

// The client asks with a cleaned name and a short kind, then sends the bytes with a full content
// type. My Clip.MOV is asked for as My-Clip.MOV of kind mov and sent as video/mp4: spaces become
// hyphens, the case of the extension does not matter, and a type named by the service replaces the
// client's own choice.
void TestAyrshare::uploadHandshake_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("serviceContentType"); // empty: the service names none
    QTest::addColumn<QString>("askedName");
    QTest::addColumn<QString>("askedKind");
    QTest::addColumn<QByteArray>("sentContentType");

    QTest::newRow("mov with space") << u"My Clip.MOV"_s << QByteArray() << u"My-Clip.MOV"_s << u"mov"_s
                                    << QByteArray("video/mp4");
    QTest::newRow("mp4") << u"a b c.mp4"_s << QByteArray() << u"a-b-c.mp4"_s << u"mp4"_s
                         << QByteArray("video/mp4");
    QTest::newRow("image") << u"Foto.PNG"_s << QByteArray() << u"Foto.PNG"_s << u"jpg"_s
                           << QByteArray("image/jpeg");
    QTest::newRow("service names type") << u"clip.mov"_s << QByteArray("video/quicktime") << u"clip.mov"_s
                                        << u"mov"_s << QByteArray("video/quicktime");
    // The characters +, & and = have a meaning inside a query, so they must arrive as part of the
    // name instead of splitting it. Only the space is changed to a hyphen; é stays and travels as
    // its two UTF-8 bytes.
    QTest::newRow("reserved characters")
        << u"a+b&c=d é.jpg"_s << QByteArray() << u"a+b&c=d-é.jpg"_s << u"jpg"_s << QByteArray("image/jpeg");
}

void TestAyrshare::uploadHandshake()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, serviceContentType);
    QFETCH(QString, askedName);
    QFETCH(QString, askedKind);
    QFETCH(QByteArray, sentContentType);

    // The length is given because the text starts with a zero byte and would otherwise be taken as
    // empty. Fourteen bytes repeated 1000 times make 14000, with values that a text conversion on
    // the way would damage.
    const QByteArray content = QByteArray("\x00\x01media bytes\xff", 14).repeated(1000);
    const QString path = makeFile(fileName, content);
    QJsonObject address{{u"uploadUrl"_s, service->url(u"/bucket/put-here?sig=1"_s).toString()},
                        {u"accessUrl"_s, u"https://cdn.example.com/x.mp4"_s}};
    if (!serviceContentType.isEmpty())
        address.insert(u"contentType"_s, QString::fromLatin1(serviceContentType));
    // The replies are used in order: the first answers the question for an upload address, the
    // second the transfer to that address.
    service->enqueue(Fake::Reply::json(200, QJsonDocument(address).toJson()));
    service->enqueue(Fake::Reply::text(200, ""));

    const QString accessUrl = test::run(Ayrshare::upload(connection(), path, key));
    QCOMPARE(accessUrl, u"https://cdn.example.com/x.mp4"_s);
    QCOMPARE(service->requests.size(), 2);

    const Fake::Request &ask = service->requests[0];
    QCOMPARE(ask.method, QByteArray("GET"));
    QCOMPARE(ask.path, u"/api/media/uploadUrl"_s);
    QCOMPARE(ask.query().queryItemValue(u"fileName"_s, QUrl::FullyDecoded), askedName);
    QCOMPARE(ask.query().queryItemValue(u"contentType"_s, QUrl::FullyDecoded), askedKind);
    QCOMPARE(ask.header("Authorization"), "Bearer " + key.toUtf8());
    QVERIFY(!ask.has("Profile-Key"));
    // The decoded comparison above cannot tell a bare + from %2B, because QUrlQuery leaves a plus
    // sign as it is. Only the raw query shows that the reserved characters were encoded.
    if (askedName.contains(u'+'))
        QVERIFY2(ask.rawQuery.contains("a%2Bb%26c%3Dd-%C3%A9.jpg"), ask.rawQuery.constData());

    const Fake::Request &put = service->requests[1];
    QCOMPARE(put.method, QByteArray("PUT"));
    QCOMPARE(put.path, u"/bucket/put-here"_s);
    QCOMPARE(put.rawQuery, QByteArray("sig=1"));
    // The transfer goes to whatever address the service named, which may be another host, so the
    // API key must stay out of it. The signature in the query, in contrast, has to arrive
    // unchanged.
    QVERIFY(!put.has("Authorization"));
    QCOMPARE(put.header("Content-Type"), sentContentType);
    QCOMPARE(put.body, content);
}

// For the first request, 401 and 403 count as a refused key; otherwise the text comes from
// "message", then from the first entry in "errors", and last from a general sentence with the
// status. The transfer that follows reports its status alone and does not pass on the body's
// message.
void TestAyrshare::uploadFailures_data()
{
    QTest::addColumn<QList<Fake::Reply>>("replies");
    QTest::addColumn<QString>("expected");

    // UPLOAD is a placeholder. Qt Test fills the table before init() makes the service for the
    // row, so the real address is not known yet; uploadFailures() puts it in.
    const QByteArray good = R"({"uploadUrl": "UPLOAD", "accessUrl": "https://cdn/x"})";
    using R = Fake::Reply;
    QTest::newRow("401") << QList<R>{R::json(401, "{}")} << keyRefused;
    QTest::newRow("403 with message") << QList<R>{R::json(403, R"({"message": "Forbidden!"})")} << keyRefused;
    QTest::newRow("500 with message") << QList<R>{R::json(500, R"({"message": "Wartung"})")} << u"Wartung"_s;
    QTest::newRow("502 html") << QList<R>{R::text(502, "<html>Bad Gateway</html>")}
                              << u"Hochladen nicht möglich (Fehler 502)."_s;
    QTest::newRow("429 with errors") << QList<R>{R::json(429, R"({"errors": [{"message": "Zu viele"}]})")}
                                     << u"Zu viele"_s;
    // The body is complete and usable here, so the row fails only on the status: exactly 200 is
    // taken as an answer with an address.
    QTest::newRow("201 is not 200") << QList<R>{R::json(201, good)}
                                    << u"Hochladen nicht möglich (Fehler 201)."_s;
    QTest::newRow("access missing") << QList<R>{R::json(200, R"({"uploadUrl": "https://x/y"})")}
                                    << u"Hochladen nicht möglich (Fehler 200)."_s;
    // Both addresses must be present and be texts. These rows answer with status 200, so the
    // general sentence names 200 even though the failure lies in the content.
    QTest::newRow("upload url a number") << QList<R>{R::json(200, R"({"uploadUrl": 5, "accessUrl": "a"})")}
                                         << u"Hochladen nicht möglich (Fehler 200)."_s;
    QTest::newRow("upload url invalid")
        << QList<R>{R::json(200, R"({"uploadUrl": "http://[bad", "accessUrl": "a"})")}
        << u"Hochladen nicht möglich (Fehler 200)."_s;
    // QNetworkAccessManager can also write to local files with a PUT, so an address with the file
    // scheme has to be turned down before the transfer starts or a file on this computer would be
    // overwritten.
    QTest::newRow("upload url a local file")
        << QList<R>{R::json(200, R"({"uploadUrl": "file:///tmp/overwrite-me", "accessUrl": "a"})")}
        << u"Hochladen nicht möglich (Fehler 200)."_s;
    QTest::newRow("array body") << QList<R>{R::json(200, "[1, 2]")}
                                << u"Hochladen nicht möglich (Fehler 200)."_s;
    QTest::newRow("not json") << QList<R>{R::text(200, "OK")} << u"Hochladen nicht möglich (Fehler 200)."_s;
    QTest::newRow("transfer 500") << QList<R>{R::json(200, good), R::text(500, "<html>nope</html>")}
                                  << u"Hochladen fehlgeschlagen (Fehler 500)."_s;
    // Here 403 comes from the storage address, which was never given the API key. Sending the user
    // to the settings would be misleading, so the text names the failed transfer.
    QTest::newRow("transfer 403 is not the key")
        << QList<R>{R::json(200, good), R::json(403, R"({"message": "expired"})")}
        << u"Hochladen fehlgeschlagen (Fehler 403)."_s;
    QTest::newRow("message quoting the key")
        << QList<R>{R::json(500, R"({"message": "Unknown key sk-SECRET-4711."})")} << u"Unknown key •••."_s;
}

void TestAyrshare::uploadFailures()
{
    QFETCH(QList<Fake::Reply>, replies);
    QFETCH(QString, expected);
    // Each reply is copied because its body is changed before queueing. Bodies without the
    // placeholder pass through as they are.
    for (Fake::Reply r : replies) {
        r.body.replace("UPLOAD", service->url(u"/put"_s).toEncoded());
        service->enqueue(r);
    }
    const QString path = makeFile(u"clip.mp4"_s, "data");
    const QString failure = test::failureOf(Ayrshare::upload(connection(), path, key));
    QCOMPARE(failure, expected);
    QVERIFY(!failure.contains(key));
}

// The address is asked for before the file is opened, so one request is recorded and the transfer
// never begins. The prefix "file: " sets this failure apart from the service's own messages, which
// uploadFailures() expects without a prefix.
void TestAyrshare::uploadOfMissingFile()
{
    service->enqueue(
        Fake::Reply::json(200, QJsonDocument(QJsonObject{{u"uploadUrl"_s, service->url(u"/put"_s).toString()},
                                                         {u"accessUrl"_s, u"a"_s}})
                                   .toJson()));
    const QString failure =
        test::failureOf(Ayrshare::upload(connection(), files.filePath(u"gone.mp4"_s), key));
    QVERIFY2(failure.startsWith(u"file: "_s), qPrintable(failure));
    QCOMPARE(service->requests.size(), 1); // nothing was sent
}

// A missing or malformed list means no connected accounts and is not a failure, whereas a 200
// whose body is not a JSON object is. Network names the program does not know, such as myspace
// here, are handed on unchanged.
void TestAyrshare::connectedAccounts_data()
{
    QTest::addColumn<Fake::Reply>("reply");
    QTest::addColumn<QStringList>("accounts");
    QTest::addColumn<QString>("failure");

    using R = Fake::Reply;
    QTest::newRow("list") << R::json(200, R"({"activeSocialAccounts": ["instagram", "twitter", "myspace"]})")
                          << QStringList{u"instagram"_s, u"twitter"_s, u"myspace"_s} << QString();
    QTest::newRow("missing list") << R::json(200, R"({"email": "a@b"})") << QStringList() << QString();
    // One element of the wrong type discards the whole list: ["x", 3] gives no accounts, not just
    // "x".
    QTest::newRow("not texts") << R::json(200, R"({"activeSocialAccounts": ["x", 3]})") << QStringList()
                               << QString();
    QTest::newRow("list is text") << R::json(200, R"({"activeSocialAccounts": "x"})") << QStringList()
                                  << QString();
    QTest::newRow("array body") << R::json(200, "[]") << QStringList()
                                << u"Antwort vom Posting-Dienst nicht lesbar."_s;
    QTest::newRow("html body") << R::text(200, "<html/>") << QStringList()
                               << u"Antwort vom Posting-Dienst nicht lesbar."_s;
    QTest::newRow("401") << R::json(401, R"({"message": "bad"})") << QStringList() << keyRefused;
    QTest::newRow("403") << R::text(403, "<html/>") << QStringList() << keyRefused;
    QTest::newRow("500 with message")
        << R::json(500, R"({"message": "Wartung"})") << QStringList() << u"Wartung"_s;
    QTest::newRow("429 html") << R::text(429, "<html>slow down</html>") << QStringList()
                              << u"Verbindungen nicht abrufbar (Fehler 429)."_s;
    // Neither "message" nor the first error holds a text, so the search for a message finds
    // nothing and the general sentence with the status is used.
    QTest::newRow("404 wrong types") << R::json(404, R"({"message": 4, "errors": [{"message": 5}]})")
                                     << QStringList() << u"Verbindungen nicht abrufbar (Fehler 404)."_s;
}

void TestAyrshare::connectedAccounts()
{
    QFETCH(Fake::Reply, reply);
    QFETCH(QStringList, accounts);
    QFETCH(QString, failure);
    service->enqueue(reply);
    QStringList names;
    // failureOf() yields only the failure text, so a small coroutine stores the accounts on the
    // side. Its captures are references into this function, which holds because the lambda lives
    // until the full expression ends and the coroutine has finished by then. When the call fails,
    // names keeps its empty list, as the failure rows expect.
    const QString failed = test::failureOf([&]() -> QCoro::Task<> {
        auto asking = Ayrshare::connectedAccounts(connection(), key, QString());
        names = co_await std::move(asking);
    }());
    QCOMPARE(failed, failure);
    QCOMPARE(names, accounts);
}

void TestAyrshare::accountsHeaders()
{
    // An empty profile key must leave the header out altogether rather than send it without a
    // value. The two passes become requests 0 and 1.
    for (const QString &profileKey : {u"PK-1"_s, QString()}) {
        service->enqueue(Fake::Reply::json(200, "{}"));
        (void)test::run(Ayrshare::connectedAccounts(connection(), key, profileKey));
    }
    QCOMPARE(service->requests.size(), 2);
    QCOMPARE(service->requests[0].method, QByteArray("GET"));
    QCOMPARE(service->requests[0].path, u"/api/user"_s);
    QCOMPARE(service->requests[0].header("Profile-Key"), QByteArray("PK-1"));
    QCOMPARE(service->requests[0].header("Authorization"), "Bearer " + key.toUtf8());
    QVERIFY(!service->requests[1].has("Profile-Key"));
}

// One job variable is changed step by step and copied into each row, so a value set for one row
// stays for the following ones until job() builds a new one. A row inserted in between has to
// leave the members as the next row needs them.
void TestAyrshare::postBody_data()
{
    QTest::addColumn<Ayrshare::Job>("job");
    QTest::addColumn<QJsonObject>("expected"); // "post" is always "Hallo #welt"

    using C = Channel;
    Ayrshare::Job j = job({C::instagram, C::tiktok, C::x}, PostType::reel);
    j.mediaURLs = {u"https://cdn/v.mp4"_s};
    j.isVideo = true;
    QTest::newRow("reel to three") << j << parse(R"({"platforms": ["instagram", "tiktok", "twitter"],
        "mediaUrls": ["https://cdn/v.mp4"], "isVideo": true, "instagramOptions": {"shareReelsFeed": true}})");

    // A story goes out without its location: the "stories" option takes its place, and Facebook
    // gets the same option in an object of its own.
    j = job({C::instagram, C::facebook}, PostType::story);
    j.mediaURLs = {u"https://cdn/i.jpg"_s};
    j.location = u"Café am Markt"_s;
    QTest::newRow("story with location") << j << parse(R"({"platforms": ["instagram", "facebook"],
        "mediaUrls": ["https://cdn/i.jpg"], "instagramOptions": {"stories": true},
        "faceBookOptions": {"stories": true}})");

    // WhatsApp and Indeed are left out of "platforms". The location is trimmed first, and since
    // only digits remain, 12345 is sent as a number rather than as a text.
    j = job({C::instagram, C::whatsapp, C::indeed});
    j.location = u"  12345\t"_s;
    QTest::newRow("location number") << j << parse(R"({"platforms": ["instagram"],
        "instagramOptions": {"locationId": 12345}})");
    // The lowest value a signed 64-bit integer can hold still counts as a number. The next row has
    // twenty digits, does not fit, and therefore falls back to a text with @ in front.
    j.location = u"-9223372036854775808"_s;
    QTest::newRow("location smallest number") << j << parse(R"({"platforms": ["instagram"],
        "instagramOptions": {"locationId": -9223372036854775808}})");
    j.location = u"99999999999999999999"_s;
    QTest::newRow("location beyond 64 bits") << j << parse(R"({"platforms": ["instagram"],
        "instagramOptions": {"locationId": "@99999999999999999999"}})");
    // An @ already present is not doubled. In the next row a name loses its outer and inner spaces
    // and gains the sign: " Café am Markt " becomes "@CaféamMarkt".
    j.location = u"@cafe"_s;
    QTest::newRow("location handle") << j << parse(R"({"platforms": ["instagram"],
        "instagramOptions": {"locationId": "@cafe"}})");
    j.location = u" Café am Markt "_s;
    QTest::newRow("location name") << j << parse(R"({"platforms": ["instagram"],
        "instagramOptions": {"locationId": "@CaféamMarkt"}})");
    j.location = u"\nWien"_s; // line breaks are not trimmed
    QTest::newRow("location with line break") << j << parse(R"({"platforms": ["instagram"],
        "instagramOptions": {"locationId": "@\nWien"}})");
    // Nothing is left after trimming, so the options object is missing as a whole instead of being
    // sent empty.
    j.location = u" \t "_s;
    QTest::newRow("blank location") << j << parse(R"({"platforms": ["instagram"]})");

    j = job({C::linkedin}, PostType::post);
    j.location = u"Wien"_s; // options go out whatever the networks
    QTest::newRow("location without instagram") << j << parse(R"({"platforms": ["linkedin"],
        "instagramOptions": {"locationId": "@Wien"}})");

    // A YouTube video is a short if the post is a reel or the ratio is portrait. The three rows
    // cover a post in 4:5 (false), a reel in 4:5 (true) and a post in 9:16 (true).
    j = job({C::youtube}, PostType::post, Ratio::feed);
    j.mediaURLs = {u"https://cdn/v.mp4"_s};
    j.isVideo = true;
    QTest::newRow("youtube 4:5 post")
        << j << parse(R"({"platforms": ["youtube"], "mediaUrls": ["https://cdn/v.mp4"],
        "isVideo": true, "youTubeOptions": {"title": "Titel", "visibility": "public", "shorts": false}})");
    j.postType = PostType::reel;
    QTest::newRow("youtube reel") << j
                                  << parse(R"({"platforms": ["youtube"], "mediaUrls": ["https://cdn/v.mp4"],
        "isVideo": true, "instagramOptions": {"shareReelsFeed": true},
        "youTubeOptions": {"title": "Titel", "visibility": "public", "shorts": true}})");
    j.postType = PostType::post;
    j.ratio = Ratio::portrait;
    QTest::newRow("youtube 9:16 post")
        << j << parse(R"({"platforms": ["youtube"], "mediaUrls": ["https://cdn/v.mp4"],
        "isVideo": true, "youTubeOptions": {"title": "Titel", "visibility": "public", "shorts": true}})");

    j = job({C::facebook}, PostType::reel);
    QTest::newRow("facebook reel") << j << parse(R"({"platforms": ["facebook"],
        "instagramOptions": {"shareReelsFeed": true}, "faceBookOptions": {"reels": true, "title": "Titel"}})");
    // The job type adds no options for Facebook, unlike the reel above, although the title is
    // still set in the job.
    j.postType = PostType::job;
    j.mediaURLs = {u"https://cdn/i.jpg"_s};
    j.isVideo = false; // an image carries no isVideo at all
    // The time is converted to UTC and cut to whole seconds: 09:05:00.700 at one hour ahead
    // becomes 08:05:00Z. Rounding would have given 08:05:01.
    j.schedule = QDateTime(QDate(2025, 3, 14), QTime(9, 5, 0, 700), Qt::OffsetFromUTC, 3600);
    QTest::newRow("facebook job, image, scheduled") << j << parse(R"({"platforms": ["facebook"],
        "mediaUrls": ["https://cdn/i.jpg"], "scheduleDate": "2025-03-14T08:05:00Z"})");

    j = job({C::instagram, C::threads});
    // The files are numbered 3, 1, 2 so that sorting them anywhere on the way would be noticed.
    j.mediaURLs = {u"https://cdn/3.jpg"_s, u"https://cdn/1.mp4"_s, u"https://cdn/2.jpg"_s};
    j.isVideo = true; // a carousel carries no isVideo: the service takes none there
    QTest::newRow("carousel in the post's order") << j << parse(R"({"platforms": ["instagram", "threads"],
        "mediaUrls": ["https://cdn/3.jpg", "https://cdn/1.mp4", "https://cdn/2.jpg"]})");

    j = job({C::x});
    j.isVideo = true; // without a medium there is no isVideo
    QTest::newRow("text only") << j << parse(R"({"platforms": ["twitter"]})");
    // The key is not part of the expected object, because postBody() takes it out of the body and
    // checks it separately.
    j.idempotencyKey = u"run-4711"_s;
    QTest::newRow("the job's idempotency key") << j << parse(R"({"platforms": ["twitter"]})");
}

// Compares the body sent with the row's object after adding the caption common to all rows. The
// idempotency key is removed beforehand because a fresh one cannot be predicted.
void TestAyrshare::postBody()
{
    QFETCH(Ayrshare::Job, job);
    QFETCH(QJsonObject, expected);
    expected.insert(u"post"_s, u"Hallo #welt"_s);
    job.profileKey = u"PK"_s;
    service->enqueue(Fake::Reply::json(200, R"({"status": "success"})"));
    (void)test::run(Ayrshare::post(connection(), job, key));

    QCOMPARE(service->requests.size(), 1);
    const Fake::Request &r = service->requests.first();
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(r.path, u"/api/post"_s);
    QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(r.header("Authorization"), "Bearer " + key.toUtf8());
    QCOMPARE(r.header("Profile-Key"), QByteArray("PK"));
    QVERIFY(!r.body.contains('\n')); // compact
    QJsonObject body = r.json();
    // Every posting request carries its idempotency key: the job's, or a fresh one.
    const QString idempotencyKey = body.take(u"idempotencyKey"_s).toString();
    // QUuid::fromString() gives a null id for text that is not a UUID, so this checks the form of
    // a fresh key. A key supplied by the job must arrive exactly as given.
    if (job.idempotencyKey.isEmpty())
        QVERIFY2(!QUuid::fromString(idempotencyKey).isNull(), qPrintable(idempotencyKey));
    else
        QCOMPARE(idempotencyKey, job.idempotencyKey);
    // QCOMPARE leaves the function when it fails, so the body is printed first. Because whole
    // objects are compared, a surplus member fails the row just like a missing one.
    if (body != expected)
        qWarning().noquote() << r.body;
    QCOMPARE(body, expected);
    // isDouble() is true for every JSON number, including integers. The digits are looked for in
    // the raw text because a number written in exponent form could still compare equal once it has
    // been parsed.
    if (expected.contains(u"instagramOptions"_s) &&
        expected[u"instagramOptions"_s].toObject().contains(u"locationId"_s) &&
        expected[u"instagramOptions"_s][u"locationId"_s].isDouble()) {
        // Large identifiers keep every digit.
        QVERIFY(r.body.contains(QByteArray::number(job.location.trimmed().toLongLong())));
    }
}

// Expected lines for a job to Facebook and LinkedIn, with WhatsApp and Indeed mixed in. An error
// naming the network decides first, then an entry in "postIds"; a network the answer does not
// mention follows the overall outcome. Success then reads Gepostet or Eingeplant, and failure
// takes the answer's message or, without one, the status.
void TestAyrshare::postAnswer_data()
{
    QTest::addColumn<Fake::Reply>("reply");
    QTest::addColumn<bool>("scheduledJob");
    QTest::addColumn<QStringList>("results");

    using R = Fake::Reply;
    QTest::newRow("address and plain success")
        << R::json(
               200,
               R"({"status": "success", "postIds": [{"platform": "facebook", "postUrl": "https://fb/1"}]})")
        << false << QStringList{u"Facebook ok https://fb/1"_s, u"LinkedIn ok Gepostet"_s};
    // Either side can make it a scheduled post: the job's own date, as here, or the status
    // "scheduled" in the answer to a job without a date, as in the next row.
    QTest::newRow("scheduled job") << R::json(200, R"({"status": "success"})") << true
                                   << QStringList{u"Facebook ok Eingeplant"_s, u"LinkedIn ok Eingeplant"_s};
    QTest::newRow("scheduled by service")
        << R::json(200, R"({"status": "scheduled"})") << false
        << QStringList{u"Facebook ok Eingeplant"_s, u"LinkedIn ok Eingeplant"_s};
    QTest::newRow("partial error")
        << R::json(200,
                   R"({"status": "success", "postIds": [{"platform": "facebook", "postUrl": "https://fb/1"}],
                          "errors": [{"platform": "linkedin", "message": "Token abgelaufen"}]})")
        << false << QStringList{u"Facebook ok https://fb/1"_s, u"LinkedIn fail Token abgelaufen"_s};
    // Facebook has both an address and an error, and the error counts. As the error brings no
    // message, the detail is the bare word Fehler.
    QTest::newRow("error wins over address")
        << R::json(200, R"({"postIds": [{"platform": "facebook", "postUrl": "u"}],
                          "errors": [{"platform": "facebook"}]})")
        << false << QStringList{u"Facebook fail Fehler"_s, u"LinkedIn ok Gepostet"_s};
    // An entry in "postIds" can itself carry a failure, and Facebook then takes the overall
    // message. LinkedIn counts as posted in spite of status 400, since its entry has an id;
    // without an address the detail is Online.
    QTest::newRow("postId with error status")
        << R::json(
               400,
               R"({"status": "error", "postIds": [{"platform": "facebook", "status": "error", "postUrl": "u"},
                          {"platform": "linkedin", "id": 5}], "message": "Teilweise"})")
        << false << QStringList{u"Facebook fail Teilweise"_s, u"LinkedIn ok Online"_s};
    // The error names no network, so it is applied to the one without a success of its own.
    // LinkedIn keeps its address.
    QTest::newRow("400 with successes")
        << R::json(400,
                   R"({"status": "error", "postIds": [{"platform": "linkedin", "postUrl": "https://li/9"}],
                          "errors": [{"message": "Facebook lehnt ab"}]})")
        << false << QStringList{u"Facebook fail Facebook lehnt ab"_s, u"LinkedIn ok https://li/9"_s};
    QTest::newRow("500 with message") << R::json(500, R"({"message": "Wartung"})") << false
                                      << QStringList{u"Facebook fail Wartung"_s, u"LinkedIn fail Wartung"_s};
    QTest::newRow("500 empty") << R::text(500, "") << false
                               << QStringList{u"Facebook fail Fehler 500"_s, u"LinkedIn fail Fehler 500"_s};
    QTest::newRow("502 html") << R::text(502, "<html>Bad gateway</html>") << false
                              << QStringList{u"Facebook fail Fehler 502"_s, u"LinkedIn fail Fehler 502"_s};
    // The status in the body can turn an HTTP success into a failure. The detail then still names
    // the HTTP status, hence Fehler 200.
    QTest::newRow("200 status error")
        << R::json(200, R"({"status": "error"})") << false
        << QStringList{u"Facebook fail Fehler 200"_s, u"LinkedIn fail Fehler 200"_s};
    // With HTTP status 200 only a readable "error" status means failure. Plain text, a number as
    // status or lists of the wrong type, as in the rows below, therefore leave both networks
    // posted.
    QTest::newRow("200 not json is success")
        << R::text(200, "OK") << false << QStringList{u"Facebook ok Gepostet"_s, u"LinkedIn ok Gepostet"_s};
    QTest::newRow("200 status a number") << R::json(200, R"({"status": 1})") << false
                                         << QStringList{u"Facebook ok Gepostet"_s, u"LinkedIn ok Gepostet"_s};
    QTest::newRow("wrong member types")
        << R::json(200, R"({"postIds": {"platform": "facebook"}, "errors": "linkedin"})") << false
        << QStringList{u"Facebook ok Gepostet"_s, u"LinkedIn ok Gepostet"_s};
    // A numeric id is enough to count as online. The text element and the entry without a platform
    // are skipped without spoiling the rest.
    QTest::newRow("id a number, no url")
        << R::json(200, R"({"postIds": [{"platform": "facebook", "id": 17}, "junk", {"postUrl": "orphan"}]})")
        << false << QStringList{u"Facebook ok Online"_s, u"LinkedIn ok Gepostet"_s};
    QTest::newRow("later element wins")
        << R::json(
               200,
               R"({"postIds": [{"platform": "facebook", "postUrl": "a"}, {"platform": "facebook", "postUrl": "b"}]})")
        << false << QStringList{u"Facebook ok b"_s, u"LinkedIn ok Gepostet"_s};
    // The real answer can sit in the first element of "posts". Its networks and errors are used,
    // and the next row shows that its status and message outweigh the outer "success".
    QTest::newRow("wrapped answer with failure")
        << R::json(200, R"({"status": "success", "posts": [{"status": "error",
                          "postIds": [{"platform": "facebook", "postUrl": "https://fb/2"}],
                          "errors": [{"platform": "linkedin", "message": "Nicht verbunden"}]}]})")
        << false << QStringList{u"Facebook ok https://fb/2"_s, u"LinkedIn fail Nicht verbunden"_s};
    QTest::newRow("wrapped answer, overall failure")
        << R::json(200,
                   R"({"status": "success", "posts": [{"status": "error", "message": "Profil gesperrt"}]})")
        << false << QStringList{u"Facebook fail Profil gesperrt"_s, u"LinkedIn fail Profil gesperrt"_s};
    QTest::newRow("detail quoting the key")
        << R::json(500, R"({"message": "Key sk-SECRET-4711 unknown"})") << false
        << QStringList{u"Facebook fail Key ••• unknown"_s, u"LinkedIn fail Key ••• unknown"_s};
}

void TestAyrshare::postAnswer()
{
    QFETCH(Fake::Reply, reply);
    QFETCH(bool, scheduledJob);
    QFETCH(QStringList, results);
    service->enqueue(reply);
    // The channels handled outside the service stand before and between the others, so a mix-up
    // between positions in the job and positions in the results would show.
    Ayrshare::Job j = job({Channel::whatsapp, Channel::facebook, Channel::indeed, Channel::linkedin});
    if (scheduledJob)
        j.schedule = QDateTime::currentDateTimeUtc().addDays(1);
    const QList<PostResult> answer = test::run(Ayrshare::post(connection(), j, key));
    QCOMPARE(summary(answer), results);
    // Results need ids of their own even though they come from one call. Indexing is possible
    // because the comparison above has already established that there are two.
    QVERIFY(answer[0].id != answer[1].id);
}

// A refused key ends the call with a failure instead of a result per channel, unlike the other
// error statuses in postAnswer_data(). The body claims success to show that the HTTP status
// decides.
void TestAyrshare::postRefusedKey()
{
    for (int status : {401, 403}) {
        service->enqueue(Fake::Reply::json(status, R"({"status": "success", "postIds": []})"));
        QCOMPARE(test::failureOf(Ayrshare::post(connection(), job({Channel::x}), key)), keyRefused);
    }
}

// Four operations with four kinds of broken connection, plus one row without a server. "transfer"
// is an upload whose first request succeeds, so that the break hits the second. The cut-off reply
// begins with status 200 and says success, yet has to count as a failure.
void TestAyrshare::transportFailures_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<Fake::Reply>("reply");
    using R = Fake::Reply;
    for (const QString &op : {u"post"_s, u"accounts"_s, u"upload"_s, u"transfer"_s}) {
        QTest::addRow("%s closed", qPrintable(op)) << op << R::closeConnection();
        QTest::addRow("%s garbage", qPrintable(op)) << op << R::garbage();
        QTest::addRow("%s silent", qPrintable(op)) << op << R::stall();
        QTest::addRow("%s cut off", qPrintable(op))
            << op << R::cutOff(200, R"({"status": "success", "x": "yyyyyy"})");
    }
    QTest::newRow("post refused") << u"post"_s << R(); // nothing listens
}

void TestAyrshare::transportFailures()
{
    QFETCH(QString, operation);
    QFETCH(Fake::Reply, reply);
    Ayrshare::Connection c = connection();
    // The row is recognised by its tag, so renaming it in the table means renaming it here. The
    // request then bypasses the fake, and the replies queued for it stay unused.
    const bool nothingListens = QTest::currentDataTag() == QByteArray("post refused");
    if (nothingListens)
        c.apiRoot = QUrl(u"http://127.0.0.1:1/api"_s);
    // This reply goes ahead of the broken ones, so the address is obtained normally and the
    // transfer meets the failure.
    if (operation == u"transfer") {
        service->enqueue(Fake::Reply::json(
            200, QJsonDocument(QJsonObject{{u"uploadUrl"_s, service->url(u"/put"_s).toString()},
                                           {u"accessUrl"_s, u"a"_s}})
                     .toJson()));
    }
    // Every request is answered the same way, so a second sending would fail alike and only the count
    // of requests tells whether it happened.
    for (int i = 0; i < 4; ++i)
        service->enqueue(reply);

    QString failure;
    if (operation == u"post")
        failure = test::failureOf(Ayrshare::post(c, job({Channel::x}), key));
    else if (operation == u"accounts")
        failure = test::failureOf(Ayrshare::connectedAccounts(c, key, QString()));
    else
        failure = test::failureOf(Ayrshare::upload(c, makeFile(u"t.jpg"_s, "bytes"), key));
    // "transport: " is eleven characters long, so a longer text proves that a description follows
    // the prefix.
    QVERIFY2(failure.startsWith(u"transport: "_s), qPrintable(failure));
    QVERIFY(failure.size() > 11); // the network layer's own description
    QVERIFY(!failure.contains(u"Unknown error"_s));
    QVERIFY(!failure.contains(key));

    // A post or an upload may already have taken effect when the connection drops: it is never sent
    // again. (Asking for an upload address or the accounts changes nothing; Qt may ask again.)
    if (nothingListens)
        QCOMPARE(service->requests.size(), 0);
    else if (operation == u"post")
        QCOMPARE(service->requests.size(), 1);
    else if (operation == u"transfer")
        QCOMPARE(service->requests.size(), 2); // the upload address, then the one transfer
    else
        QVERIFY(service->requests.size() >= 1);
}

// Two jobs without a key of their own must not share one, or a service that recognises repeats by
// that key could take the second post for a copy of the first.
void TestAyrshare::freshIdempotencyKeyPerCall()
{
    QStringList keys;
    for (int i = 0; i < 2; ++i) {
        service->enqueue(Fake::Reply::json(200, R"({"status": "success"})"));
        (void)test::run(Ayrshare::post(connection(), job({Channel::linkedin}), key));
        keys.append(service->requests.last().json().value(u"idempotencyKey"_s).toString());
    }
    QVERIFY(!keys[0].isEmpty());
    QVERIFY(keys[0] != keys[1]);
}

// A line break in a header value would end the header and start another one, so such keys are
// refused with a text naming the place to correct them. They are not trimmed: even a break at the
// very end leads to refusal.
void TestAyrshare::unsendableKeys_data()
{
    QTest::addColumn<QString>("which"); // api, profile, xKey, xSecret
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    const QString api =
        u"Der API-Schlüssel enthält einen Zeilenumbruch oder ein Steuerzeichen und wird so nicht "
        u"gesendet. Bitte in den Einstellungen neu einfügen."_s;
    const QString profile =
        u"Der Profil-Schlüssel des Kunden enthält einen Zeilenumbruch oder ein Steuerzeichen "
        u"und wird so nicht gesendet. Bitte beim Kunden neu eintragen."_s;
    const QString xApp = u"Die Schlüssel der X-App enthalten einen Zeilenumbruch oder ein Steuerzeichen und "
                         u"werden so nicht gesendet. Bitte in den Einstellungen neu einfügen."_s;
    QTest::newRow("api key with a header after a line break") << u"api"_s << u"sk\nX-Other: 2"_s << api;
    QTest::newRow("api key ending in a line break") << u"api"_s << u"sk-live\r\n"_s << api;
    QTest::newRow("api key with a tab") << u"api"_s << u"sk\tlive"_s << api;
    // The _s literal knows its length, so the zero character and the text after it are really part
    // of the value.
    QTest::newRow("api key with NUL") << u"api"_s << QString(u"sk\0live"_s) << api;
    QTest::newRow("api key with DEL") << u"api"_s << u"sk\x7flive"_s << api;
    // This and the next row lie outside ASCII: the refusal also covers the upper control
    // characters and Unicode's own line separator.
    QTest::newRow("api key with next line U+0085") << u"api"_s << u"sk\u0085live"_s << api;
    QTest::newRow("api key with line separator U+2028") << u"api"_s << u"sk\u2028live"_s << api;
    QTest::newRow("profile key with a header") << u"profile"_s << u"pk\nX-Other: 2"_s << profile;
    QTest::newRow("profile key ending in a line break") << u"profile"_s << u"pk\n"_s << profile;
    QTest::newRow("profile key with a carriage return") << u"profile"_s << u"p\rk"_s << profile;
    QTest::newRow("x key with a line break") << u"xKey"_s << u"xk\nX-Other: 2"_s << xApp;
    QTest::newRow("x secret ending in a line break") << u"xSecret"_s << u"xs\n"_s << xApp;
}

// Exactly one of the four values is bad in each row and the others are sendable, so the expected
// text can only come from that one. Posting uses all four, asking for accounts uses the API and
// profile keys, and uploading takes the API key alone.
void TestAyrshare::unsendableKeys()
{
    QFETCH(QString, which);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(Ayrshare::isSendable(value), false);
    // Good replies are waiting so that a key wrongly let through would lead to a success, which
    // the comparison of failure texts reports clearly.
    for (int i = 0; i < 3; ++i)
        service->enqueue(Fake::Reply::json(200, R"({"status": "success", "activeSocialAccounts": []})"));

    const QString apiKey = which == u"api" ? value : key;
    const QString profileKey = which == u"profile" ? value : u"PK"_s;
    const Ayrshare::XApp xApp{which == u"xKey" ? value : u"xk"_s, which == u"xSecret" ? value : u"xs"_s};
    // X has to be among the channels, because otherwise the X app's keys would not be looked at
    // and those rows would not fail.
    Ayrshare::Job j = job({Channel::instagram, Channel::x});
    j.profileKey = profileKey;
    QCOMPARE(test::failureOf(Ayrshare::post(connection(), j, apiKey, xApp)), expected);
    if (which == u"api" || which == u"profile")
        QCOMPARE(test::failureOf(Ayrshare::connectedAccounts(connection(), apiKey, profileKey)), expected);
    if (which == u"api")
        QCOMPARE(test::failureOf(Ayrshare::upload(connection(), makeFile(u"k.jpg"_s, "x"), apiKey)),
                 expected);
    QCOMPARE(service->requests.size(), 0); // refused before anything was sent

    // The X app's keys matter only to a post on X.
    if (which.startsWith(u'x')) {
        (void)test::run(Ayrshare::post(connection(), job({Channel::instagram}), key, xApp));
        QCOMPARE(service->requests.size(), 1);
    }
}

// The credentials travel only if X is among the post's channels, alone or with others.
void TestAyrshare::xAppHeaders_data()
{
    QTest::addColumn<QList<Channel>>("channels");
    QTest::addColumn<bool>("withHeaders");
    using C = Channel;
    QTest::newRow("x alone") << QList<C>{C::x} << true;
    QTest::newRow("x among others") << QList<C>{C::instagram, C::x, C::whatsapp} << true;
    QTest::newRow("no x") << QList<C>{C::instagram, C::facebook} << false;
    // The request is still sent when the job holds only a channel that does not appear in
    // "platforms": the test expects four requests in this row too.
    QTest::newRow("hand-offs only") << QList<C>{C::whatsapp} << false;
}

void TestAyrshare::xAppHeaders()
{
    QFETCH(QList<Channel>, channels);
    QFETCH(bool, withHeaders);
    const Ayrshare::XApp xApp{u"x-app-key-1"_s, u"x-app-secret-2"_s};

    // Asking for the accounts and uploading never carry them, whatever the post goes to.
    service->enqueue(Fake::Reply::json(200, R"({"activeSocialAccounts": ["twitter"]})"));
    (void)test::run(Ayrshare::connectedAccounts(connection(), key, QString()));
    service->enqueue(
        Fake::Reply::json(200, QJsonDocument(QJsonObject{{u"uploadUrl"_s, service->url(u"/put"_s).toString()},
                                                         {u"accessUrl"_s, u"https://cdn/a.jpg"_s}})
                                   .toJson()));
    // An upload takes two replies, the address above and this one for the transfer.
    service->enqueue(Fake::Reply::text(200, ""));
    (void)test::run(Ayrshare::upload(connection(), makeFile(u"a.jpg"_s, "jpeg"), key));
    service->enqueue(Fake::Reply::json(200, R"({"status": "success"})"));
    (void)test::run(Ayrshare::post(connection(), job(channels), key, xApp));

    QCOMPARE(service->requests.size(), 4);
    // The requests are numbered in the order made: 0 asks for the accounts, 1 for the upload
    // address, 2 is the transfer and 3 the post. Only the last may carry the credentials.
    for (int i = 0; i < 3; ++i) {
        QVERIFY(!service->requests[i].has("X-Twitter-OAuth1-Api-Key"));
        QVERIFY(!service->requests[i].has("X-Twitter-OAuth1-Api-Secret"));
    }
    QCOMPARE(service->requests[2].method, QByteArray("PUT"));
    const Fake::Request &post = service->requests[3];
    QCOMPARE(post.has("X-Twitter-OAuth1-Api-Key"), withHeaders);
    QCOMPARE(post.has("X-Twitter-OAuth1-Api-Secret"), withHeaders);
    if (withHeaders) {
        QCOMPARE(post.header("X-Twitter-OAuth1-Api-Key"), QByteArray("x-app-key-1"));
        QCOMPARE(post.header("X-Twitter-OAuth1-Api-Secret"), QByteArray("x-app-secret-2"));
    }
    // The credentials belong in headers; this covers the rows in which they must not appear at all
    // as well as those with headers.
    QVERIFY(!post.body.contains("x-app-"));
}

namespace {
// A Qt message handler is a plain function and cannot capture anything, so the list it fills is
// reached through this pointer. While it is null, messages are dropped.
QStringList *logged = nullptr;
void recordMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (logged)
        logged->append(message);
}
} // namespace

// Checks three ways the credentials could surface: the detail of a result, the text of a network
// failure, and anything logged during the calls. Debug output is switched on for all categories so
// that the network layer's messages are recorded too.
void TestAyrshare::xAppCredentialsNeverShown()
{
    const Ayrshare::XApp xApp{u"x-app-key-1"_s, u"x-app-secret-2"_s};
    QStringList messages;
    logged = &messages;
    QLoggingCategory::setFilterRules(u"*.debug=true"_s);
    const QtMessageHandler previous = qInstallMessageHandler(recordMessage);

    // The service quotes what it was sent, and the network fails: neither shows the credentials.
    service->enqueue(Fake::Reply::json(
        500,
        R"({"status": "error", "errors": [{"platform": "twitter", "message": "bad x-app-key-1 / x-app-secret-2"}]})"));
    // The error quotes both values, and each is replaced on its own, giving two groups of bullets
    // in the detail.
    const QList<PostResult> answer = test::run(Ayrshare::post(connection(), job({Channel::x}), key, xApp));
    service->enqueue(Fake::Reply::closeConnection());
    const QString failure = test::failureOf(Ayrshare::post(connection(), job({Channel::x}), key, xApp));

    // The handler and the rules are put back before the first comparison, since a failing one
    // returns at once and would leave them in place for later tests. The handler goes before the
    // pointer is cleared, and both before the local list is destroyed.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    logged = nullptr;
    QCOMPARE(summary(answer), QStringList{u"X fail bad ••• / •••"_s});
    QVERIFY(!failure.contains(u"x-app-"_s));
    for (const QString &m : messages)
        QVERIFY2(!m.contains(u"x-app-"_s), qPrintable(m));
}

// A text in "message" is preferred; otherwise only the first entry of "errors" is consulted. If
// that entry is not an object, a later one with a message is not searched for, and the outcome is
// no message.
void TestAyrshare::messageExtraction_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message"); // null: none
    QTest::newRow("message") << QByteArray(R"({"message": "a", "errors": [{"message": "b"}]})") << u"a"_s;
    QTest::newRow("first error") << QByteArray(R"({"errors": [{"message": "b"}, {"message": "c"}]})")
                                 << u"b"_s;
    QTest::newRow("message not text")
        << QByteArray(R"({"message": 1, "errors": [{"message": "b"}]})") << u"b"_s;
    QTest::newRow("first error not an object")
        << QByteArray(R"({"errors": ["b", {"message": "c"}]})") << QString();
    QTest::newRow("empty errors") << QByteArray(R"({"errors": []})") << QString();
    QTest::newRow("array") << QByteArray(R"([{"message": "a"}])") << QString();
    QTest::newRow("html") << QByteArray("<html>") << QString();
}

void TestAyrshare::messageExtraction()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    const auto actual = Ayrshare::message(body);
    // A null text stands for no message, which keeps it distinct from a message that is present
    // but empty.
    QCOMPARE(actual.has_value(), !message.isNull());
    if (actual)
        QCOMPARE(*actual, message);
}

// The class with Q_OBJECT is defined in this source file rather than in a header, so the generated
// moc code has to be included after it; without that its meta-object would be undefined at link
// time.
LUMEN_TEST_MAIN(TestAyrshare)
#include "tst_ayrshare.moc"
