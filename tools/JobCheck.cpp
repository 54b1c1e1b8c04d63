#include "JobCheck.h"

#include "JobFile.h"
#include "media/CropRule.h"
#include "media/MediaProcessor.h"
#include "media/MediaTypes.h"
#include "media/VideoExportPlan.h"
#include "model/FileError.h"
#include "model/PublishError.h"
#include "preflight/Preflight.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lumen::tool {

namespace {

QJsonObject findingJson(const Finding &f)
{
    QJsonObject line{{u"level"_s, f.blocks() ? u"block"_s : u"hint"_s},
                     {u"what"_s, rawValue(f.measure)},
                     {u"value"_s, f.value},
                     {u"limit"_s, f.limit},
                     {u"text"_s, f.text},
                     {u"source"_s, NetworkLimits::builtIn().source(f.source).url}};
    if (f.trimTo)
        line.insert(u"trimTo"_s, *f.trimTo);
    return line;
}

// A medium's facts as intake and the composer know them before the export: a video is inspected for
// its length (as posted, within its range) and frame rate; a picture is exported to the format's size.
void measure(PostFacts &facts, const QString &file, MediaItem::Kind kind, const std::optional<TrimRequest> &trim,
             Ratio ratio)
{
    facts.pixels = outputSize(ratio);
    if (kind == MediaItem::Kind::image) {
        facts.medium = PostFacts::Medium::image;
        return;
    }
    const MediaProcessor::VideoInfo info = MediaProcessor::inspectVideo(file);
    facts.medium = PostFacts::Medium::video;
    facts.seconds = info.duration;
    if (const std::optional<TrimRange> range = trimWithin(trim, info.duration))
        facts.seconds = range->length();
    facts.fps = VideoExportPlan::frameRate(info.frameRate);
    facts.bytesBound = VideoExportPlan::sizeBound(facts.seconds);
}

// Whether a finding is about one medium itself rather than the text or the media together.
bool aboutOneMedium(Measure measure)
{
    switch (measure) {
    case Measure::videoSeconds:
    case Measure::videoBytes:
    case Measure::videoFps:
    case Measure::videoAspect:
    case Measure::videoPixels:
    case Measure::imageBytes:
    case Measure::imagePixels:
    case Measure::imageAspect:
        return true;
    default:
        return false;
    }
}

// The targets checked as the window checks them: the channels that follow the caption together, each
// one with words of its own alone, counted the way that network counts; channel by channel in the
// targets' order.
QList<Finding> checkedTargets(const JobFile &job, const QList<Channel> &targets, PostFacts facts)
{
    QList<Channel> following;
    QList<Finding> found;
    for (Channel c : targets) {
        if (!job.hasOwnText(c)) {
            following.append(c);
            continue;
        }
        facts.caption = TextCounts::of(job.textFor(c));
        found += preflight({c}, facts);
    }
    if (!following.isEmpty()) {
        facts.caption = TextCounts::of(job.job.caption);
        found += preflight(following, facts);
    }
    std::stable_sort(found.begin(), found.end(), [&targets](const Finding &a, const Finding &b) {
        return targets.indexOf(a.channel) < targets.indexOf(b.channel);
    });
    return found;
}

// The descriptions that go out: a video takes none, so only those of pictures count.
QList<TextCounts> descriptionCounts(const QList<MediaItem> &media)
{
    QList<TextCounts> counts;
    for (const MediaItem &m : media) {
        if (m.kind == MediaItem::Kind::image && !m.altText.isEmpty())
            counts.append(TextCounts::of(m.altText));
    }
    return counts;
}

} // namespace

