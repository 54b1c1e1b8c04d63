// The values derived from the composed post: targets, warnings and texts. They are read on every
// redraw, so they stay allocation-light and read the secret store only through its in-memory copy.
#include "PublishStore.h"

#include "model/Secrets.h"
#include "model/TextLength.h"
#include "media/CropRule.h"
#include "media/VideoExportPlan.h"

#include <QFileInfo>
#include <QSet>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

// A channel takes a post type exactly when label() has a name for that pair, so a change to the
// labels also changes where posts go.
bool accepts(Channel channel, PostType type)
{
    return label(channel, type).has_value();
}

// The counts of each picture's description, where it has one (as it goes out: a video's is never sent).
QList<TextCounts> descriptionCounts(const QList<MediaItem> &media)
{
    QList<TextCounts> counts;
    for (const MediaItem &m : media) {
        if (m.kind == MediaItem::Kind::image && !m.altText.isEmpty())
            counts.append(TextCounts::of(m.altText));
    }
    return counts;
}

// "YouTube", "YouTube und Threads", "Facebook, TikTok und Threads".
QString namesOf(const QList<Channel> &channels)
{
    QStringList names;
    for (Channel c : channels)
        names.append(displayName(c));
    const QString last = names.isEmpty() ? QString() : names.takeLast();
    return names.isEmpty() ? last : names.join(u", "_s) + u" und "_s + last;
}

} // namespace

bool PublishStore::isVertical() const
{
    return m_postType == PostType::story || m_postType == PostType::reel;
}

QList<Channel> PublishStore::visibleChannels() const
{
    QList<Channel> list;
    for (Channel c : EnumCases<Channel>::values) {
        if (c != Channel::indeed || m_postType == PostType::job)
            list.append(c);
    }
    return list;
}

// The result follows the order of the enum, not the order in which channels were chosen. Chosen
// channels that cannot take the type stay in m_channels and return when the type changes.
QList<Channel> PublishStore::targets() const
{
    QList<Channel> list;
    for (Channel c : EnumCases<Channel>::values) {
        if (m_channels.contains(c) && accepts(c, m_postType))
            list.append(c);
    }
    return list;
}

// The chosen channels that the current type leaves out, for telling the user. Indeed is left out
// unless the type is a job: visibleChannels() hides it then, and a choice left from a job post
// would puzzle the reader.
QList<Channel> PublishStore::skipped() const
{
    QList<Channel> list;
    for (Channel c : EnumCases<Channel>::values) {
        const bool hidden = c == Channel::indeed && m_postType != PostType::job;
        if (m_channels.contains(c) && !hidden && !accepts(c, m_postType))
            list.append(c);
    }
    return list;
}

