#include "TextLength.h"

#include <QTextBoundaryFinder>

namespace lumen {

namespace {

// Below U+0300 there are no combining marks, joiners, regional indicators or Hangul jamo: every
// code unit stands alone except a carriage return followed by a line feed. Captions are mostly
// such text, and the count is read on every redraw, so this path skips the Unicode tables.
bool isSimpleText(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x300)
            return false;
    }
    return true;
}

qsizetype simpleCount(QStringView text)
{
    qsizetype count = text.size();
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] == u'\n' && text[i - 1] == u'\r')
            --count;
    }
    return count;
}

} // namespace

qsizetype userCharacterCount(QStringView text)
{
    if (isSimpleText(text))
        return simpleCount(text);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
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

} // namespace lumen
