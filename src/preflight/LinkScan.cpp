#include "LinkScan.h"

#include <QLatin1StringView>
#include <QSet>
#include <QString>
#include <QUrl>

#include <limits>

using namespace Qt::StringLiterals;

namespace lumen::LinkScan {

namespace {

// Generic top-level domains that are addresses without a scheme and a path. Two-letter country
// domains are recognised by their form.
const QSet<QString> &genericDomains()
{
    static const QSet<QString> domains{
        u"com"_s,     u"net"_s,     u"org"_s,    u"info"_s,   u"biz"_s,     u"app"_s,     u"dev"_s,
        u"shop"_s,    u"online"_s,  u"store"_s,  u"xyz"_s,    u"site"_s,    u"blog"_s,    u"news"_s,
        u"art"_s,     u"berlin"_s,  u"hamburg"_s, u"koeln"_s, u"cologne"_s, u"bayern"_s,  u"nrw"_s,
        u"ruhr"_s,    u"wien"_s,    u"swiss"_s,  u"gmbh"_s,   u"tech"_s,    u"media"_s,   u"studio"_s,
        u"design"_s,  u"cafe"_s,    u"restaurant"_s, u"bar"_s, u"pizza"_s,  u"photo"_s,   u"photography"_s,
        u"events"_s,  u"jobs"_s,    u"edu"_s,    u"gov"_s,    u"int"_s,     u"name"_s,    u"pro"_s,
        u"mobi"_s,    u"travel"_s,  u"club"_s,   u"live"_s,   u"life"_s,    u"world"_s,   u"today"_s,
        u"digital"_s, u"agency"_s,  u"company"_s, u"email"_s, u"link"_s,    u"page"_s,    u"one"_s,
        u"top"_s,     u"vip"_s,     u"social"_s, u"space"_s,  u"fun"_s,     u"cloud"_s,   u"green"_s,
        u"gallery"_s, u"music"_s,   u"video"_s,  u"eco"_s,    u"team"_s,    u"group"_s,   u"network"_s,
        u"website"_s, u"works"_s,   u"zone"_s,   u"center"_s, u"coffee"_s,  u"bio"_s,     u"wine"_s,
        u"fashion"_s, u"fitness"_s, u"health"_s, u"immo"_s,   u"hotel"_s,   u"reise"_s,   u"versicherung"_s,
    };
    return domains;
}

bool asciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool asciiLetterOrDigit(QChar c)
{
    return asciiLetter(c) || (c >= u'0' && c <= u'9');
}

bool labelCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark();
}

// The accented Latin letters X takes into a host written without a scheme ("ELPAÍS.com").
bool latinAccent(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0xC0 && u <= 0x24F && u != 0xD7 && u != 0xF7) || (u >= 0x300 && u <= 0x36F) ||
           (u >= 0x1E00 && u <= 0x1EFF);
}

// A host without a scheme is ASCII with accented Latin letters: in "中国語t.co" or "Смотриbeispiel.de"
// the address starts where the other script ends.
bool bareHostCharacter(QChar c)
{
    return asciiLetterOrDigit(c) || latinAccent(c);
}

// What may stand right before an address: anything but an ASCII letter or digit and the signs of a
// mention, a hashtag or a cashtag, so "Mehr:https://…", "…ähttps://…" and "語https://…" hold one.
bool canStartAfter(QChar c)
{
    return !(asciiLetterOrDigit(c) || c == u'@' || c == u'\uFF20' || c == u'#' || c == u'\uFF03' || c == u'$');
}

// Without a scheme an address does not continue a host, a path or a word it could belong to.
bool bareCanStartAfter(QChar c)
{
    return canStartAfter(c) && !bareHostCharacter(c) && c != u'.' && c != u'-' && c != u'_' && c != u'/';
}

bool startsWithScheme(QStringView text, qsizetype at, qsizetype &schemeLength)
{
    for (QLatin1StringView scheme : {"https://"_L1, "http://"_L1}) {
        if (text.sliced(at).startsWith(scheme, Qt::CaseInsensitive)) {
            schemeLength = scheme.size();
            return true;
        }
    }
    return false;
}