QJsonObject checkJob(const JobFile &job, const QString &file, bool &blocked)
{
    job.requireChannels();
    const Ayrshare::Job &request = job.job;
    const std::optional<TrimRequest> trim = job.trim();
    const QList<Channel> &targets = request.channels;
    PostFacts facts;
    facts.type = request.postType;
    facts.caption = TextCounts::of(request.caption);
    facts.youtubeTitle = request.youtubeTitle;
    if (!request.firstComment.isEmpty())
        facts.firstComment = TextCounts::of(request.firstComment);

    QList<Finding> findings;
    QJsonArray mediaLines;
    if (!file.isEmpty() || !job.media) {
        if (!file.isEmpty()) {
            const auto kind = MediaTypes::kindOf(file);
            if (!kind)
                throw PublishError(u"Dieses Format geht nicht. Bitte ein Video oder Bild nehmen."_s);
            if (!QFileInfo::exists(file))
                throw FileError(u"Die Datei gibt es nicht: "_s + file);
            measure(facts, file, *kind, trim, request.ratio);
        }
        // The one medium's description, unless it is a video.
        const bool video = file.isEmpty() ? request.isVideo : facts.medium == PostFacts::Medium::video;
        if (!video && !request.altTexts.value(0).isEmpty())
            facts.altTexts = {TextCounts::of(request.altTexts.first())};
        findings = checkedTargets(job, targets, facts);
    } else {
        // Each medium as the composer holds it; the rules on the media together see every picture as
        // the export writes it (JPEG), as the window's notes do.
        const QList<MediaItem> &media = *job.media;
        // The descriptions belong to the post, not to the one medium checked: said once (below).
        facts.altTexts = descriptionCounts(media);
        QList<PostFacts> each;
        for (const MediaItem &m : media) {
            PostFacts one = facts;
            const std::optional<TrimRequest> range =
                m.trim ? std::optional(TrimRequest{m.trim->start, m.trim->end}) : std::nullopt;
            measure(one, m.url.toLocalFile(), m.kind, range, request.ratio);
            each.append(one);
        }
        QList<MediumFacts> together;
        if (media.size() > 1) {
            for (const MediaItem &m : media) {
                const bool video = m.kind == MediaItem::Kind::video;
                together.append(MediumFacts{video ? PostMedium::video : PostMedium::image,
                                            video ? QString() : u"jpeg"_s,
                                            QFileInfo(m.url.toLocalFile()).fileName()});
            }
        }
        if (each.isEmpty())
            findings = checkedTargets(job, targets, facts);
        // A sentence several media break is said once per channel, as in the window's notes.
        QSet<QString> said;
        for (qsizetype i = 0; i < each.size(); ++i) {
            PostFacts withAll = each.at(i);
            withAll.media = together;
            for (const Finding &f : checkedTargets(job, targets, withAll)) {
                const QString key = rawValue(f.channel) + u'|' + f.text;
                if (!said.contains(key)) {
                    said.insert(key);
                    findings.append(f);
                }
            }
            QJsonArray own;
            for (const Finding &f : preflight(targets, each.at(i))) {
                if (!aboutOneMedium(f.measure))
                    continue;
                QJsonObject line = findingJson(f);
                line.insert(u"channel"_s, rawValue(f.channel));
                own.append(line);
            }
            mediaLines.append(QJsonObject{{u"file"_s, media.at(i).url.toLocalFile()},
                                          {u"kind"_s, media.at(i).kind == MediaItem::Kind::video ? u"video"_s
                                                                                                 : u"image"_s},
                                          {u"findings"_s, own}});
        }
    }

    QJsonArray channels;
    for (Channel c : targets) {
        QJsonArray found;
        for (const Finding &f : std::as_const(findings)) {
            if (f.channel != c)
                continue;
            found.append(findingJson(f));
            blocked = blocked || f.blocks();
        }
        // Whose words were counted for the channel: its own, or the caption it follows.
        channels.append(QJsonObject{{u"channel"_s, rawValue(c)},
                                    {u"countedText"_s, job.hasOwnText(c) ? rawValue(c) : u"caption"_s},
                                    {u"findings"_s, found}});
    }
    QJsonObject result{{u"channels"_s, channels}, {u"blocks"_s, blocked}};
    if (file.isEmpty() && job.media)
        result.insert(u"media"_s, mediaLines);
    return result;
}

} // namespace lumen::tool
