/*
 * Pins down how import text becomes profiles, from the smallest step to the largest: a key to its
 * field, a channel list to channels, whole texts to customers with captions, then the remaining
 * values, the example template and very large inputs. The tests call the ProfileImport functions
 * directly and share nothing but a constant list, so they can run in any order. Merging with
 * customers that already exist is not part of parsing, which is why equal names stay separate
 * here.
 */
#include "TestEnvironment.h"

#include "import/ProfileImport.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;
using ProfileImport::Field;

namespace {

// What a customer gets without a usable channel line. Lists compare by position, so the order
// counts. Indeed is a known channel word but is not among these defaults.
const QList<Channel> defaultChannels{Channel::instagram, Channel::tiktok,   Channel::x,
                                     Channel::facebook,  Channel::linkedin, Channel::youtube,
                                     Channel::threads,   Channel::whatsapp};

} // namespace

class TestProfileImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keys_data()
    {
        QTest::addColumn<QString>("key");
        // The field travels as an int so that one column can also say "none". This holds as long
        // as no Field has a negative value.
        QTest::addColumn<int>("field"); // -1: no key
        const std::pair<const char *, Field> rows[] = {
            {"Kunde", Field::name},
            {"Firma", Field::name},
            {"Customer", Field::name},
            {"Kanäle", Field::channels},
            {"KANÄLE", Field::channels},
            {"Kanale", Field::channels},
            {"Plattformen", Field::channels},
            {"Netzwerke", Field::channels},
            {"Caption", Field::text},
            {"Beschreibung", Field::text},
            {"Tags", Field::hashtags},
            {"Standort", Field::location},
            {"Ort", Field::location},
            {"Typ", Field::type},
            {"Art", Field::type},
            {"Seitenverhältnis", Field::format},
            {"Ton", Field::music},
            {"Musik", Field::music},
            {"Profil-Schlüssel", Field::key},
            {"Profile Key", Field::key},
            {"Profilkey", Field::key},
            {"E-Mail", Field::secret},
            {"PW", Field::secret},
            {"Benutzername", Field::secret},
            {"Login", Field::secret},
            {"Kennwort", Field::secret},
            {" Pass 2 ", Field::secret},
        };
        for (const auto &[key, f] : rows)
            QTest::newRow(key) << QString::fromUtf8(key) << int(f);
        // The whole key has to match: "Kanäle!!x" is not taken for "Kanäle" because it starts that
        // way. "http" matters because a web address in a text has a colon right after it.
        for (const char *none : {"Wichtig", "", "Straße", "Kanäle!!x", "http"})
            QTest::newRow(none) << QString::fromUtf8(none) << -1;
    }

    void keys()
    {
        QFETCH(QString, key);
        QFETCH(int, field);
        const auto actual = ProfileImport::field(key);
        // Presence is compared first. A mismatch returns here, so the value below is only read
        // when one was expected.
        QCOMPARE(actual.has_value(), field >= 0);
        if (actual)
            QCOMPARE(int(*actual), field);
    }

    void channelWords_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QList<Channel>>("channels");
        // Only separators split the value. "und" is none, so the whole phrase is one unknown word
        // and the result is empty.
        QTest::newRow("no separator") << u"Instagram und TikTok"_s << QList<Channel>();
        // "TT" is no known alias. An unknown piece is dropped without spoiling the others.
        QTest::newRow("ig; tt") << u"IG; TT"_s << QList<Channel>{Channel::instagram};
        // The result has a fixed order, not that of the text: TikTok is written first but comes
        // second, and its repetition is dropped.
        QTest::newRow("order and duplicates")
            << u"TikTok, Instagram, tiktok"_s << QList<Channel>{Channel::instagram, Channel::tiktok};
        // Slashes separate as well as commas. Seven pieces give six channels because "wa" and
        // "WhatsApp Business" are the same one.
        QTest::newRow("aliases") << u"insta / twitter / fb / yt / wa / WhatsApp Business, Indeed"_s
                                 << QList<Channel>{Channel::instagram, Channel::x,        Channel::facebook,
                                                   Channel::youtube,   Channel::whatsapp, Channel::indeed};
        QTest::newRow("empty pieces") << u",,; x ;"_s << QList<Channel>{Channel::x};
    }

    void channelWords()
    {
        QFETCH(QString, value);
        QFETCH(QList<Channel>, channels);
        QCOMPARE(ProfileImport::channels(value), channels);
    }

    void blocks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("firstCaption");
        QTest::addColumn<bool>("secrets");

        // Lines before the first customer belong to nobody. That includes the password, so it does
        // not set the secrets flag either.
        QTest::newRow("keys before the first customer")
            << u"Text: vorher\nPasswort: geheim\nKunde: A\n"_s << QStringList{u"A"_s} << QString() << false;
        // An empty "Kunde:" closes A without opening another customer. The empty caption proves
        // that "verloren" did not land in A.
        QTest::newRow("empty customer name starts none")
            << u"Kunde: A\nKunde:\nText: verloren\nKunde: B\nText: da"_s << QStringList{u"A"_s, u"B"_s}
            << QString() << false;
        QTest::newRow("paragraphs in a text") << u"Kunde: A\nText: Hallo\nWelt\n\nTschüss"_s
                                              << QStringList{u"A"_s} << u"Hallo\nWelt\n\nTschüss"_s << false;
        // Once another key has ended the text, a following plain line does not resume it.
        QTest::newRow("a key inside a text ends it")
            << u"Kunde: A\nText: Hallo\nOrt: Markt\nnicht mehr Text"_s << QStringList{u"A"_s} << u"Hallo"_s
            << false;
        QTest::newRow("name inside a text starts a customer")
            << u"Kunde: A\nText: Hallo\nName: Max\nmehr"_s << QStringList{u"A"_s, u"Max"_s} << u"Hallo"_s
            << false;
        // A colon alone ends nothing: "Wichtig" is no known key, so its line continues the
        // caption.
        QTest::newRow("unknown key stays text")
            << u"Kunde: A\nText: Hallo\nWichtig: morgen zu"_s << QStringList{u"A"_s}
            << u"Hallo\nWichtig: morgen zu"_s << false;
        // Continued hashtag lines are joined with a space and follow the text after one blank
        // line. Without a text, as in the next row, that blank line is left out.
        QTest::newRow("hashtags continue") << u"Kunde: A\nText: Hallo\nHashtags: #a\n#b #c"_s
                                           << QStringList{u"A"_s} << u"Hallo\n\n#a #b #c"_s << false;
        QTest::newRow("hashtags without text")
            << u"Kunde: A\nHashtags: #a\n#b #c"_s << QStringList{u"A"_s} << u"#a #b #c"_s << false;
        // "# Notiz" and a lone "#" are comments and vanish, while "#Notiz" without the space is a
        // hashtag and stays in the text.
        QTest::newRow("comments and hash lines") << u"Kunde: A\nText: eins\n# Notiz\n#Notiz\n#"_s
                                                 << QStringList{u"A"_s} << u"eins\n#Notiz"_s << false;
        // After "---" nothing belongs to A any more, not even a line with a valid key, until a new
        // customer begins.
        QTest::newRow("block end") << u"Kunde: A\nText: eins\n---\nzwei\nText: drei"_s << QStringList{u"A"_s}
                                   << u"eins"_s << false;
        QTest::newRow("e-mail is a secret")
            << u"Kunde: A\nE-Mail: info@x.de"_s << QStringList{u"A"_s} << QString() << true;
        QTest::newRow("empty password is none")
            << u"Kunde: A\nPasswort:"_s << QStringList{u"A"_s} << QString() << false;
        // The parser keeps both entries and their spelling. Joining them by name is up to the
        // import command.
        QTest::newRow("same name twice")
            << u"Kunde: A\n---\nKunde: a"_s << QStringList{u"A"_s, u"a"_s} << QString() << false;
        // CR and LF each end a line, so "\r\n" leaves an empty line in between and the caption
        // gets two breaks.
        QTest::newRow("crlf doubles line breaks")
            << u"Kunde: A\r\nText: eins\r\nzwei"_s << QStringList{u"A"_s} << u"eins\n\nzwei"_s << false;
        // U+2028, U+0085 and U+2029 end lines too, and the break inside the caption is stored as a
        // plain "\n".
        QTest::newRow("unicode line ends") << u"Kunde: A\u2028Text: eins\u0085zwei\u2029Ort: x"_s
                                           << QStringList{u"A"_s} << u"eins\nzwei"_s << false;
        QTest::newRow("only comments") << u"# nur\n# Kommentare"_s << QStringList() << QString() << false;
        QTest::newRow("colon first") << u": Kunde\nKunde: B"_s << QStringList{u"B"_s} << QString() << false;
        // The _s literal carries its length, so the nul characters reach the parser, which has to
        // keep them like any other character.
        QTest::newRow("nul bytes") << u"Kunde: A\0B\nText: x\0y"_s << QStringList{u"A\0B"_s} << u"x\0y"_s
                                   << false;
    }

    void blocks()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QFETCH(QString, firstCaption);
        QFETCH(bool, secrets);
        const ProfileImport::Result result = ProfileImport::parse(text);
        QStringList actual;
        for (const Profile &p : result.profiles)
            actual.append(p.name);
        QCOMPARE(actual, names);
        // Rows without customers have no caption to compare, and first() must not be called on an
        // empty list.
        if (!result.profiles.isEmpty())
            QCOMPARE(result.profiles.first().caption, firstCaption);
        QCOMPARE(result.skippedSecrets, secrets);
    }

    void values()
    {
        // Returns a copy of the profile, since the parse result it comes from is gone when the
        // lambda ends.
        const auto one = [](const QString &lines) {
            return ProfileImport::parse(u"Kunde: A\n"_s + lines).profiles.first();
        };
        const Profile plain = one(QString());
        Profile expected = ProfileImport::defaults(u"A"_s);
        // The identity is taken over from the parsed profile, so the comparison covers everything
        // but the id.
        expected.id = plain.id;
        QCOMPARE(plain, expected);
        QCOMPARE(plain.channels, defaultChannels);
        QCOMPARE(plain.ratio, Ratio::feed);

        // A story is portrait whatever its format line says. The same 16:9 counts for an ordinary
        // post in the next line.
        QCOMPARE(one(u"Art: Story\nFormat: 16:9"_s).ratio, Ratio::portrait);
        QCOMPARE(one(u"Art: Beitrag\nFormat: 16:9"_s).ratio, Ratio::wide);
        QCOMPARE(one(u"Format: 9x16"_s).ratio, Ratio::portrait);
        QCOMPARE(one(u"Format: 16 : 9"_s).ratio, Ratio::wide);
        // Only the small x works as a separator. A capital X or a word falls back to feed, as if
        // the line were absent.
        QCOMPARE(one(u"Format: 9X16"_s).ratio, Ratio::feed);
        QCOMPARE(one(u"Format: Hochformat"_s).ratio, Ratio::feed);
        QCOMPARE(one(u"Art: YouTube Shorts"_s).postType, PostType::reel);
        QCOMPARE(one(u"Art: Stellenanzeige"_s).postType, PostType::job);
        QCOMPARE(one(u"Art: Karussell"_s).postType, PostType::post);
        QCOMPARE(one(u"Musik: keine eigene Musik"_s).music, MusicMode::own);
        QCOMPARE(one(u"Musik: Ohne Ton"_s).music, MusicMode::none);
        QCOMPARE(one(u"Musik: Ton aus Video"_s).music, MusicMode::original);
        // A value without a known channel leaves the defaults in place instead of an empty list.
        QCOMPARE(one(u"Kanäle: Instagram und TikTok"_s).channels, defaultChannels);
        // The first colon separates key and value. Later ones belong to the value, and blanks
        // around it are trimmed.
        QCOMPARE(one(u"Profil-Schlüssel: PK: mit Doppelpunkt "_s).profileKey, u"PK: mit Doppelpunkt"_s);
        QCOMPARE(one(u"Standort:   Café am Markt\t"_s).location, u"Café am Markt"_s);
    }

    void exampleTemplate()
    {
        const QString text = ProfileImport::exampleTemplate();
        QCOMPARE(text.split(u'\n').size(), 25);
        QVERIFY(!text.endsWith(u'\n'));
        const ProfileImport::Result result = ProfileImport::parse(text);
        QCOMPARE(result.skippedSecrets, false);
        QCOMPARE(result.profiles.size(), 2);
        const Profile &b = result.profiles[0];
        QCOMPARE(b.name, u"Brightfin"_s);
        QCOMPARE(b.channels, (QList<Channel>{Channel::instagram, Channel::tiktok, Channel::facebook,
                                             Channel::linkedin, Channel::youtube, Channel::threads}));
        QCOMPARE(b.postType, PostType::reel);
        QCOMPARE(b.ratio, Ratio::portrait);
        QCOMPARE(b.music, MusicMode::original);
        QCOMPARE(b.location, u"@seestadt"_s);
        QCOMPARE(b.caption,
                 u"Neues Multicam-Set ist online 🎬 Jetzt ansehen!\n\n#brightfin #djset #seestadt"_s);
        const Profile &f = result.profiles[1];
        QCOMPARE(f.name, u"Fennelhaus"_s);
        QCOMPARE(f.channels, (QList<Channel>{Channel::instagram, Channel::tiktok, Channel::facebook}));
        QCOMPARE(f.postType, PostType::post);
        QCOMPARE(f.ratio, Ratio::feed);
        QCOMPARE(f.music, MusicMode::own);
        QCOMPARE(f.location, QString());
        QCOMPARE(f.caption, u"Heute frisch auf dem Tisch 🍝 Reservierung über den Link in der Bio.\n\n"
                            u"#fennelhaus #seestadt #essen"_s);
        // The template leaves the key empty, which is the case where an import must keep the key a
        // customer already has.
        QCOMPARE(f.profileKey, QString());
        QCOMPARE(f.musicVolume, 80.0);
        QCOMPARE(f.originalVolume, 20.0);
    }

    void largeInputs()
    {
        // Thousands of customers, very long lines: parsed whole, nothing dropped.
        QString many;
        for (int i = 0; i < 5000; ++i)
            many += u"Kunde: K%1\nText: %2\n---\n"_s.arg(i).arg(QString(100, u'x'));
        QCOMPARE(ProfileImport::parse(many).profiles.size(), 5000);
        // The second line is nothing but colons: the key before its first colon is empty and
        // therefore none, so the whole line continues the text.
        const QString longLine =
            u"Kunde: A\nText: "_s + QString(1 << 20, u'a') + u"\n"_s + QString(1 << 20, u':');
        const auto result = ProfileImport::parse(longLine);
        // 1048576 letters, one line break and 1048576 colons: 2097153 characters.
        QCOMPARE(result.profiles.first().caption.size(), (1 << 20) + 1 + (1 << 20));
    }
};

LUMEN_TEST_MAIN(TestProfileImport)
#include "tst_profileimport.moc"
