#pragma once

#include <QStringView>

namespace lumen {

// Lengths the user sees: extended grapheme clusters, so an emoji or a letter with a combining accent
// counts as one. Every comparison of a text with a channel's limit goes through here.
[[nodiscard]] qsizetype userCharacterCount(QStringView text);

// Characters that end a line: LF, VT, FF, CR, NEL, LINE SEPARATOR, PARAGRAPH SEPARATOR.
[[nodiscard]] bool isLineBreak(QChar c);

// Horizontal white space: the tab and every Unicode space separator (never a line break).
[[nodiscard]] bool isHorizontalSpace(QChar c);

// The text without horizontal white space at either end.
[[nodiscard]] QStringView trimmedHorizontal(QStringView text);

// The first `count` user-perceived characters of `text` (all of it when shorter).
[[nodiscard]] QStringView firstUserCharacters(QStringView text, qsizetype count);

} // namespace lumen
