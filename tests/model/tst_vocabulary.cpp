/*
 * Pins down the words and counts the model gives the rest of the program: German labels, raw and
 * JSON names of the enums, the size line of a medium, and text lengths in user-perceived
 * characters. Table-driven checks come in pairs: a _data slot fills the rows, and Qt Test calls
 * the slot of the same name once per row, which fetches its columns by name. The enum names go
 * through one shared template instead. The tests share no state, and sizeText makes its own
 * temporary file for each row.
 */
#include "TestEnvironment.h"

#include "model/Channel.h"
#include "model/MediaItem.h"
#include "model/MusicMode.h"
#include "model/PublishError.h"
#include "model/Ratio.h"
#include "model/TextLength.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBoundaryFinder>

using namespace lumen;
using namespace Qt::StringLiterals;

class TestVocabulary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void labels_data();
    void labels();
    void rawValuesRoundTrip();
    void channelWords();
    void sizeText_data();
    void sizeText();
    void userCharacters_data();
    void userCharacters();
    void firstUserCharacters_data();
    void firstUserCharacters();
    void publishErrorCarriesTheSentence();
};

void TestVocabulary::labels_data()
{
    QTest::addColumn<Channel>("channel");
    QTest::addColumn<PostType>("type");
    QTest::addColumn<QString>("expected"); // null = the channel cannot take the type

    // Default-constructed, so null and not merely empty. labels() decides with isNull() whether a
    // label is expected at all.
    const QString none;
    struct Row
    {
        Channel c;
        const char *name;
        QString post, story, reel, job;
    };
    const Row rows[] = {
        {Channel::instagram, "instagram", u"Beitrag"_s, u"Story"_s, u"Reel"_s, u"Beitrag"_s},
        {Channel::tiktok, "tiktok", u"Video / Foto"_s, none, u"Video"_s, none},
        {Channel::x, "x", u"Beitrag"_s, none, u"Video"_s, u"Beitrag"_s},
        {Channel::facebook, "facebook", u"Beitrag"_s, u"Story"_s, u"Reel"_s, u"Beitrag"_s},
        {Channel::linkedin, "linkedin", u"Beitrag"_s, none, u"Video"_s, u"Stellenanzeige"_s},
        {Channel::youtube, "youtube", u"Video"_s, none, u"Short"_s, none},
        {Channel::threads, "threads", u"Beitrag"_s, none, u"Video"_s, u"Beitrag"_s},
        {Channel::whatsapp, "whatsapp", u"Broadcast"_s, none, u"Video-Broadcast"_s, u"Broadcast"_s},
        {Channel::indeed, "indeed", none, none, none, u"Text kopieren und Indeed öffnen"_s},
    };
    // Nine channels times four post types give 36 rows, named like "tiktok/story", so a failure
    // names the exact pair.
    for (const Row &r : rows) {
        QTest::addRow("%s/post", r.name) << r.c << PostType::post << r.post;
        QTest::addRow("%s/story", r.name) << r.c << PostType::story << r.story;
        QTest::addRow("%s/reel", r.name) << r.c << PostType::reel << r.reel;
        QTest::addRow("%s/job", r.name) << r.c << PostType::job << r.job;
    }
}

void TestVocabulary::labels()
{
    QFETCH(Channel, channel);
    QFETCH(PostType, type);
    QFETCH(QString, expected);
    const auto actual = label(channel, type);
    // Presence is compared first. For "tiktok/story" the expected text is null, so label() must
    // return nothing and the text comparison below is skipped; the optional is not read while
    // empty.
    QCOMPARE(actual.has_value(), !expected.isNull());
    if (actual)
        QCOMPARE(*actual, expected);
}

// Walks the enum's case list, sends each case to text and JSON and back, and collects the raw
// names on the way. It returns void because QCOMPARE leaves the function with a plain return.
template<typename E> static void checkRoundTrip(QStringList expectedRaw)
{
    QStringList raw;
    for (E e : EnumCases<E>::values) {
        raw.append(rawValue(e));
        QCOMPARE(fromRaw<E>(rawValue(e)), std::optional<E>(e));
        QCOMPARE(fromJson<E>(toJson(e)), std::optional<E>(e));
    }
    // Comparing whole lists fixes the number and order of the cases as well as their names. A case
    // added to EnumCases must be added to the caller's list too.
    QCOMPARE(raw, expectedRaw);
    QCOMPARE(fromRaw<E>(u"unknown"_s), std::nullopt);
    // A changed version of a real name must not match either: for Channel this is "INSTAGRAMX",
    // for Ratio "9:16X".
    QCOMPARE(fromRaw<E>(rawValue(EnumCases<E>::values[0]).toUpper() + u"X"_s), std::nullopt);
    // A JSON number is no name, even where it could pass for an index into the cases.
    QCOMPARE(fromJson<E>(QJsonValue(1)), std::nullopt);
}

