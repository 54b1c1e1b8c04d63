#include "MemoryCredentialStore.h"
#include "TestEnvironment.h"

#include "app/PublishStore.h"
#include "model/Secrets.h"

#include <QGuiApplication>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

const QDateTime now = QDateTime(QDate(2026, 3, 14), QTime(8, 5), Qt::UTC);

// One composed post; each table row changes what matters for its case.
struct Composer
{
    ChannelSet channels;
    PostType type = PostType::post;
    Ratio ratio = Ratio::feed;
    std::optional<MediaItem::Kind> media = MediaItem::Kind::video;
    QString caption = u"Hallo"_s;
    MusicMode music = MusicMode::original;
    bool musicFile = false;
    When when = When::now;
    int scheduleSeconds = 3600;
    QString apiKey = u"KEY"_s;
    QString xApiKey = u"xk"_s;
    QString xApiSecret = u"xs"_s;
    std::optional<QSet<QString>> connected;
    QString firstComment;
    QString altText; // the medium's description
    QMap<Channel, QString> texts; // adapted texts
    bool ownTexts = true;         // the switch, when there are adapted texts
};

} // namespace

Q_DECLARE_METATYPE(Composer)

class TestNotes : public QObject
{
    Q_OBJECT

    std::shared_ptr<test::MemoryCredentialStore> credentials;
    std::unique_ptr<PublishStore> store;

    void compose(const Composer &c)
    {
        Secrets::set(c.apiKey, Secrets::apiKeyEntry.toString());
        Secrets::set(c.xApiKey, Secrets::xApiKeyEntry.toString());
        Secrets::set(c.xApiSecret, Secrets::xApiSecretEntry.toString());
        store->setChannels(c.channels);
        store->setPostType(c.type);
        store->setRatio(c.ratio);
        std::optional<MediaItem> medium;
        if (c.media) {
            medium.emplace();
            medium->url = QUrl::fromLocalFile(u"/tmp/m"_s);
            medium->kind = *c.media;
            medium->size = {1080, 1920};
            medium->duration = c.media == MediaItem::Kind::video ? 10.0 : 0.0;
        }
        store->setMedia(medium);
        if (c.media)
            store->setAltText(0, c.altText);
        store->setCaption(c.caption);
        store->clearNetworkTexts();
        for (auto it = c.texts.cbegin(); it != c.texts.cend(); ++it)
            store->setNetworkText(it.key(), *it);
        store->setOwnTexts(!c.texts.isEmpty() && c.ownTexts);
        store->setFirstComment(c.firstComment);
        store->setMusic(c.music);
        store->setMusicURL(c.musicFile ? std::optional(QUrl::fromLocalFile(u"/tmp/song.mp3"_s))
                                       : std::nullopt);
        store->setWhen(c.when);
        store->setScheduleDate(now.addSecs(c.scheduleSeconds));
        store->setConnected(c.connected);
    }

private Q_SLOTS:
    void initTestCase()
    {
        test::resetUserState();
        credentials = std::make_shared<test::MemoryCredentialStore>();
        Secrets::install(credentials);
        PublishStore::Services services;
        services.clock = [] {
            return now;
        };
        store = std::make_unique<PublishStore>(services);
    }

    void notes_data();
    void notes();
    void notesReadTheSecretOnlyOnce();
    void whatGoesAlong_data();
    void whatGoesAlong();
    void channelLists_data();
    void channelLists();
    void youtubeTitle_data();
    void youtubeTitle();
    void youtubeTitleFallsBackToTheCustomer();
    void postButtonTitle_data();
    void postButtonTitle();
};