// What a path, query or fragment holds: ASCII letters and digits, Cyrillic and accented Latin
// letters and URL punctuation; any other letter (a CJK one) ends it.
bool pathCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return asciiLetterOrDigit(c) || latinAccent(c) || (u >= 0x400 && u <= 0x4FF) || u == 0x2013 ||
           QStringView(u"!*';:=+,.$/%#[]()?-_~&|@").contains(c);
}

// What an address may end in; sentence punctuation after it is the sentence's.
bool pathEnd(QChar c)
{
    const char16_t u = c.unicode();
    return asciiLetterOrDigit(c) || latinAccent(c) || (u >= 0x400 && u <= 0x4FF) ||
           QStringView(u"=_#/-+&").contains(c);
}

// A label's length as the domain system stores it: international labels in their ASCII form.
qsizetype storedLength(QStringView label)
{
    for (QChar c : label) {
        if (c.unicode() >= 0x80) {
            // Qt gives no ASCII form for a label that cannot be one, a too long one among them.
            const QByteArray ascii = QUrl::toAce(label.toString());
            return ascii.isEmpty() ? std::numeric_limits<qsizetype>::max() : ascii.size();
        }
    }
    return label.size();
}

// The host from `at`: labels of letters and digits with inner hyphens, at most 63 characters each,
// joined by dots. Returns its end and its last label, or -1 when there are not two labels there.
qsizetype hostEnd(QStringView text, qsizetype at, bool (*inLabel)(QChar), QStringView &topLevel)
{
    qsizetype i = at;
    int labels = 0;
    for (;;) {
        const qsizetype start = i;
        while (i < text.size() && (inLabel(text[i]) || (text[i] == u'-' && i > start)))
            ++i;
        if (i == start || text[i - 1] == u'-' || storedLength(text.sliced(start, i - start)) > 63)
            return -1;
        ++labels;
        topLevel = text.sliced(start, i - start);
        if (i + 1 < text.size() && text[i] == u'.' && inLabel(text[i + 1])) {
            ++i;
            continue;
        }
        return labels >= 2 ? i : -1;
    }
}

} // namespace

QList<Span> spans(QStringView text)
{
    QList<Span> found;
    qsizetype i = 0;
    while (i < text.size()) {
        const bool first = i == 0;
        qsizetype schemeLength = 0;
        const bool scheme = (first || canStartAfter(text[i - 1])) && startsWithScheme(text, i, schemeLength);
        const bool bare = !scheme && bareHostCharacter(text[i]) && (first || bareCanStartAfter(text[i - 1]));
        if (!scheme && !bare) {
            ++i;
            continue;
        }
        QStringView topLevel;
        const qsizetype host = hostEnd(text, i + schemeLength, scheme ? labelCharacter : bareHostCharacter, topLevel);
        // A host right before "@" is the end of an e-mail's name ("john.doe.gov@mail.com").
        bool valid = host > 0 && topLevel.size() >= 2 &&
                     !(host < text.size() && (text[host] == u'@' || text[host] == u'\uFF20'));
        // With a scheme a top-level domain may be international ("http://beispiel.рф"); without one
        // it must be a known one.
        for (QChar c : topLevel)
            valid = valid && (scheme ? c.isLetter() : asciiLetter(c));
        if (valid && !scheme) {
            const QString tld = topLevel.toString().toLower();
            valid = genericDomains().contains(tld) || tld.size() == 2;
        }
        if (!valid) {
            ++i;
            continue;
        }
        qsizetype end = host;
        // An optional port, then a path, query or fragment.
        if (end + 1 < text.size() && text[end] == u':' && text[end + 1].isDigit()) {
            ++end;
            while (end < text.size() && text[end].isDigit())
                ++end;
        }
        if (end < text.size() && (text[end] == u'/' || text[end] == u'?' || text[end] == u'#')) {
            while (end < text.size() && pathCharacter(text[end]))
                ++end;
        }
        // Sentence punctuation after an address is not part of it; a closing bracket only when the
        // address did not open one.
        while (end > host) {
            const QChar last = text[end - 1];
            if (last == u')' || last == u']') {
                const QChar open = last == u')' ? u'(' : u'[';
                const QStringView inside = text.sliced(i, end - i);
                if (inside.count(open) >= inside.count(last))
                    break;
            } else if (pathEnd(last)) {
                break;
            }
            --end;
        }
        found.append({i, end - i});
        i = end;
    }
    return found;
}

} // namespace lumen::LinkScan
