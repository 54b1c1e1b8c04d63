#pragma once

#include <QStringView>

#include <bitset>

namespace lumen {

// How a network counts a text against its limit.
enum class CountRule {
    graphemes, // user-perceived characters (extended grapheme clusters)
    utf16,     // UTF-16 code units
    utf8,      // UTF-8 bytes
    xWeighted, // X's weighted length: after NFC, code points in its narrow ranges weigh 1, all others 2,
               // an emoji sequence 2, every web address 23
    threads,   // user-perceived characters, but an emoji counts as its UTF-8 bytes
};

// Every count of one caption, worked out in one pass over it: the networks' lengths and what they
// limit besides (hashtags, mentions, web addresses) or refuse (characters).
struct TextCounts
{
    qsizetype graphemes = 0;
    qsizetype utf16 = 0;
    qsizetype utf8 = 0;
    qsizetype xWeighted = 0;
    qsizetype threads = 0;
    qsizetype hashtags = 0;
    qsizetype mentions = 0;
    qsizetype links = 0;
    std::bitset<128> ascii; // which ASCII characters the text holds, for characters a network refuses

    [[nodiscard]] static TextCounts of(QStringView text);
    [[nodiscard]] bool holds(QChar c) const { return c.unicode() < ascii.size() && ascii.test(c.unicode()); }
    [[nodiscard]] qsizetype length(CountRule rule) const;

    friend bool operator==(const TextCounts &, const TextCounts &) = default;
};

// The text's length as `rule` counts it.
[[nodiscard]] qsizetype countedLength(QStringView text, CountRule rule);

} // namespace lumen