QStringList PublishStore::notes() const
{
    QStringList notes;
    const QList<Channel> t = targets();
    const bool hasMedia = !m_mediaList.isEmpty();
    const Composition::Kinds kinds = Composition::kindsOf(m_mediaList);
    const bool hasVideo = kinds.video;
    // Music goes under the videos of a post; a post of pictures alone has nothing to carry it.
    const bool hasImage = kinds.image && !kinds.video;

    if (!m_channels.isEmpty() && t.isEmpty())
        notes.append(u"Keiner der gewählten Kanäle kann "_s + pluralName(m_postType) + u'.');
    if (m_postType == PostType::reel && !hasVideo)
        notes.append(u"Reels und Shorts brauchen ein Video."_s);
    if (m_postType == PostType::story && !hasMedia)
        notes.append(u"Für eine Story brauchst du ein Bild oder Video."_s);
    if (m_postType == PostType::post || m_postType == PostType::job) {
        if (t.contains(Channel::youtube) && !hasVideo)
            notes.append(u"YouTube braucht ein Video."_s);
        if (t.contains(Channel::instagram) && !hasMedia)
            notes.append(u"Instagram braucht ein Bild oder Video."_s);
        if (t.contains(Channel::tiktok) && !hasMedia)
            notes.append(u"TikTok braucht ein Video oder Foto."_s);
        if (m_ratio == Ratio::wide && t.contains(Channel::tiktok))
            notes.append(u"16:9 wird auf TikTok mit schwarzen Balken gezeigt. Besser 9:16."_s);
    }
    // An adapted text left empty would send that network the post without any words.
    for (Channel c : t) {
        if (isAdapted(c) && textFor(c).trimmed().isEmpty())
            notes.append(u"%1 bekäme keinen Text – eigenen Text schreiben oder „Wie Haupttext“ wählen."_s.arg(
                displayName(c)));
    }
    // The service writes the first comment under the post; a post without words of its own would
    // leave the comment to say everything. (An adapted text left empty has its note above.)
    if (!m_firstComment.isEmpty() && std::any_of(t.cbegin(), t.cend(), [this](Channel c) {
            return limits().takes(Measure::firstComment, c, m_postType) && !isAdapted(c) &&
                   textFor(c).trimmed().isEmpty();
        }))
        notes.append(u"Es gibt einen ersten Kommentar, aber keinen Beitragstext – der Beitrag selbst bliebe "
                     u"ohne Worte."_s);
    // Each target's own limits, counted the way that network counts.
    for (const Finding &f : findings()) {
        if (f.blocks())
            notes.append(f.text);
    }
    if (m_music == MusicMode::own && hasVideo && !m_musicURL)
        notes.append(u"Wähl eine Musik-Datei aus."_s);
    if (m_music == MusicMode::own && hasImage)
        notes.append(u"Musik geht nur bei Videos."_s);
    if (m_when == When::later && m_scheduleDate < m_services.clock().addSecs(60))
        notes.append(u"Der geplante Zeitpunkt liegt in der Vergangenheit."_s);

    const bool anyServiceChannel =
        std::any_of(t.cbegin(), t.cend(), [](Channel c) { return apiName(c).has_value(); });
    // A colleague gave the customer a profile key; without it here the post would go to the
    // account's own networks instead of the customer's.
    if (const Profile *customer = currentProfile(); anyServiceChannel && customer && lacksProfileKey(*customer))
        notes.append(u"Für „%1“ fehlt auf diesem Rechner der Profil-Schlüssel (Name und Profil-Schlüssel "
                     "ändern)."_s.arg(customer->name));
    if (anyServiceChannel && Secrets::apiKey().isEmpty()) {
        // Without a key the connection state is stale or unknown: no connection note then.
        notes.append(u"Posting-Dienst noch nicht verbunden (Einstellungen › API-Schlüssel)."_s);
    } else if (anyServiceChannel && m_connected) {
        QStringList missing;
        for (Channel c : t) {
            const auto api = apiName(c);
            if (api && !m_connected->contains(*api))
                missing.append(displayName(c));
        }
        if (!missing.isEmpty()) {
            notes.append(missing.join(u", "_s) + (missing.size() == 1 ? u" ist"_s : u" sind"_s) +
                         u" noch nicht verbunden – oben auf „Konten verbinden“ klicken."_s);
        }
    }
    // The service refuses every post on X that does not carry the account's own X app credentials.
    if (t.contains(Channel::x) && (Secrets::xApiKey().isEmpty() || Secrets::xApiSecret().isEmpty()))
        notes.append(u"X braucht die Schlüssel deiner eigenen X-App (Einstellungen)."_s);
    return notes;
}

// Counted on first use and then cached, as several readers ask on each redraw. Code that changes
// m_caption must reset m_captionCounts, or the old counts stay. The returned reference is valid
// only until that reset.
const TextCounts &PublishStore::captionCounts() const
{
    if (!m_captionCounts)
        m_captionCounts = TextCounts::of(m_caption);
    return *m_captionCounts;
}

const TextCounts &PublishStore::countsFor(Channel channel) const
{
    if (!isAdapted(channel))
        return captionCounts();
    auto it = m_networkCounts.find(channel);
    if (it == m_networkCounts.end())
        it = m_networkCounts.insert(channel, TextCounts::of(m_networkTexts.value(channel)));
    return *it;
}

PublishStore::TextCount PublishStore::textCount(Channel channel) const
{
    const TextCounts &counts = countsFor(channel);
    // The post's medium picks the rule: a TikTok photo's description has a limit of its own.
    const PostMedium medium = !m_media                                    ? PostMedium::none
                              : m_media->kind == MediaItem::Kind::video ? PostMedium::video
                                                                        : PostMedium::image;
    if (const std::optional<NetworkLimit> rule = limits().textLimit(channel, m_postType, medium);
        rule && rule->max)
        return {counts.length(rule->count), qsizetype(*rule->max)};
    return {counts.graphemes, textLimit(channel)};
}

PostFacts PublishStore::postFacts() const
{
    PostFacts facts = postFactsOf(m_media ? &*m_media : nullptr);
    facts.altTexts = descriptionCounts(m_mediaList);
    return facts;
}

// Without the pictures' descriptions: they are the same for every medium, so a check of each medium
// counts them once (descriptionCounts) rather than once per medium.
PostFacts PublishStore::postFactsOf(const MediaItem *medium) const
{
    PostFacts facts;
    facts.type = m_postType;
    facts.caption = captionCounts();
    if (m_channels.contains(Channel::youtube))
        facts.youtubeTitle = youtubeTitle();
    if (medium) {
        const bool video = medium->kind == MediaItem::Kind::video;
        facts.medium = video ? PostFacts::Medium::video : PostFacts::Medium::image;
        facts.pixels = outputSize(m_ratio);
        if (video) {
            facts.seconds = medium->postedDuration();
            facts.fps = VideoExportPlan::frameRate(medium->frameRate);
            facts.bytesBound = VideoExportPlan::sizeBound(facts.seconds);
        }
    }
    if (!m_firstComment.isEmpty()) {
        // Counted once per comment, not on every redraw.
        if (!m_firstCommentCounts)
            m_firstCommentCounts = TextCounts::of(m_firstComment);
        facts.firstComment = m_firstCommentCounts;
    }
    // The rules on the media together see the post as it goes out: every picture exported as JPEG.
    if (m_mediaList.size() > 1) {
        for (const MediaItem &m : m_mediaList) {
            const bool video = m.kind == MediaItem::Kind::video;
            facts.media.append(MediumFacts{video ? PostMedium::video : PostMedium::image,
                                           video ? QString() : u"jpeg"_s,
                                           QFileInfo(m.url.toLocalFile()).fileName()});
        }
    }
    return facts;
}