void TestNotes::notes_data()
{
    QTest::addColumn<Composer>("composer");
    QTest::addColumn<QStringList>("expected");

    using C = Channel;
    using K = MediaItem::Kind;
    const QSet<QString> all{u"instagram"_s, u"tiktok"_s,  u"twitter"_s, u"facebook"_s,
                            u"linkedin"_s,  u"youtube"_s, u"threads"_s};
    // X weighs its characters; the note names that unit.
    const auto tooLong = [](const char *name, int over) {
        const bool weighted = QLatin1StringView(name) == "X"_L1;
        const QString unit = !weighted ? u"Zeichen"_s : over == 1 ? u"gewichtetes Zeichen"_s : u"gewichtete Zeichen"_s;
        return u"Text ist für "_s + QLatin1StringView(name) + u' ' + QString::number(over) + u' ' + unit +
               u" zu lang."_s;
    };
    Composer c;

    c = {};
    QTest::newRow("nothing chosen") << c << QStringList();

    c = {};
    c.channels = {C::tiktok};
    c.type = PostType::story;
    c.media = K::image;
    QTest::newRow("no channel takes stories")
        << c << QStringList{u"Keiner der gewählten Kanäle kann Storys."_s};

    c = {};
    c.channels = {C::instagram};
    c.type = PostType::story;
    c.media = std::nullopt;
    QTest::newRow("story without medium")
        << c << QStringList{u"Für eine Story brauchst du ein Bild oder Video."_s};

    c.media = K::image;
    QTest::newRow("story with image") << c << QStringList();

    c = {};
    c.channels = {C::youtube, C::instagram};
    c.type = PostType::reel;
    c.media = K::image;
    QTest::newRow("reel with image") << c << QStringList{u"Reels und Shorts brauchen ein Video."_s};

    c = {};
    c.channels = {C::youtube, C::instagram};
    c.media = K::image;
    QTest::newRow("post with image for youtube") << c << QStringList{u"YouTube braucht ein Video."_s};

    c = {};
    c.channels = {C::youtube, C::instagram, C::tiktok};
    c.media = std::nullopt;
    c.ratio = Ratio::wide;
    QTest::newRow("post without medium, wide")
        << c
        << QStringList{u"YouTube braucht ein Video."_s, u"Instagram braucht ein Bild oder Video."_s,
                       u"TikTok braucht ein Video oder Foto."_s,
                       u"16:9 wird auf TikTok mit schwarzen Balken gezeigt. Besser 9:16."_s};

    c = {};
    c.channels = {C::tiktok};
    c.ratio = Ratio::wide;
    QTest::newRow("wide video on tiktok")
        << c << QStringList{u"16:9 wird auf TikTok mit schwarzen Balken gezeigt. Besser 9:16."_s};

    c.type = PostType::job;
    QTest::newRow("job: tiktok is no target")
        << c << QStringList{u"Keiner der gewählten Kanäle kann Stellenanzeigen."_s};

    c = {};
    c.channels = {C::threads, C::x};
    c.caption = QString(501, u'a');
    QTest::newRow("501 characters") << c << QStringList{tooLong("X", 221), tooLong("Threads", 1)};

    c.caption = QString(281, u'a');
    QTest::newRow("281 characters") << c << QStringList{tooLong("X", 1)};

    // Each network counts its own way: X weighs an emoji 2, Threads counts its 4 UTF-8 bytes.
    c.caption = QString(u"😀"_s).repeated(280);
    QTest::newRow("280 emoji") << c << QStringList{tooLong("X", 280), tooLong("Threads", 620)};
    c.caption = QString(u"😀"_s).repeated(140);
    QTest::newRow("140 emoji fit X, not Threads") << c << QStringList{tooLong("Threads", 60)};

    c = {};
    c.channels = {C::x, C::facebook};
    c.caption = QString(63207, u'a');
    QTest::newRow("over facebook's limit")
        << c << QStringList{tooLong("X", 63207 - 280), tooLong("Facebook", 1)};

    c = {};
    c.channels = {C::instagram};
    c.music = MusicMode::own;
    QTest::newRow("own music without file") << c << QStringList{u"Wähl eine Musik-Datei aus."_s};
    c.musicFile = true;
    QTest::newRow("own music with file") << c << QStringList();
    c.media = K::image;
    QTest::newRow("own music on image") << c << QStringList{u"Musik geht nur bei Videos."_s};
    c.type = PostType::story;
    c.media = std::nullopt;
    c.musicFile = false;
    QTest::newRow("own music, nothing loaded")
        << c << QStringList{u"Für eine Story brauchst du ein Bild oder Video."_s};

    c = {};
    c.channels = {C::instagram};
    c.when = When::later;
    c.scheduleSeconds = 30;
    QTest::newRow("planned 30 s ahead")
        << c << QStringList{u"Der geplante Zeitpunkt liegt in der Vergangenheit."_s};
    c.scheduleSeconds = 60;
    QTest::newRow("planned exactly 60 s ahead") << c << QStringList();
    c.when = When::now;
    c.scheduleSeconds = -100;
    QTest::newRow("past time ignored when posting now") << c << QStringList();

    c = {};
    c.channels = {C::whatsapp};
    c.apiKey.clear();
    QTest::newRow("whatsapp needs no key") << c << QStringList();

    c = {};
    c.channels = {C::instagram, C::whatsapp};
    c.apiKey.clear();
    c.connected = QSet<QString>();
    c.music = MusicMode::own;
    QTest::newRow("no key: last note, no connection note")
        << c
        << QStringList{u"Wähl eine Musik-Datei aus."_s,
                       u"Posting-Dienst noch nicht verbunden (Einstellungen › API-Schlüssel)."_s};

    c = {};
    c.channels = {C::instagram, C::x, C::whatsapp};
    c.connected = QSet<QString>();
    QTest::newRow("nothing connected")
        << c
        << QStringList{u"Instagram, X sind noch nicht verbunden – oben auf „Konten verbinden“ klicken."_s};
    c.connected = QSet<QString>{u"instagram"_s, u"x"_s};
    QTest::newRow("x is twitter to the service")
        << c << QStringList{u"X ist noch nicht verbunden – oben auf „Konten verbinden“ klicken."_s};
    c.connected = all;
    QTest::newRow("all connected") << c << QStringList();
    c.connected = std::nullopt;
    QTest::newRow("connection unknown") << c << QStringList();

    const QString xApp = u"X braucht die Schlüssel deiner eigenen X-App (Einstellungen)."_s;
    c = {};
    c.channels = {C::x};
    c.xApiKey.clear();
    QTest::newRow("x without its app's key") << c << QStringList{xApp};
    c.xApiKey = u"xk"_s;
    c.xApiSecret.clear();
    QTest::newRow("x without its app's secret") << c << QStringList{xApp};
    c.xApiKey.clear();
    c.channels = {C::instagram, C::whatsapp};
    QTest::newRow("x app keys unneeded without x") << c << QStringList();
    c.channels = {C::x};
    c.type = PostType::story;
    QTest::newRow("x chosen but no target")
        << c << QStringList{u"Keiner der gewählten Kanäle kann Storys."_s};
    c = {};
    c.channels = {C::instagram, C::x};
    c.apiKey.clear();
    c.xApiSecret.clear();
    c.connected = QSet<QString>();
    QTest::newRow("x note last, after the key note")
        << c << QStringList{u"Posting-Dienst noch nicht verbunden (Einstellungen › API-Schlüssel)."_s, xApp};

    c = {};
    c.channels = {C::instagram, C::tiktok,  C::x,       C::facebook,
                  C::linkedin,  C::youtube, C::threads, C::whatsapp};
    c.xApiKey.clear();
    c.type = PostType::reel;
    c.media = std::nullopt;
    c.caption = QString(300, u'b');
    c.music = MusicMode::own;
    c.when = When::later;
    c.scheduleSeconds = 0;
    c.connected = QSet<QString>{u"instagram"_s};
    QTest::newRow("everything at once, in order")
        << c
        << QStringList{
               u"Reels und Shorts brauchen ein Video."_s, tooLong("X", 20),
               u"Der geplante Zeitpunkt liegt in der Vergangenheit."_s,
               u"TikTok, X, Facebook, LinkedIn, YouTube, Threads sind noch nicht verbunden – oben auf "
               u"„Konten verbinden“ klicken."_s,
               xApp};
}

