/*
 * Turns hand-written customer blocks into profiles. parse() hands the text to a Parser made for
 * that one call, which cuts it into lines and asks field() whether a line starts with a known key.
 * A keyed value goes into the open profile, while a line without a known key is joined to the text
 * or hashtags before it. A customer key, a line of three dashes or the end of the text closes the
 * block, and only then are caption and hashtags put together and the profile added to the result.
 * An unknown word stops nothing: a default or the earlier value stands.
 */
#include "ProfileImport.h"

#include "model/TextLength.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace lumen::ProfileImport {

namespace {

// The second loop stops at begin, so a string of nothing but spaces and breaks comes back empty.
QString trimmedSpacesAndBreaks(const QString &s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && (isHorizontalSpace(s[begin]) || isLineBreak(s[begin])))
        ++begin;
    while (end > begin && (isHorizontalSpace(s[end - 1]) || isLineBreak(s[end - 1])))
        --end;
    return s.sliced(begin, end - begin);
}

// Looks for parts of words, so "Stellenanzeige" gives job and "Shorts" gives reel. The order of
// the tests decides when several match, and what matches none of them, "Beitrag" or an empty value
// included, becomes a plain post.
PostType postTypeFrom(QStringView value)
{
    const QString v = value.toString().toLower();
    if (v.contains("story"_L1))
        return PostType::story;
    if (v.contains("reel"_L1) || v.contains("short"_L1))
        return PostType::reel;
    if (v.contains("stell"_L1) || v.contains("job"_L1))
        return PostType::job;
    return PostType::post;
}

// Brings the value to the form with a colon and no spaces, so "4 x 5" is looked up as "4:5". When
// no ratio matches, the caller keeps the one the profile has.
std::optional<Ratio> ratioFrom(QStringView value)
{
    QString v = value.toString();
    v.replace(u'x', u':');
    v.remove(u' ');
    return fromRaw<Ratio>(v);
}

// "eigen" is tested first, so "Eigene Musik, kein Originalton" gives own although it also holds
// "kein". Without a match the result is original.
MusicMode musicFrom(QStringView value)
{
    const QString v = value.toString().toLower();
    if (v.contains("eigen"_L1))
        return MusicMode::own;
    if (v.contains("ohne"_L1) || v.contains("kein"_L1))
        return MusicMode::none;
    return MusicMode::original;
}

// Everything one parse keeps between lines.
class Parser
{
public:
    Result run(QStringView text)
    {
        qsizetype start = 0;
        // Goes one step past the last character, so that a last line without a break is handled
        // too.
        for (qsizetype i = 0; i <= text.size(); ++i) {
            if (i == text.size() || isLineBreak(text[i])) {
                line(trimmedHorizontal(text.sliced(start, i - start)));
                start = i + 1;
            }
        }
        finish();
        // A member is not moved on return by itself, hence the explicit move; the parser is used
        // up afterwards.
        return std::move(m_result);
    }

private:
    void line(QStringView l)
    {
        // The space matters: "#djset #essen" on a line of its own is no comment and can still
        // continue the hashtags or the text.
        if (l == u"#" || l.startsWith(u"# "))
            return;
        if (l == u"---") {
            finish();
            return;
        }
        const qsizetype colon = l.indexOf(u':');
        if (colon >= 0) {
            if (const auto f = field(l.first(colon))) {
                keyed(*f, trimmedHorizontal(l.sliced(colon + 1)));
                return;
            }
        }
        continuation(l);
    }

    void keyed(Field f, QStringView value)
    {
        // A name closes the block before it even when its own value is empty; then no block is
        // open, and the keys up to the next filled-in name are dropped.
        if (f == Field::name) {
            finish();
            if (!value.isEmpty())
                m_current = defaults(value.toString());
            return;
        }
        if (!m_current)
            return;
        // Set for every key inside a block, so that loose lines after a location or a password are
        // dropped by continuation() instead of landing in an earlier text.
        m_last = f;
        Profile &p = *m_current;
        switch (f) {
        case Field::name:
            break;
        case Field::channels:
            // A list without a single known channel leaves the channels as they were.
            if (const QList<Channel> list = channels(value); !list.isEmpty())
                p.channels = list;
            break;
        case Field::text:
            p.caption = value.toString();
            break;
        case Field::hashtags:
            // Held apart until finish(), because the hashtags may stand before the text in a
            // block.
            m_hashtags = value.toString();
            break;
        case Field::location:
            p.location = value.toString();
            break;
        case Field::type:
            p.postType = postTypeFrom(value);
            break;
        case Field::format:
            if (const auto ratio = ratioFrom(value))
                p.ratio = *ratio;
            break;
        case Field::music:
            p.music = musicFrom(value);
            break;
        case Field::key:
            p.profileKey = value.toString();
            break;
        case Field::secret:
            // Only noticed, never kept: the value is not copied anywhere.
            if (!value.isEmpty())
                m_result.skippedSecrets = true;
            break;
        }
    }

