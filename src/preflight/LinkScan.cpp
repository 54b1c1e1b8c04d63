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

bool labelCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark();
}

// What may stand before an address: not a word, not an e-mail's "@", not a hashtag, not the middle of
// a host or a path.
bool canStartAfter(QChar c)
{
    return !(labelCharacter(c) || c == u'@' || c == u'\uFF20' || c == u'#' || c == u'$' || c == u'.' ||
             c == u'-' || c == u'_' || c == u'/' || c == u':');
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

// Direction marks and embeddings around an address belong to the text, not to the address.
bool directional(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

bool endsAddress(QChar c)
{
    return c.isSpace() || directional(c) || c == u'<' || c == u'>' || c == u'"' || c == u'\u201C' ||
           c == u'\u201D' || c == u'\u201E' || c == u'\u00AB' || c == u'\u00BB';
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
qsizetype hostEnd(QStringView text, qsizetype at, QStringView &topLevel)
{
    qsizetype i = at;
    int labels = 0;
    for (;;) {
        const qsizetype start = i;
        while (i < text.size() && (labelCharacter(text[i]) || (text[i] == u'-' && i > start)))
            ++i;
        if (i == start || text[i - 1] == u'-' || storedLength(text.sliced(start, i - start)) > 63)
            return -1;
        ++labels;
        topLevel = text.sliced(start, i - start);
        if (i + 1 < text.size() && text[i] == u'.' && labelCharacter(text[i + 1])) {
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
        if (!labelCharacter(text[i]) || (i > 0 && !canStartAfter(text[i - 1]))) {
            ++i;
            continue;
        }
        qsizetype schemeLength = 0;
        const bool scheme = startsWithScheme(text, i, schemeLength);
        QStringView topLevel;
        const qsizetype host = hostEnd(text, i + schemeLength, topLevel);
        // With a scheme a top-level domain may be international ("http://beispiel.рф"); without one
        // it must be a known one.
        bool valid = host > 0 && topLevel.size() >= 2;
        for (QChar c : topLevel)
            valid = valid && (scheme ? c.isLetter() : asciiLetter(c));
        qsizetype end = host;
        if (valid) {
            // An optional port, then a path, query or fragment up to the next blank.
            if (end + 1 < text.size() && text[end] == u':' && text[end + 1].isDigit()) {
                ++end;
                while (end < text.size() && text[end].isDigit())
                    ++end;
            }
            const bool hasPath = end < text.size() && (text[end] == u'/' || text[end] == u'?' || text[end] == u'#');
            if (hasPath) {
                while (end < text.size() && !endsAddress(text[end]))
                    ++end;
            }
            if (!scheme) {
                const QString tld = topLevel.toString().toLower();
                valid = genericDomains().contains(tld) || tld.size() == 2;
            }
        }
        if (!valid) {
            // Past this word: a host is never found starting inside another word.
            while (i < text.size() && !text[i].isSpace())
                ++i;
            continue;
        }
        // Sentence punctuation after an address is not part of it; a closing bracket only when the
        // address did not open one.
        while (end > host) {
            const QChar last = text[end - 1];
            if (QStringView(u".,;:!?'=}\u2026").contains(last)) {
                --end;
                continue;
            }
            if (last == u')' || last == u']') {
                const QChar open = last == u')' ? u'(' : u'[';
                const QStringView inside = text.sliced(i, end - i);
                if (inside.count(open) < inside.count(last)) {
                    --end;
                    continue;
                }
            }
            break;
        }
        found.append({i, end - i});
        i = end;
    }
    return found;
}

} // namespace lumen::LinkScan