void TestNotes::notes()
{
    QFETCH(Composer, composer);
    QFETCH(QStringList, expected);
    compose(composer);
    QCOMPARE(store->notes(), expected);
}

void TestNotes::notesReadTheSecretOnlyOnce()
{
    Composer c;
    c.channels = {Channel::instagram};
    compose(c);
    const int reads = credentials->reads;
    for (int i = 0; i < 5; ++i)
        (void)store->notes();
    QCOMPARE(credentials->reads, reads);
}

// The first comment and the pictures' descriptions: their limits block, the networks that take
// neither are named in a hint, a comment under a post of no words blocks.
void TestNotes::whatGoesAlong_data()
{
    QTest::addColumn<Composer>("composer");
    QTest::addColumn<QStringList>("notes");
    QTest::addColumn<QStringList>("hints");

    using C = Channel;
    using K = MediaItem::Kind;
    Composer c;

    c = {};
    c.channels = {C::instagram, C::youtube, C::threads, C::whatsapp};
    c.firstComment = u"Mehr im Link"_s;
    QTest::newRow("comment: youtube and threads take none, the hand-off is no network")
        << c << QStringList() << QStringList{u"Der erste Kommentar geht nicht an YouTube und Threads."_s};
    c.firstComment.clear();
    QTest::newRow("no comment, no hint") << c << QStringList() << QStringList();

    c = {};
    c.channels = {C::instagram, C::linkedin};
    c.firstComment = QString(2197, u'k');
    QTest::newRow("comment over instagram's and linkedin's bounds")
        << c
        << QStringList{u"Der erste Kommentar ist für Instagram 1 Zeichen zu lang."_s,
                       u"Der erste Kommentar ist für LinkedIn 947 Zeichen zu lang."_s}
        << QStringList();
    c.firstComment = QString(1250, u'k');
    QTest::newRow("comment within both") << c << QStringList() << QStringList();

    c = {};
    c.channels = {C::instagram, C::facebook, C::threads};
    c.type = PostType::story;
    c.firstComment = u"Mehr im Link"_s;
    c.media = K::image;
    // Threads takes no stories at all: no target, nothing said of it.
    QTest::newRow("a story takes no comment")
        << c << QStringList() << QStringList{u"Der erste Kommentar geht nicht an Instagram und Facebook."_s};

    c = {};
    c.channels = {C::linkedin, C::facebook};
    c.caption.clear();
    c.firstComment = u"Mehr im Link"_s;
    QTest::newRow("comment under a post of no words")
        << c
        << QStringList{u"Es gibt einen ersten Kommentar, aber keinen Beitragstext – der Beitrag selbst bliebe "
                       u"ohne Worte."_s}
        << QStringList();
    c.channels = {C::threads};
    c.caption = u"Hallo"_s;
    QTest::newRow("comment with words, for a network that takes none")
        << c << QStringList() << QStringList{u"Der erste Kommentar geht nicht an Threads."_s};

    c = {};
    c.channels = {C::instagram, C::facebook, C::tiktok, C::threads, C::linkedin, C::whatsapp};
    c.media = K::image;
    c.altText = u"Das Team vor der Halle"_s;
    // In the targets' order, as the other notes name networks.
    QTest::newRow("descriptions: tiktok, facebook and threads take none")
        << c << QStringList()
        << QStringList{u"Bildbeschreibungen gehen nicht an TikTok, Facebook und Threads."_s};
    c.altText = QString(1001, u'b');
    QTest::newRow("description over instagram's bound")
        << c << QStringList{u"Eine Bildbeschreibung ist für Instagram 1 Zeichen zu lang."_s}
        << QStringList{u"Bildbeschreibungen gehen nicht an TikTok, Facebook und Threads."_s};
    c.altText.clear();
    QTest::newRow("no description, no hint") << c << QStringList() << QStringList();
    c.media = K::video;
    c.altText = QString(1001, u'b');
    QTest::newRow("a video's description is none")
        << c << QStringList() << QStringList();

    // Each network's own text is counted as that network counts, and blocks only that network.
    c = {};
    c.media.reset(); // a post of words alone: nothing else said about X
    c.channels = {C::x, C::linkedin};
    c.texts = {{C::x, QString(150, QChar(0x1F353))}}; // 150 strawberries weigh 300 on X
    QTest::newRow("x's own text over its bound, the caption fits")
        << c << QStringList{u"Text ist für X 20 gewichtete Zeichen zu lang."_s} << QStringList();
    c.ownTexts = false;
    QTest::newRow("the switch off: the caption counts") << c << QStringList() << QStringList();
    c = {};
    c.media.reset();
    c.channels = {C::x, C::linkedin};
    c.caption = QString(150, QChar(0x1F353));
    c.texts = {{C::x, u"Kurz"_s}};
    QTest::newRow("the caption over x's bound, x's own text fits") << c << QStringList() << QStringList();
    c = {};
    c.media.reset();
    c.channels = {C::x, C::linkedin};
    c.texts = {{C::linkedin, u"  "_s}};
    QTest::newRow("an own text left empty")
        << c << QStringList{u"LinkedIn bekäme keinen Text – eigenen Text schreiben oder „Wie Haupttext“ wählen."_s}
        << QStringList();
}

