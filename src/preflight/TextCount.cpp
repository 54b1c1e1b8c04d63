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

void addCluster(QStringView cluster, ClusterSums &sums)
{
    if (isEmoji(cluster)) {
        sums.x += 2;
        for (qsizetype i = 0; i < cluster.size();)
            sums.threads += utf8Bytes(codePointAt(cluster, i));
        return;
    }
    for (qsizetype i = 0; i < cluster.size();)
        sums.x += xWeight(codePointAt(cluster, i));
    sums.threads += 1;
}

bool isSimple(QChar c)
{
    return c.unicode() < 0x300;
}

// X's weight and Threads' count of a stretch of text without web addresses. As for the length
// people see, only the stretches around characters from U+0300 on go through the Unicode tables:
// between two lower ones there is always a cluster boundary (but inside CR LF), and each of those
// code points weighs 1 for X.
ClusterSums sumClusters(QStringView text)
{
    ClusterSums sums;
    qsizetype start = 0;
    bool needsTables = !text.isEmpty() && !isSimple(text[0]);
    for (qsizetype i = 1; i <= text.size(); ++i) {
        const bool end = i == text.size();
        const bool certainBoundary =
            end || (isSimple(text[i - 1]) && isSimple(text[i]) && !(text[i - 1] == u'\r' && text[i] == u'\n'));
        if (certainBoundary) {
            const QStringView stretch = text.sliced(start, i - start);
            if (needsTables) {
                QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, stretch);
                qsizetype from = 0;
                qsizetype to = 0;
                while ((to = finder.toNextBoundary()) > 0) {
                    addCluster(stretch.sliced(from, to - from), sums);
                    from = to;
                }
            } else {
                sums.x += stretch.size();
                sums.threads += 1;
            }
            start = i;
            needsTables = false;
        }
        if (!end && !isSimple(text[i]))
            needsTables = true;
    }
    return sums;
}

// Whether composing (NFC) could change the text: only where it holds characters from U+0300 on that
// are not emoji, their modifiers and joiners, or common CJK ideographs, all of which NFC leaves as they
// are. Composing a long caption costs more than counting it, so the usual one is not composed.
bool mayChangeWhenComposed(QStringView text)
{
    for (qsizetype i = 0; i < text.size();) {
        const char32_t cp = codePointAt(text, i);
        if (cp < 0x300)
            continue;
        const bool stable = (cp >= 0x1F000 && cp <= 0x1FAFF) || (cp >= 0x2600 && cp <= 0x27BF) ||
                            (cp >= 0x2010 && cp <= 0x2027) || cp == 0x200D || cp == 0xFE0F || cp == 0x20E3 ||
                            (cp >= 0xE0020 && cp <= 0xE007F) || (cp >= 0x4E00 && cp <= 0x9FFF);
        if (!stable)
            return true;
    }
    return false;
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
    for (qsizetype i = 0; i < text.size();) {
        const char32_t cp = codePointAt(text, i);
        counts.utf8 += utf8Bytes(cp);
        if (cp < counts.ascii.size())
            counts.ascii.set(cp);
    }

    const QList<LinkScan::Span> links = LinkScan::spans(text);
    counts.links = links.size();
    counts.hashtags = hashtagsIn(text, links);
    counts.mentions = mentionsIn(text, links);

    // Threads counts the text as written; X counts it composed (NFC), so a decomposed "é" is one.
    const bool compose = mayChangeWhenComposed(text);
    const QString composed = compose ? text.toString().normalized(QString::NormalizationForm_C) : QString();
    const QStringView forX = compose ? QStringView(composed) : text;
    const QList<LinkScan::Span> xLinks = compose ? LinkScan::spans(forX) : links;
    // One pass serves both where composing changes nothing; the addresses count as written for Threads.
    qsizetype from = 0;
    for (const LinkScan::Span &link : xLinks) {
        const ClusterSums before = sumClusters(forX.sliced(from, link.start - from));
        counts.xWeighted += before.x + addressWeight;
        counts.threads += before.threads + userCharacterCount(forX.sliced(link.start, link.length));
        from = link.start + link.length;
    }
    const ClusterSums rest = sumClusters(forX.sliced(from));
    counts.xWeighted += rest.x;
    counts.threads += rest.threads;
    if (compose)
        counts.threads = sumClusters(text).threads;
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
