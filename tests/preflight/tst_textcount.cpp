// Every network's count of a caption: X's weighted length against its published conformance cases,
// TikTok's code units, YouTube's bytes, Threads' emoji bytes; and the hashtags, mentions and web
// addresses the networks limit.
#include "preflight/LinkScan.h"
#include "preflight/TextCount.h"

#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

// Builds the long captions around the limits: times(u"a"_s, 281) gives 281 letters. The piece may
// be several characters long, so n counts pieces and not characters.
QString times(const QString &piece, int n)
{
    return piece.repeated(n);
}

// Four people held together by three zero-width joiners: one grapheme, but 4 × 2 + 3 = 11 UTF-16
// units and 4 × 4 + 3 × 3 = 25 UTF-8 bytes. The rows in both count tables rely on exactly this
// sequence.
const QString family = u"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"_s;
// Ten letters that weigh two each for X, so twelve repeats weigh 240. The host length rows build
// on there being ten.
const QString kana = u"\u3042\u3044\u3046\u3048\u304A\u304B\u304D\u304F\u3051\u3053"_s;

} // namespace

// Table-driven checks: Qt Test calls each _data() slot first and then runs the slot of the same
// name once per row. A row states a caption and the expected numbers or addresses; the test slot
// puts the caption through TextCounts or LinkScan and compares. The column names and types must
// match the QFETCH lines, or the fetch fails at run time.
class TestTextCount : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // X's weighted length. The cases marked "published" are the conformance cases X's counting rules
    // publish (v3 configuration); the others follow from the same rules.
    void xWeighted_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("weighted");
        // An address weighs 23 whatever its length: 3 for "Hi " and 23 make 26.
        QTest::newRow("published: text and address") << u"Hi http://test.co"_s << 26;
        QTest::newRow("published: address alone") << u"http://test.co"_s << 23;
        QTest::newRow("published: 285 plain") << (u"285 chars-"_s + times(u"xxxxxxxxxx-"_s, 25)) << 285;
        // The address here is longer than 23 characters and still weighs 23: 11 + 23 + 1 + 24 × 11
        // = 299.
        QTest::newRow("published: address in a long text")
            << (u"285 chars- http://www.twitter.com/jack "_s + times(u"xxxxxxxxxx-"_s, 24)) << 299;
        QTest::newRow("published: ten addresses") << times(u"https://www.twitter.com/aloha "_s, 10) << 240;
        QTest::newRow("published: 160 pictographs") << times(u"\U0001F637"_s, 160) << 320;
        // The text is composed before it is weighed: A and the combining accent become one letter,
        // so 282 code points give 10 + 264 + 7 = 281.
        QTest::newRow("published: 281 after composing")
            << (u"282 chars-"_s + times(u"xxxxxxxxxx-"_s, 24) + u"xxxxxA\u0301x"_s) << 281;
        QTest::newRow("published: 140 families") << times(family, 140) << 280;
        // Each emoji weighs two, however many code points it is made of: 1 + 2 + 2 + 2 = 7. The
        // family is not weighed person by person.
        QTest::newRow("published: cat, smiley, family") << (u"H\U0001F431\u263A"_s + family) << 7;
        QTest::newRow("published: five emoji") << u"\U0001F637\U0001F47E\U0001F621\U0001F525\U0001F4A9"_s << 10;
        QTest::newRow("published: skin tone and joiner") << u"\U0001F64B\U0001F3FD\U0001F468\u200D\U0001F3A4"_s << 4;
        // The flag is a base emoji followed by invisible tag characters, and the whole sequence
        // weighs two. The text gives 20, the four emoji 8 and the three "; " 6, together 34.
        QTest::newRow("published: Unicode 10 with a tag flag")
            << u"Unicode 10.0 emoji: \U0001F92A; \U0001F9D5; \U0001F9D5\U0001F3FE; "
               "\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F"_s
            << 34;
        QTest::newRow("published: Unicode 9") << u"Unicode 9.0 emoji: \U0001F920; \U0001F483; \U0001F483\U0001F3FE"_s << 29;
        // The digit and the enclosing keycap form one emoji of weight two; weighed apart they
        // would give 1 + 2 = 3.
        QTest::newRow("published: keycap") << u"1\u20E3"_s << 2;
        // These spaces, dashes, quotes and primes weigh one each, unlike the ellipsis further
        // down: 53 for the sentence and 57 for the marks and the blanks between them.
        QTest::newRow("published: general punctuation")
            << u"This is a tweet with general punctuation characters: \u2000\u2001\u2002\u2003\u2004\u2005\u2006"
               "\u2007\u2008\u2009\u200A\u200B \u2010 \u2011 \u2012 \u2013 \u2014 \u2015 \u2016  \u2017 \u2018 "
               "\u2019 \u201A \u201B \u201C \u201D \u201E \u201F \u2032 \u2033 \u2034 \u2035 \u2036 \u2037"_s
            << 110;
        // A host label may have at most 63 characters. This one has 64, so the text is weighed
        // letter by letter: 64 + 4 = 68.
        QTest::newRow("published: 64-character label is no address")
            << u"randomurlrandomurlrandomurlrandomurlrandomurlrandomurlrandomurls.com"_s << 68;
        // The four directional marks stay outside the address and weigh two each: 4 × 2 + 23 = 31.
        QTest::newRow("published: directional marks around an address")
            << u"\u2066\u202Ahttp://foobar.\u067E\u0627\u06A9\u0633\u062A\u0627\u0646/\u202C\u2069"_s << 31;
        QTest::newRow("published: combining accent") << u"A\u0301B"_s << 2;
        // Normalising can also lengthen a text: U+FB2C is excluded from composition and becomes
        // three code points of weight one, hence 1 + 3 = 4.
        QTest::newRow("published: composing lengthens") << u"A\uFB2C"_s << 4;
        QTest::newRow("published: address without scheme") << u"test.com"_s << 23;
        QTest::newRow("published: three addresses")
            << u"Test https://test.com test https://test.com test.com test"_s << 86;
        // With 53 kana the host is refused and each character is weighed: 240 + 1 + 7 + 53 × 2 + 4
        // = 358. The next row has one kana fewer, is an address again and gives 240 + 1 + 23 =
        // 264.
        QTest::newRow("published: international host too long")
            << (times(kana, 12) + u" http://"_s + times(kana, 5) + u"\u3042\u3044\u3046.com"_s) << 358;
        QTest::newRow("published: international host at the limit")
            << (times(kana, 12) + u" http://"_s + times(kana, 5) + u"\u3042\u3044.com"_s) << 264;
        QTest::newRow("280 plain") << times(u"a"_s, 280) << 280;
        QTest::newRow("281 plain") << times(u"a"_s, 281) << 281;
        QTest::newRow("country domain") << u"beispiel.de"_s << 23;
        QTest::newRow("country domain with path") << u"Mehr: beispiel.de/x"_s << 29;
        QTest::newRow("unknown domain") << u"www.xxxxxxx.baz"_s << 15;
        QTest::newRow("full stop after address") << u"Go to http://example.com."_s << 30;
        QTest::newRow("ellipsis weighs two") << u"\u2026"_s << 2;
        QTest::newRow("German umlauts") << u"Grüße aus Köln"_s << 14;
        QTest::newRow("CJK") << times(u"\u6545"_s, 160) << 320;
        QTest::newRow("flag") << u"\U0001F1E9\U0001F1EA"_s << 2;
        QTest::newRow("e-mail address is text") << u"info@seestadt.de"_s << 16;
        // The inner pair of parentheses belongs to the path, the outer pair to the sentence: 1 +
        // 23 + 1 = 25.
        QTest::newRow("parenthesised address")
            << u"(https://de.wikipedia.org/wiki/Kiel_(Stadt))"_s << 25;
        // An address may follow anything but an ASCII letter or digit: X counts these 279, not 288.
        QTest::newRow("address after a colon")
            << (times(u"a"_s, 250) + u" Mehr:https://beispiel.de/programm"_s) << 279;
        QTest::newRow("bare address after a colon") << u"Mehr:beispiel.de"_s << 28;
        QTest::newRow("address after a Cyrillic letter") << u"Смотриhttps://beispiel.de"_s << 29;
        QTest::newRow("bare address after a Cyrillic letter") << u"Смотриbeispiel.de"_s << 29;
        QTest::newRow("address after CJK") << u"詳細はhttps://beispiel.de"_s << 29;
        // CJK on either side ends the address without a blank: 3 × 2 + 23 + 2 × 2 = 33.
        QTest::newRow("bare address between CJK") << u"詳細はbeispiel.de/x日本"_s << 33;
        // The x directly before the scheme keeps the address from being recognised, also from its
        // host onwards, so all 20 characters are weighed.
        QTest::newRow("no address after an ASCII letter") << u"xhttps://beispiel.de"_s << 20;
    }

    void xWeighted()
    {
        QFETCH(QString, text);
        QFETCH(int, weighted);
        QCOMPARE(TextCounts::of(text).xWeighted, weighted);
    }

    // The other networks' counts of the same kinds of text.
    void otherCounts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("graphemes");
        QTest::addColumn<int>("utf16");   // TikTok
        QTest::addColumn<int>("utf8");    // YouTube's description
        QTest::addColumn<int>("threads"); // an emoji as its UTF-8 bytes
        QTest::newRow("plain") << u"Hallo Kiel"_s << 10 << 10 << 10 << 10;
        // Threads' count differs from the bytes here: ü and ß take two bytes each but are no
        // emoji, so they count one each.
        QTest::newRow("umlauts") << u"Grüße"_s << 5 << 5 << 7 << 5;
        QTest::newRow("one emoji") << u"\U0001F600"_s << 1 << 2 << 4 << 4;
        QTest::newRow("skin tone") << u"\U0001F44D\U0001F3FD"_s << 1 << 4 << 8 << 8;
        QTest::newRow("family") << family << 1 << 11 << 25 << 25;
        QTest::newRow("only emoji") << (u"\U0001F44D\U0001F3FD"_s + family + u"\U0001F600"_s) << 3 << 17 << 37 << 37;
        // Outside emoji Threads counts what the reader sees: the letter with its accent is one,
        // though it has two code units and three bytes.
        QTest::newRow("decomposed accent") << u"e\u0301"_s << 1 << 2 << 3 << 1;
        QTest::newRow("CJK") << u"\u4E2D\u6587"_s << 2 << 2 << 6 << 2;
        // Both ways of counting in one text: 11 plain characters at one each plus the emoji's four
        // UTF-8 bytes give 15 for Threads.
        QTest::newRow("text with emoji") << u"Sommerfest \U0001F389"_s << 12 << 13 << 15 << 15;
    }

    void otherCounts()
    {
        QFETCH(QString, text);
        QFETCH(int, graphemes);
        QFETCH(int, utf16);
        QFETCH(int, utf8);
        QFETCH(int, threads);
        const TextCounts counts = TextCounts::of(text);
        QCOMPARE(counts.graphemes, graphemes);
        QCOMPARE(counts.utf16, utf16);
        QCOMPARE(counts.utf8, utf8);
        QCOMPARE(counts.threads, threads);
        // The lookup by rule must give the same number as the field.
        QCOMPARE(counts.length(CountRule::utf16), utf16);
        // holds() is expected to answer for ASCII characters alone: true for those in the caption,
        // false for the others even though they occur in it.
        for (QChar c : text)
            QCOMPARE(counts.holds(c), c.unicode() < 0x80);
        // The free function must agree with the full count for the same caption.
        QCOMPARE(countedLength(text, CountRule::threads), threads);
    }

    // Where X finds web addresses: its published extraction cases for addresses after a colon, other
    // scripts and CJK, and those it refuses; plus a bare country domain, which counts here too.
    void addresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("links");
        // CJK letters end a path as well as a host, so the address stops before 中国語. Compare the
        // Cyrillic path below, which stays part of its address.
        QTest::newRow("published: long addresses between CJK")
            << u"これは日本語です。example.com/path/index.html中国語example.com/path한국"_s
            << QStringList{u"example.com/path/index.html"_s, u"example.com/path"_s};
        QTest::newRow("published: short addresses between CJK")
            << u"twitter.comこれは日本語です。example.com中国語t.co/abcde한국twitter.com example2.comテストtwitter.com/abcde"_s
            << QStringList{u"twitter.com"_s, u"example.com"_s,  u"t.co/abcde"_s,
                           u"twitter.com"_s, u"example2.com"_s, u"twitter.com/abcde"_s};
        QTest::newRow("published: with and without scheme between CJK")
            << u"http://twitter.com/これは日本語です。example.com中国語http://t.co/abcde한국twitter.comテストexample2.comテスト"
               "http://twitter.com/abcde"_s
            << QStringList{u"http://twitter.com/"_s, u"example.com"_s,  u"http://t.co/abcde"_s,
                           u"twitter.com"_s,         u"example2.com"_s, u"http://twitter.com/abcde"_s};
        QTest::newRow("published: country domains between CJK")
            << u"twitter.jp日本語it.so中国語foo.jp it.so foo.jp"_s
            << QStringList{u"twitter.jp"_s, u"it.so"_s, u"foo.jp"_s, u"it.so"_s, u"foo.jp"_s};
        QTest::newRow("published: Cyrillic path") << u"Go to http://twitter.com/Русские_слова"_s
                                                  << QStringList{u"http://twitter.com/Русские_слова"_s};
        QTest::newRow("published: accented host") << u"test ELPAÍS.com"_s << QStringList{u"ELPAÍS.com"_s};
        // A scheme with a blank behind it belongs to no address; the host after the blank is found
        // as a bare one.
        QTest::newRow("published: after a blank scheme") << u"@user Try http:// example.com/path"_s
                                                         << QStringList{u"example.com/path"_s};
        QTest::newRow("published: directional marks")
            << u"This is a test \u2066\u202Atwitter.com\u202C\u2069 \u2066\u202Ahttp://foobar.\u067E\u0627\u06A9"
               "\u0633\u062A\u0627\u0646/\u202C\u2069 \u0642\u0637\u0631"_s
            << QStringList{u"twitter.com"_s, u"http://foobar.\u067E\u0627\u06A9\u0633\u062A\u0627\u0646/"_s};
        QTest::newRow("published: not in a hashtag or mention")
            << u"#test.com @test.com #http://test.com @http://test.com #t.co/abcde @t.co/abcde"_s << QStringList{};
        QTest::newRow("published: not after a dollar")
            << u"$http://twitter.com $twitter.com $http://t.co/abcde $t.co/abcde $t.co $TVI.CA $RBS.CA"_s
            << QStringList{};
        // Neither side of the at sign yields an address, although john.doe.jp and mail.com would
        // pass as hosts by themselves.
        QTest::newRow("published: not before an at sign") << u"john.doe.gov@mail.com john.doe.jp@mail.com"_s
                                                          << QStringList{};
        QTest::newRow("after a colon") << u"Mehr:https://beispiel.de/x und Info:beispiel.de."_s
                                       << QStringList{u"https://beispiel.de/x"_s, u"beispiel.de"_s};
    }

    void addresses()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, links);
        QStringList found;
        // Spans are positions in the original caption, so cutting them out shows wrong borders,
        // wrong order and repeated finds alike.
        for (const LinkScan::Span &span : LinkScan::spans(text))
            found.append(text.mid(span.start, span.length));
        QCOMPARE(found, links);
    }

    void hashtagsMentionsAndAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("hashtags");
        QTest::addColumn<int>("mentions");
        QTest::addColumn<QStringList>("links");
        // Three count: #2025 has digits alone, C# has nothing after the sign, and #anker lies
        // inside an address.
        QTest::newRow("hashtags")
            << u"#Sommer #2025 C# #fest_tag #Köln x.com/#anker"_s << 3 << 0 << QStringList{u"x.com/#anker"_s};
        // The at sign within the e-mail address starts no mention, and its host is no link either.
        QTest::newRow("mentions") << u"@seestadt mit info@seestadt.de und @_x."_s << 0 << 2 << QStringList{};
        QTest::newRow("scheme and sentence end")
            << u"Tickets: https://beispiel.de/karten?tag=1, dann (www.beispiel.com)!"_s << 0 << 0
            << QStringList{u"https://beispiel.de/karten?tag=1"_s, u"www.beispiel.com"_s};
        QTest::newRow("no scheme, country domain") << u"Mehr auf beispiel.de/x."_s << 0 << 0
                                                   << QStringList{u"beispiel.de/x"_s};
        // Country domains count without a scheme, so short words joined by full stops must not be
        // taken for hosts.
        QTest::newRow("abbreviations are words") << u"z.B. das, u.a. dies, ca. 5 Min."_s << 0 << 0 << QStringList{};
        // The sign decides: #test and @test count as hashtag and mention up to the full stop,
        // while none of the three hosts becomes an address.
        QTest::newRow("dollar and hash before a domain") << u"$t.co #test.com @test.com"_s << 1 << 1 << QStringList{};
        QTest::newRow("balanced parenthesis in path")
            << u"Siehe https://de.wikipedia.org/wiki/Kiel_(Stadt)."_s << 0 << 0
            << QStringList{u"https://de.wikipedia.org/wiki/Kiel_(Stadt)"_s};
        // Repeats are not merged: the same address thirty times counts thirty.
        QTest::newRow("thirty addresses") << times(u"beispiel.de/a "_s, 30) << 0 << 0
                                          << QStringList(30, u"beispiel.de/a"_s);
    }

    void hashtagsMentionsAndAddresses()
    {
        QFETCH(QString, text);
        QFETCH(int, hashtags);
        QFETCH(int, mentions);
        QFETCH(QStringList, links);
        const TextCounts counts = TextCounts::of(text);
        QCOMPARE(counts.hashtags, hashtags);
        QCOMPARE(counts.mentions, mentions);
        QStringList found;
        for (const LinkScan::Span &span : LinkScan::spans(text))
            found.append(text.mid(span.start, span.length));
        QCOMPARE(found, links);
        // The count in TextCounts and the spans from LinkScan must not drift apart, so both are
        // held against the same list.
        QCOMPARE(counts.links, links.size());
    }
};

// Runs with a core application and no window system, so the test needs no display.
QTEST_GUILESS_MAIN(TestTextCount)
#include "tst_textcount.moc"