void TestNotes::whatGoesAlong()
{
    QFETCH(Composer, composer);
    QFETCH(QStringList, notes);
    QFETCH(QStringList, hints);
    compose(composer);
    QCOMPARE(store->notes(), notes);
    QCOMPARE(store->hints(), hints);
}

void TestNotes::channelLists_data()
{
    QTest::addColumn<ChannelSet>("chosen");
    QTest::addColumn<PostType>("type");
    QTest::addColumn<QList<Channel>>("targets");
    QTest::addColumn<QList<Channel>>("skipped");
    QTest::addColumn<int>("visible");

    using C = Channel;
    const ChannelSet all(EnumCases<C>::values.begin(), EnumCases<C>::values.end());
    QTest::newRow("nothing") << ChannelSet() << PostType::post << QList<C>() << QList<C>() << 8;
    QTest::newRow("all, post") << all << PostType::post
                               << QList<C>{C::instagram, C::tiktok,  C::x,       C::facebook,
                                           C::linkedin,  C::youtube, C::threads, C::whatsapp}
                               << QList<C>() << 8;
    QTest::newRow("all, story") << all << PostType::story << QList<C>{C::instagram, C::facebook}
                                << QList<C>{C::tiktok, C::x, C::linkedin, C::youtube, C::threads, C::whatsapp}
                                << 8;
    QTest::newRow("all, job") << all << PostType::job
                              << QList<C>{C::instagram, C::x,        C::facebook, C::linkedin,
                                          C::threads,   C::whatsapp, C::indeed}
                              << QList<C>{C::tiktok, C::youtube} << 9;
    QTest::newRow("indeed hidden outside jobs")
        << ChannelSet{C::indeed, C::x} << PostType::reel << QList<C>{C::x} << QList<C>() << 8;
}