void TestVocabulary::rawValuesRoundTrip()
{
    checkRoundTrip<Channel>({u"instagram"_s, u"tiktok"_s, u"x"_s, u"facebook"_s, u"linkedin"_s, u"youtube"_s,
                             u"threads"_s, u"whatsapp"_s, u"indeed"_s});
    checkRoundTrip<PostType>({u"post"_s, u"story"_s, u"reel"_s, u"job"_s});
    checkRoundTrip<Ratio>({u"9:16"_s, u"4:5"_s, u"1:1"_s, u"16:9"_s});
    checkRoundTrip<MusicMode>({u"original"_s, u"own"_s, u"none"_s});
    QCOMPARE(fromRaw<When>(u"later"_s), std::optional(When::later));
    QCOMPARE(fromRaw<Channel>(u"twitter"_s), std::nullopt); // the service's name is not a channel word
}

void TestVocabulary::channelWords()
{
    // The word sent to the service differs from the raw value "x", so apiName() and rawValue()
    // cannot stand in for each other.
    QCOMPARE(apiName(Channel::x), std::optional(u"twitter"_s));
    QCOMPARE(displayName(Channel::x), u"X"_s);
    QCOMPARE(apiName(Channel::whatsapp), std::nullopt);
    QCOMPARE(apiName(Channel::indeed), std::nullopt);
    QCOMPARE(textLimit(Channel::facebook), 63206);
    QCOMPARE(textLimit(Channel::x), 280);
    QCOMPARE(displayName(PostType::reel), u"Reel / Short"_s);
    QCOMPARE(pluralName(PostType::story), u"Storys"_s);
    QCOMPARE(displayName(MusicMode::own), u"Eigene Musik"_s);
    QCOMPARE(displayName(When::later), u"Planen"_s);
    // The given order does not matter: the result follows the order of the channel list in
    // rawValuesRoundTrip, where instagram is first, x third and indeed last.
    QCOMPARE(ordered({Channel::indeed, Channel::x, Channel::instagram}),
             (QList<Channel>{Channel::instagram, Channel::x, Channel::indeed}));
}

void TestVocabulary::sizeText_data()
{
    QTest::addColumn<MediaItem::Kind>("kind");
    QTest::addColumn<qint64>("bytes"); // -1: the file does not exist
    QTest::addColumn<double>("duration");
    QTest::addColumn<QString>("expected");

    using K = MediaItem::Kind;
    // A megabyte here is 1,048,576 bytes, so 5,242,880 bytes give exactly 5,0. The 42.5 s round up
    // to 43.
    QTest::newRow("video, halves round up")
        << K::video << qint64(5242880) << 42.5 << u"Video · 5,0 MB · 0:43"_s;
    QTest::newRow("image") << K::image << qint64(1572864) << 0.0 << u"Bild · 1,5 MB"_s;
    // Minutes are not carried into hours: 3725.4 s round to 3725, which is 62 × 60 + 5.
    QTest::newRow("minutes past 59") << K::video << qint64(0) << 3725.4 << u"Video · 0,0 MB · 62:05"_s;
    QTest::newRow("missing video") << K::video << qint64(-1) << 10.0 << u"Video · 0,0 MB · 0:10"_s;
    QTest::newRow("missing image") << K::image << qint64(-1) << 0.0 << u"Bild · 0,0 MB"_s;
    // A duration above zero is shown even when it rounds to 0:00; the row with exactly 0.0 drops
    // that part.
    QTest::newRow("under half a second") << K::video << qint64(1) << 0.4 << u"Video · 0,0 MB · 0:00"_s;
    // Rounding has to come before the split into minutes and seconds, or 59.5 s would read 0:60.
    QTest::newRow("rounds to a minute") << K::video << qint64(1) << 59.5 << u"Video · 0,0 MB · 1:00"_s;
    QTest::newRow("no duration") << K::video << qint64(1) << 0.0 << u"Video · 0,0 MB"_s;
    QTest::newRow("image ignores duration") << K::image << qint64(1) << 12.0 << u"Bild · 0,0 MB"_s;
    // 3,093,300 bytes are just over 2.95 MB, so rounding gives 3,0 where cutting off would give
    // 2,9.
    QTest::newRow("one decimal, rounded")
        << K::image << qint64(1048576 * 2 + 996148) << 0.0 << u"Bild · 3,0 MB"_s;
}