    // An empty line adds one break to the text, so "A", an empty line and "B" become "A" and "B"
    // with two breaks between them. Hashtag lines are joined with a space, and empty ones add
    // nothing.
    void continuation(QStringView l)
    {
        if (!m_current || !m_last)
            return;
        if (*m_last == Field::text)
            m_current->caption += l.isEmpty() ? u"\n"_s : u'\n' + l.toString();
        else if (*m_last == Field::hashtags && !l.isEmpty())
            m_hashtags += u' ' + l.toString();
    }

    // Does nothing without an open block, so three dashes followed by a new name add the profile
    // just once.
    void finish()
    {
        if (!m_current)
            return;
        Profile &p = *m_current;
        // Empty lines between two blocks were added to the caption as breaks; they go here.
        p.caption = trimmedSpacesAndBreaks(p.caption);
        const QString tags = trimmedSpacesAndBreaks(m_hashtags);
        if (!tags.isEmpty())
            p.caption = p.caption.isEmpty() ? tags : p.caption + u"\n\n"_s + tags;
        // Decided at the end of the block, since the type may come before or after the format: a
        // story or reel is portrait whatever the format line said.
        if (p.postType == PostType::story || p.postType == PostType::reel)
            p.ratio = Ratio::portrait;
        m_result.profiles.append(std::move(p));
        m_current.reset();
        m_hashtags.clear();
        m_last.reset();
    }

    Result m_result;
    // Holds a value only while a block is open.
    std::optional<Profile> m_current;
    QString m_hashtags;
    // The key that loose lines belong to; nothing right after a name, so such lines are dropped
    // there.
    std::optional<Field> m_last;
};

} // namespace

// Reduces the key to its lower-case letters: "Profil-Schlüssel" becomes "profilschluessel",
// "E-Mail" becomes "email". The whole key must then be in the table, so a sentence like "Jetzt
// neu: Pizza" gives nothing and stays text.
std::optional<Field> field(QStringView rawKey)
{
    QString key = rawKey.toString().toLower();
    // Must come before the letter filter: umlauts count as letters, would pass it and then miss
    // the table's spelling.
    key.replace(u"ä"_s, u"ae"_s).replace(u"ü"_s, u"ue"_s).replace(u"ö"_s, u"oe"_s);
    QString letters;
    letters.reserve(key.size());
    for (QChar c : key) {
        if (c.isLetter())
            letters.append(c);
    }
    static const QHash<QString, Field> table = {
        {u"kunde"_s, Field::name},
        {u"name"_s, Field::name},
        {u"firma"_s, Field::name},
        {u"customer"_s, Field::name},
        {u"kanaele"_s, Field::channels},
        {u"kanale"_s, Field::channels},
        {u"kanal"_s, Field::channels},
        {u"plattformen"_s, Field::channels},
        {u"channels"_s, Field::channels},
        {u"netzwerke"_s, Field::channels},
        {u"text"_s, Field::text},
        {u"caption"_s, Field::text},
        {u"beschreibung"_s, Field::text},
        {u"hashtags"_s, Field::hashtags},
        {u"tags"_s, Field::hashtags},
        {u"standort"_s, Field::location},
        {u"ort"_s, Field::location},
        {u"location"_s, Field::location},
        {u"art"_s, Field::type},
        {u"typ"_s, Field::type},
        {u"type"_s, Field::type},
        {u"format"_s, Field::format},
        {u"seitenverhaeltnis"_s, Field::format},
        {u"musik"_s, Field::music},
        {u"ton"_s, Field::music},
        {u"music"_s, Field::music},
        {u"profilschluessel"_s, Field::key},
        {u"profilekey"_s, Field::key},
        {u"profilkey"_s, Field::key},
        {u"profileschluessel"_s, Field::key},
        {u"passwort"_s, Field::secret},
        {u"password"_s, Field::secret},
        {u"kennwort"_s, Field::secret},
        {u"pass"_s, Field::secret},
        {u"pw"_s, Field::secret},
        {u"benutzer"_s, Field::secret},
        {u"benutzername"_s, Field::secret},
        {u"username"_s, Field::secret},
        {u"login"_s, Field::secret},
        {u"email"_s, Field::secret},
        {u"mail"_s, Field::secret},
    };
    const auto it = table.constFind(letters);
    if (it == table.cend())
        return std::nullopt;
    return *it;
}