QList<Finding> PublishStore::findings() const
{
    const QList<Channel> t = targets();
    // The channels that follow the caption are checked together; each adapted one with its own words.
    QList<QList<Channel>> groups{{}};
    for (Channel c : t) {
        if (isAdapted(c))
            groups.append(QList<Channel>{c});
        else
            groups.first().append(c);
    }
    const QList<TextCounts> descriptions = descriptionCounts(m_mediaList);
    const auto checkedWith = [&](const MediaItem *medium) {
        QList<Finding> found;
        for (const QList<Channel> &group : std::as_const(groups)) {
            if (group.isEmpty())
                continue;
            PostFacts facts = postFactsOf(medium);
            facts.caption = countsFor(group.first());
            facts.altTexts = descriptions;
            found += preflight(group, facts, limits());
        }
        if (groups.size() > 1) {
            // Channel by channel in the targets' order, as one check would give them.
            std::stable_sort(found.begin(), found.end(), [&](const Finding &a, const Finding &b) {
                return t.indexOf(a.channel) < t.indexOf(b.channel);
            });
        }
        return found;
    };
    if (m_mediaList.size() < 2)
        return checkedWith(m_media ? &*m_media : nullptr);
    // Each medium against the limits of one medium; a sentence several of them break is said once.
    QList<Finding> all;
    QSet<QString> said;
    for (const MediaItem &m : m_mediaList) {
        for (const Finding &f : checkedWith(&m)) {
            const QString key = rawValue(f.channel) + u'|' + f.text;
            if (!said.contains(key)) {
                said.insert(key);
                all.append(f);
            }
        }
    }
    return all;
}

int PublishStore::mostMedia() const
{
    // The namespace is needed: inside the class the plain name finds this member, which takes no
    // arguments, and hides the free function.
    return lumen::mostMedia(targets(), m_postType, limits());
}

QStringList PublishStore::hints() const
{
    QStringList hints;
    for (const Finding &f : findings()) {
        if (!f.blocks() && !hints.contains(f.text))
            hints.append(f.text);
    }
    // What goes along with the post reaches only the networks that take it; a hand-off is no network
    // of the service and takes nothing from it anyway.
    const QList<Channel> t = targets();
    const auto leftOut = [&](Measure measure) {
        QList<Channel> list;
        for (Channel c : t) {
            if (apiName(c) && !limits().takes(measure, c, m_postType))
                list.append(c);
        }
        return list;
    };
    if (!m_firstComment.isEmpty()) {
        if (const QList<Channel> without = leftOut(Measure::firstComment); !without.isEmpty())
            hints.append(u"Der erste Kommentar geht nicht an "_s + namesOf(without) + u'.');
    }
    const bool described = std::any_of(m_mediaList.cbegin(), m_mediaList.cend(), [](const MediaItem &m) {
        return m.kind == MediaItem::Kind::image && !m.altText.isEmpty();
    });
    if (described) {
        if (const QList<Channel> without = leftOut(Measure::altText); !without.isEmpty())
            hints.append(u"Bildbeschreibungen gehen nicht an "_s + namesOf(without) + u'.');
    }
    return hints;
}

QString PublishStore::youtubeTitle() const
{
    // YouTube's own words give its title, when it has them.
    QStringView caption = textFor(Channel::youtube);
    QStringView firstLine;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= caption.size(); ++i) {
        if (i == caption.size() || isLineBreak(caption[i])) {
            if (i > start) {
                firstLine = caption.sliced(start, i - start);
                break;
            }
            start = i + 1;
        }
    }
    firstLine = trimmedHorizontal(firstLine);

    if (firstLine.isEmpty()) {
        const Profile *current = currentProfile();
        const QString name = current ? current->name : u"Brightfin"_s;
        return firstUserCharacters(name, 100).toString();
    }
    return firstUserCharacters(firstLine, 100).toString();
}

QString PublishStore::postButtonTitle() const
{
    if (m_when == When::later)
        return u"Einplanen"_s;
    const qsizetype n = targets().size();
    // Compares counts, not lists. One target of several visible channels gives "Auf 1 Kanal
    // posten"; none gives "Auf 0 Kanälen posten".
    if (n == visibleChannels().size())
        return u"Überall posten"_s;
    return u"Auf "_s + QString::number(n) + (n == 1 ? u" Kanal posten"_s : u" Kanälen posten"_s);
}

} // namespace lumen