void TestNotes::channelLists()
{
    QFETCH(ChannelSet, chosen);
    QFETCH(PostType, type);
    QFETCH(QList<Channel>, targets);
    QFETCH(QList<Channel>, skipped);
    QFETCH(int, visible);
    store->setChannels(chosen);
    store->setPostType(type);
    QCOMPARE(store->targets(), targets);
    QCOMPARE(store->skipped(), skipped);
    QCOMPARE(store->visibleChannels().size(), visible);
    QCOMPARE(store->isVertical(), type == PostType::story || type == PostType::reel);
}

void TestNotes::youtubeTitle_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("title");

    QTest::newRow("first line") << u"Sommerfest\nmehr"_s << u"Sommerfest"_s;
    QTest::newRow("empty lines, spaces") << u"\n\n  Sommerfest \t\nmehr\nnoch mehr"_s << u"Sommerfest"_s;
    QTest::newRow("crlf") << u"\r\n\r\nSommerfest\r\nx"_s << u"Sommerfest"_s;
    QTest::newRow("unicode breaks") << u"\u2028\u0085Sommer\u2029fest"_s << u"Sommer"_s;
    QTest::newRow("vertical tab and form feed") << u"\u000bA\u000cB"_s << u"A"_s;
    QTest::newRow("no-break spaces trimmed") << u"\u00a0\u3000Fest\u202f"_s << u"Fest"_s;
    QTest::newRow("first 100 of 150") << QString(150, u'x') << QString(100, u'x');
    QTest::newRow("clusters count as one")
        << QString(u"e\u0301"_s).repeated(120) << QString(u"e\u0301"_s).repeated(100);
}

void TestNotes::youtubeTitle()
{
    QFETCH(QString, caption);
    QFETCH(QString, title);
    store->setCaption(caption);
    QCOMPARE(store->youtubeTitle(), title);
}

void TestNotes::youtubeTitleFallsBackToTheCustomer()
{
    const QString customer = store->currentProfile()->name;
    store->setCaption(u"   \nzweite Zeile"_s); // a first line of spaces gives the name, not line two
    QCOMPARE(store->youtubeTitle(), customer);
    store->setCaption(QString());
    QCOMPARE(store->youtubeTitle(), customer);
    const auto current = store->currentID();
    store->setCurrentID(std::nullopt);
    QCOMPARE(store->youtubeTitle(), u"Brightfin"_s);
    store->setCurrentID(current);
}

void TestNotes::postButtonTitle_data()
{
    QTest::addColumn<ChannelSet>("chosen");
    QTest::addColumn<PostType>("type");
    QTest::addColumn<When>("when");
    QTest::addColumn<QString>("title");

    using C = Channel;
    const ChannelSet all(EnumCases<C>::values.begin(), EnumCases<C>::values.end());
    QTest::newRow("nothing") << ChannelSet() << PostType::post << When::now << u"Auf 0 Kanälen posten"_s;
    QTest::newRow("one") << ChannelSet{C::x} << PostType::post << When::now << u"Auf 1 Kanal posten"_s;
    QTest::newRow("three") << ChannelSet{C::x, C::threads, C::facebook} << PostType::post << When::now
                           << u"Auf 3 Kanälen posten"_s;
    QTest::newRow("all eight visible") << all << PostType::post << When::now << u"Überall posten"_s;
    QTest::newRow("story never everywhere")
        << all << PostType::story << When::now << u"Auf 2 Kanälen posten"_s;
    QTest::newRow("job never everywhere") << all << PostType::job << When::now << u"Auf 7 Kanälen posten"_s;
    QTest::newRow("later") << ChannelSet() << PostType::post << When::later << u"Einplanen"_s;
}

void TestNotes::postButtonTitle()
{
    QFETCH(ChannelSet, chosen);
    QFETCH(PostType, type);
    QFETCH(When, when);
    QFETCH(QString, title);
    store->setChannels(chosen);
    store->setPostType(type);
    store->setWhen(when);
    QCOMPARE(store->postButtonTitle(), title);
}

LUMEN_TEST_MAIN(TestNotes)
#include "tst_notes.moc"