// Splits at comma, semicolon and slash but not at spaces, which keeps "whatsapp business" in one
// piece. "Insta / FB;yt" gives three pieces, each of which must match an alias or a display name
// as a whole; others are skipped, and with no match at all the list is empty.
QList<Channel> channels(QStringView value)
{
    static const QHash<QString, Channel> aliases = {
        {u"insta"_s, Channel::instagram}, {u"ig"_s, Channel::instagram},
        {u"twitter"_s, Channel::x},       {u"x"_s, Channel::x},
        {u"fb"_s, Channel::facebook},     {u"yt"_s, Channel::youtube},
        {u"wa"_s, Channel::whatsapp},     {u"whatsapp business"_s, Channel::whatsapp},
    };
    ChannelSet named;
    const QString lower = value.toString().toLower();
    qsizetype start = 0;
    // The step past the end closes the last piece, which has no separator behind it.
    for (qsizetype i = 0; i <= lower.size(); ++i) {
        if (i < lower.size() && lower[i] != u',' && lower[i] != u';' && lower[i] != u'/')
            continue;
        const QString piece = trimmedHorizontal(QStringView(lower).sliced(start, i - start)).toString();
        start = i + 1;
        if (piece.isEmpty())
            continue;
        if (const auto it = aliases.constFind(piece); it != aliases.cend()) {
            named.insert(*it);
            continue;
        }
        for (Channel c : EnumCases<Channel>::values) {
            if (displayName(c).toLower() == piece)
                named.insert(c);
        }
    }
    return ordered(named);
}

// Each call makes a new id, so reading the same text twice gives profiles with different ids.
// These values stand wherever a block leaves a key out.
Profile defaults(const QString &name)
{
    Profile p;
    p.id = QUuid::createUuid();
    p.name = name;
    for (Channel c : EnumCases<Channel>::values) {
        if (c != Channel::indeed)
            p.channels.append(c);
    }
    p.postType = PostType::post;
    p.ratio = Ratio::feed;
    p.music = MusicMode::original;
    p.musicVolume = 80;
    p.originalVolume = 20;
    return p;
}

Result parse(QStringView text)
{
    return Parser().run(text);
}

// The text must stay readable for parse(): the instructions need "# " with the space to be skipped
// as comments, and the keys and words in the two blocks must be ones that field(), channels() and
// the value readers understand.
QString exampleTemplate()
{
    return QStringList{
        u"# Lumen Publish – Kunden-Vorlage"_s,
        u"# Pro Kunde ein Block, der mit „Kunde:“ anfängt. Leere Zeilen und Zeilen mit # werden ignoriert."_s,
        u"# Kanäle: Instagram, TikTok, X, Facebook, LinkedIn, YouTube, Threads, WhatsApp, Indeed"_s,
        u"# Art: Beitrag, Story, Reel, Stellenanzeige · Format: 9:16, 4:5, 1:1, 16:9"_s,
        u"# Musik: Ton aus Video, Eigene Musik, Ohne Ton"_s,
        u"# Profil-Schlüssel: nur wenn die Konten des Kunden bei Ayrshare als eigenes Profil verbunden sind."_s,
        u"# Passwörter gehören NICHT hier rein – die Konten verbindest du in der App mit „Konten verbinden“."_s,
        QString(),
        u"Kunde: Brightfin"_s,
        u"Kanäle: Instagram, TikTok, Facebook, LinkedIn, YouTube, Threads"_s,
        u"Art: Reel"_s,
        u"Format: 9:16"_s,
        u"Musik: Ton aus Video"_s,
        u"Standort: @seestadt"_s,
        u"Text: Neues Multicam-Set ist online 🎬 Jetzt ansehen!"_s,
        u"Hashtags: #brightfin #djset #seestadt"_s,
        QString(),
        u"Kunde: Fennelhaus"_s,
        u"Kanäle: Instagram, Facebook, TikTok"_s,
        u"Art: Beitrag"_s,
        u"Format: 4:5"_s,
        u"Musik: Eigene Musik"_s,
        u"Text: Heute frisch auf dem Tisch 🍝 Reservierung über den Link in der Bio."_s,
        u"Hashtags: #fennelhaus #seestadt #essen"_s,
        u"Profil-Schlüssel:"_s,
    }
        .join(u'\n');
}

} // namespace lumen::ProfileImport
