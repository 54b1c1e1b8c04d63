#pragma once

#include <QList>
#include <QStringView>

namespace lumen::LinkScan {

// One web address in a text, in UTF-16 positions.
struct Span
{
    qsizetype start = 0;
    qsizetype length = 0;

    friend bool operator==(const Span &, const Span &) = default;
};

// The web addresses the networks turn into links, in order, as X's published counting rules find them:
// with a scheme ("https://…") or without one ("beispiel.de", "beispiel.de/x", "www.beispiel.com")
// when the host ends in a two-letter country domain or a known generic one. An address may follow
// anything but an ASCII letter or digit, "@", "#" or "$": a colon ("Mehr:https://…"), a letter of
// another script, a CJK character. A path ends at a blank or a letter of a script URLs are not
// written in; punctuation that ends the sentence is not part of the address, a closing parenthesis
// is when the address opened it.
[[nodiscard]] QList<Span> spans(QStringView text);

} // namespace lumen::LinkScan
