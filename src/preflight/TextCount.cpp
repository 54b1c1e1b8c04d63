#include "TextCount.h"

#include "LinkScan.h"
#include "model/TextLength.h"

#include <QString>
#include <QTextBoundaryFinder>

namespace lumen {

namespace {

constexpr qsizetype addressWeight = 23;

char32_t codePointAt(QStringView text, qsizetype &i)
{
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        const char32_t cp = QChar::surrogateToUcs4(c, text[i + 1]);
        i += 2;
        return cp;
    }
    ++i;
    return c.unicode();
}

qsizetype utf8Bytes(char32_t cp)
{
    return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

// X's narrow ranges: Latin, Greek, Cyrillic, Hebrew, Arabic, Indic and other scripts up to U+10FF,
// and the general punctuation of spaces, dashes, quotes and primes.
qsizetype xWeight(char32_t cp)
{
    const bool narrow = cp <= 0x10FF || (cp >= 0x2000 && cp <= 0x200D) || (cp >= 0x2010 && cp <= 0x201F) ||
                        (cp >= 0x2032 && cp <= 0x2037);
    return narrow ? 1 : 2;
}

// Code points that start an emoji on their own (Extended_Pictographic in the blocks people type).
bool pictographic(char32_t cp)
{
    return (cp >= 0x1F000 && cp <= 0x1FAFF) || (cp >= 0x1FC00 && cp <= 0x1FFFD) || (cp >= 0x2600 && cp <= 0x27BF) ||
           (cp >= 0x2B05 && cp <= 0x2B07) || cp == 0x2B1B || cp == 0x2B1C || cp == 0x2B50 || cp == 0x2B55 ||
           cp == 0x231A || cp == 0x231B || cp == 0x2328 || cp == 0x23CF || (cp >= 0x23E9 && cp <= 0x23F3) ||
           (cp >= 0x23F8 && cp <= 0x23FA) || cp == 0x25AA || cp == 0x25AB || cp == 0x25B6 || cp == 0x25C0 ||
           (cp >= 0x25FB && cp <= 0x25FE) || cp == 0x2934 || cp == 0x2935 || cp == 0x3030 || cp == 0x303D ||
           cp == 0x3297 || cp == 0x3299 || (cp >= 0x2194 && cp <= 0x2199) || cp == 0x21A9 || cp == 0x21AA ||
           cp == 0x24C2 || cp == 0x203C || cp == 0x2049 || cp == 0x2122 || cp == 0x2139;
}

// Whether one grapheme cluster is an emoji: a pictograph (with its modifiers, joiners and tags), a
// character asked to look like one (U+FE0F), or a keycap.
bool isEmoji(QStringView cluster)
{
    qsizetype i = 0;
    const char32_t first = codePointAt(cluster, i);
    if (pictographic(first))
        return true;
    for (QChar c : cluster) {
        if (c.unicode() == 0xFE0F || c.unicode() == 0x20E3)
            return true;
    }
    return false;
}

struct ClusterSums
{
    qsizetype x = 0;
    qsizetype threads = 0;
};

// X's weight and Threads' count of a stretch of text without web addresses.
ClusterSums sumClusters(QStringView text)
{
    ClusterSums sums;
    bool simple = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x300) {
            simple = false;
            break;
        }
    }
    if (simple) {
        // Below U+0300 every code unit is a code point in X's narrow range.
        sums.x = text.size();
        sums.threads = userCharacterCount(text);
        return sums;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    qsizetype end = 0;
    while ((end = finder.toNextBoundary()) > 0) {
        const QStringView cluster = text.sliced(start, end - start);
        start = end;
        if (isEmoji(cluster)) {
            sums.x += 2;
            qsizetype bytes = 0;
            for (qsizetype i = 0; i < cluster.size();)
                bytes += utf8Bytes(codePointAt(cluster, i));
            sums.threads += bytes;
            continue;
        }
        for (qsizetype i = 0; i < cluster.size();)
            sums.x += xWeight(codePointAt(cluster, i));
        sums.threads += 1;
    }
    return sums;
}

bool wordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == u'_';
}

bool insideAny(qsizetype position, const QList<LinkScan::Span> &spans)
{
    for (const LinkScan::Span &s : spans) {
        if (position >= s.start && position < s.start + s.length)
            return true;
    }
    return false;
}

// "#Sommer2025" counts, "#2025" and "C#" do not; a hash inside a web address is part of it.
qsizetype hashtagsIn(QStringView text, const QList<LinkScan::Span> &links)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'#' && text[i] != u'\uFF03')
            continue;
        if (i > 0 && (wordCharacter(text[i - 1]) || text[i - 1] == u'&'))
            continue;
        bool letter = false;
        qsizetype j = i + 1;
        for (; j < text.size() && wordCharacter(text[j]); ++j)
            letter = letter || !text[j].isDigit();
        if (j > i + 1 && letter && !insideAny(i, links))
            ++count;
    }
    return count;
}

// "@seestadt" counts; "info@seestadt.de" is an e-mail address, no mention.
qsizetype mentionsIn(QStringView text, const QList<LinkScan::Span> &links)
{
    qsizetype count = 0;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'@' && text[i] != u'\uFF20')
            continue;
        if (i > 0 && (wordCharacter(text[i - 1]) || text[i - 1] == u'@'))
            continue;
        const QChar next = text[i + 1];
        const bool name = (next.unicode() < 0x80 && (next.isLetterOrNumber() || next == u'_'));
        if (name && !insideAny(i, links))
            ++count;
    }
    return count;
}

} // namespace

TextCounts TextCounts::of(QStringView text)
{
    TextCounts counts;
    counts.graphemes = userCharacterCount(text);
    counts.utf16 = text.size();
    for (qsizetype i = 0; i < text.size();)
        counts.utf8 += utf8Bytes(codePointAt(text, i));

    const QList<LinkScan::Span> links = LinkScan::spans(text);
    counts.links = links.size();
    counts.hashtags = hashtagsIn(text, links);
    counts.mentions = mentionsIn(text, links);

    // Threads counts the text as written; X counts it composed (NFC), so a decomposed "é" is one.
    counts.threads = sumClusters(text).threads;

    bool composed = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x300) {
            composed = false;
            break;
        }
    }
    const QString normal = composed ? QString() : text.toString().normalized(QString::NormalizationForm_C);
    const QStringView forX = composed ? text : QStringView(normal);
    const QList<LinkScan::Span> xLinks = composed ? links : LinkScan::spans(forX);
    qsizetype from = 0;
    for (const LinkScan::Span &link : xLinks) {
        counts.xWeighted += sumClusters(forX.sliced(from, link.start - from)).x + addressWeight;
        from = link.start + link.length;
    }
    counts.xWeighted += sumClusters(forX.sliced(from)).x;
    return counts;
}

qsizetype TextCounts::length(CountRule rule) const
{
    switch (rule) {
    case CountRule::graphemes:
        return graphemes;
    case CountRule::utf16:
        return utf16;
    case CountRule::utf8:
        return utf8;
    case CountRule::xWeighted:
        return xWeighted;
    case CountRule::threads:
        return threads;
    }
    return graphemes;
}

qsizetype countedLength(QStringView text, CountRule rule)
{
    return TextCounts::of(text).length(rule);
}

} // namespace lumen