void TestVocabulary::sizeText()
{
    QFETCH(MediaItem::Kind, kind);
    QFETCH(qint64, bytes);
    QFETCH(double, duration);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    const QString path = dir.filePath(u"medium.bin"_s);
    // For -1 nothing is created, and as the directory is new the path surely leads to no file.
    // resize() sets the length without writing any content.
    if (bytes >= 0) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(bytes));
    }
    MediaItem item{QUrl::fromLocalFile(path), kind, {}, QSizeF(1920, 1080), duration};
    QCOMPARE(item.sizeText(), expected);
}

void TestVocabulary::userCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("count");

    QTest::newRow("empty") << QString() << qsizetype(0);
    QTest::newRow("ascii") << u"Hallo #djset"_s << qsizetype(12);
    QTest::newRow("umlauts") << u"Grüße"_s << qsizetype(5);
    // CR LF is one character, but LF CR is two: a, CR LF, b, LF, CR and c make six from seven code
    // units.
    QTest::newRow("crlf is one") << u"a\r\nb\n\rc"_s << qsizetype(6);
    QTest::newRow("combining accent") << u"e\u0301e\u0301"_s << qsizetype(2);
    QTest::newRow("emoji") << u"🎬🎬"_s << qsizetype(2);
    QTest::newRow("flag") << u"🇩🇪"_s << qsizetype(1);
    QTest::newRow("zwj family") << u"👩‍👩‍👧‍👦!"_s << qsizetype(2);
    QTest::newRow("skin tone") << u"👍🏽"_s << qsizetype(1);
    QTest::newRow("280 emoji") << QString(u"😀"_s).repeated(280) << qsizetype(280);
    QTest::newRow("soft hyphen stands alone") << u"a\u00ADb"_s << qsizetype(3);
    QTest::newRow("copyright sign joins an emoji") << u"a©\u200d🎬b"_s << qsizetype(3);
    QTest::newRow("mark after line break stands alone") << u"x\r\u0301"_s << qsizetype(3);
    QTest::newRow("mark after umlaut") << u"ü\u0308ü"_s << qsizetype(2);
    QTest::newRow("hangul jamo") << u"\u1100\u1161\u11A8 a"_s << qsizetype(3);
    // Grüße 5, space 6, clapper 7, CR LF 8, #djset 14, space 15, two flags 17, space 18, accented
    // e 19, exclamation mark 20. The four flag letters must pair up as two flags.
    QTest::newRow("mixed caption") << u"Grüße 🎬\r\n#djset 🇦🇹🇩🇪 e\u0301!"_s << qsizetype(20);
}

void TestVocabulary::userCharacters()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, count);
    QCOMPARE(userCharacterCount(text), count);
    // The shortcut for plain stretches must agree with the full Unicode rules.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // The finder starts at 0, so each boundary it reaches closes one cluster. At the end it
    // returns -1, which also leaves an empty text at zero.
    qsizetype reference = 0;
    while (finder.toNextBoundary() > 0)
        ++reference;
    QCOMPARE(count, reference);
}

void TestVocabulary::firstUserCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");

    QTest::newRow("shorter") << u"abc"_s << 100 << u"abc"_s;
    QTest::newRow("cut") << u"abcdef"_s << 3 << u"abc"_s;
    // Two characters here are three code units, since the accent stays with its e.
    QTest::newRow("cluster kept whole") << u"ae\u0301z"_s << 2 << u"ae\u0301"_s;
    QTest::newRow("emoji kept whole")
        << u"👩‍👩‍👧‍👦x"_s << 1 << u"👩‍👩‍👧‍👦"_s;
    QTest::newRow("zero") << u"abc"_s << 0 << QString();
}

void TestVocabulary::firstUserCharacters()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QString, expected);
    // Inside the class the slot of the same name hides the free function, hence the lumen::
    // prefix.
    QCOMPARE(lumen::firstUserCharacters(text, count).toString(), expected);
}

void TestVocabulary::publishErrorCarriesTheSentence()
{
    // The typographic quotes lie outside Latin-1, so what() has to carry UTF-8 bytes for the
    // comparison below to hold.
    const PublishError error(u"Video-Export fehlgeschlagen: „x“ · ü"_s);
    QCOMPARE(error.text(), u"Video-Export fehlgeschlagen: „x“ · ü"_s);
    QCOMPARE(QString::fromUtf8(error.what()), error.text());
}

// The class with Q_OBJECT is declared in a .cpp file, so its generated moc code has to be included
// here, after the class.
LUMEN_TEST_MAIN(TestVocabulary)
#include "tst_vocabulary.moc"
