#include "TextLength.h"

#include <QTextBoundaryFinder>

namespace lumen {

namespace {

// Below U+0300 there are no combining marks, joiners, regional indicators or Hangul jamo: between two
// such code units there is always a cluster boundary, except inside a carriage return + line feed.
// Captions are mostly such text and the count is read on every redraw, so only the stretches around
// other characters go through the Unicode tables.
bool isSimple(QChar c)
{
    return c.unicode() < 0x300;
}

qsizetype countWithTables(QStringView text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

} // namespace

qsizetype userCharacterCount(QStringView text)
{
    qsizetype count = 0;
    qsizetype start = 0;
    bool needsTables = !text.isEmpty() && !isSimple(text[0]);
    for (qsizetype i = 1; i <= text.size(); ++i) {
        const bool end = i == text.size();
        const bool certainBoundary = end || (isSimple(text[i - 1]) && isSimple(text[i]) &&
                                             !(text[i - 1] == u'\r' && text[i] == u'\n'));
        if (certainBoundary) {
            // A stretch of simple code units between certain boundaries is one cluster (or a CR LF).
            count += needsTables ? countWithTables(text.sliced(start, i - start)) : 1;
            start = i;
            needsTables = false;
        }
        if (!end && !isSimple(text[i]))
            needsTables = true;
    }
    return count;
}

QStringView firstUserCharacters(QStringView text, qsizetype count)
{
    if (count <= 0)
        return text.first(0);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    qsizetype position = 0;
    while ((position = finder.toNextBoundary()) > 0) {
        if (++seen == count)
            return text.first(position);
    }
    return text;
}

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

bool isHorizontalSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QStringView trimmedHorizontal(QStringView text)
{
    while (!text.isEmpty() && isHorizontalSpace(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isHorizontalSpace(text.back()))
        text.chop(1);
    return text;
}

} // namespace lumen
