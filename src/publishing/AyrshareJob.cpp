// The posting request as the service takes it, and its answer: the job's JSON forms, the request's
// body with each network's options, and the results read from what came back.
#include "Ayrshare.h"
#include "AyrshareJson.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace lumen::Ayrshare {

using json::isSuccess;
using json::objectOf;
using json::text;

namespace {

QString trimmedSpacesAndTabs(const QString &s)
{
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && (s[begin] == u' ' || s[begin] == u'\t'))
        ++begin;
    while (end > begin && (s[end - 1] == u' ' || s[end - 1] == u'\t'))
        --end;
    return s.sliced(begin, end - begin);
}

// A signed 64-bit decimal: an optional sign, then digits only.
std::optional<qint64> decimalInteger(const QString &s)
{
    const QStringView digits =
        (s.startsWith(u'+') || s.startsWith(u'-')) ? QStringView(s).sliced(1) : QStringView(s);
    if (digits.isEmpty())
        return std::nullopt;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = QStringView(s).toLongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

std::optional<Job> Job::fromJson(const QJsonObject &o)
{
    Job job;
    job.caption = o.value("caption"_L1).toString();
    for (const QJsonValue &v : o.value("channels"_L1).toArray()) {
        const auto channel = lumen::fromJson<Channel>(v);
        if (!channel)
            return std::nullopt;
        job.channels.append(*channel);
    }
    const auto postType = lumen::fromJson<PostType>(o.value("postType"_L1));
    const auto ratio = lumen::fromJson<Ratio>(o.value("ratio"_L1));
    if (!postType || !ratio)
        return std::nullopt;
    job.postType = *postType;
    job.ratio = *ratio;
    if (o.value("mediaURL"_L1).isString())
        job.mediaURLs.append(o.value("mediaURL"_L1).toString());
    for (const QJsonValue &v : o.value("mediaURLs"_L1).toArray()) {
        if (!v.isString())
            return std::nullopt;
        job.mediaURLs.append(v.toString());
    }
    job.isVideo = o.value("isVideo"_L1).toBool();
    job.location = o.value("location"_L1).toString();
    job.youtubeTitle = o.value("youtubeTitle"_L1).toString();
    if (o.value("schedule"_L1).isString()) {
        const QDateTime when = QDateTime::fromString(o.value("schedule"_L1).toString(), Qt::ISODate);
        if (!when.isValid())
            return std::nullopt;
        job.schedule = when;
    }
    job.profileKey = o.value("profileKey"_L1).toString();
    job.idempotencyKey = o.value("idempotencyKey"_L1).toString();
    job.firstComment = o.value("firstComment"_L1).toString();
    for (const QJsonValue &v : o.value("altTexts"_L1).toArray()) {
        if (!v.isString())
            return std::nullopt;
        job.altTexts.append(v.toString());
    }
    job.options = PostOptions::fromJson(o.value("options"_L1).toObject());
    return job;
}

QJsonObject postBody(const Job &job)
{
    QJsonObject body;
    body.insert("post"_L1, job.caption);
    QJsonArray platforms;
    for (Channel c : job.channels) {
        if (const auto api = apiName(c))
            platforms.append(*api);
    }
    body.insert("platforms"_L1, platforms);
    if (!job.idempotencyKey.isEmpty())
        body.insert("idempotencyKey"_L1, job.idempotencyKey);
    if (!job.mediaURLs.isEmpty()) {
        body.insert("mediaUrls"_L1, QJsonArray::fromStringList(job.mediaURLs));
        // The service takes no such flag for a carousel; the addresses' extensions tell it there.
        if (job.isVideo && job.mediaURLs.size() == 1)
            body.insert("isVideo"_L1, true);
    }
    if (job.schedule)
        body.insert("scheduleDate"_L1, job.schedule->toUTC().toString(Qt::ISODate));

    if (!job.firstComment.isEmpty())
        body.insert("firstComment"_L1, QJsonObject{{u"comment"_s, job.firstComment}});
    // Closing the comments is TikTok's choice here; a request carrying it holds no other network
    // that would take it too.
    if (job.options.tiktokCommentsOff && job.channels.contains(Channel::tiktok))
        body.insert("disableComments"_L1, true);
    const bool described =
        std::any_of(job.altTexts.cbegin(), job.altTexts.cend(), [](const QString &t) { return !t.isEmpty(); });
    const QJsonArray altTexts = described ? QJsonArray::fromStringList(job.altTexts) : QJsonArray();

    QJsonObject instagram;
    if (job.postType == PostType::story)
        instagram.insert("stories"_L1, true);
    else if (job.postType == PostType::reel)
        instagram.insert("shareReelsFeed"_L1, job.options.reelInFeed);
    if (described && job.channels.contains(Channel::instagram) && job.postType != PostType::story)
        instagram.insert("altText"_L1, altTexts);
    const QString place = trimmedSpacesAndTabs(job.location);
    if (!place.isEmpty() && job.postType != PostType::story) {
        if (const auto number = decimalInteger(place))
            instagram.insert("locationId"_L1, *number);
        else if (place.startsWith(u'@'))
            instagram.insert("locationId"_L1, place);
        else
            instagram.insert("locationId"_L1, u'@' + QString(place).remove(u' '));
    }
    if (!instagram.isEmpty())
        body.insert("instagramOptions"_L1, instagram);

    if (job.channels.contains(Channel::facebook)) {
        if (job.postType == PostType::story)
            body.insert("faceBookOptions"_L1, QJsonObject{{u"stories"_s, true}});
        else if (job.postType == PostType::reel)
            body.insert("faceBookOptions"_L1,
                        QJsonObject{{u"reels"_s, true}, {u"title"_s, job.youtubeTitle}});
    }
    if (job.channels.contains(Channel::youtube)) {
        const bool shorts = job.postType == PostType::reel || job.ratio == Ratio::portrait;
        QJsonObject youtube{{u"title"_s, job.youtubeTitle},
                            {u"visibility"_s, rawValue(job.options.youtubeVisibility)},
                            {u"shorts"_s, shorts}};
        if (job.options.madeForKids)
            youtube.insert("madeForKids"_L1, true);
        body.insert("youTubeOptions"_L1, youtube);
    }
    // The service documents TikTok's visibility for photo posts; a video goes out public as before.
    if (job.channels.contains(Channel::tiktok) && !job.isVideo &&
        job.options.tiktokVisibility != PostOptions::TikTokVisibility::publicly)
        body.insert("tikTokOptions"_L1, QJsonObject{{u"visibility"_s, rawValue(job.options.tiktokVisibility)}});
    if (described && job.channels.contains(Channel::x))
        body.insert("twitterOptions"_L1, QJsonObject{{u"altText"_s, altTexts}});
    if (described && job.channels.contains(Channel::linkedin))
        body.insert("linkedInOptions"_L1, QJsonObject{{u"altText"_s, altTexts}});
    return body;
}

QList<PostResult> readPostAnswer(const Job &job, int status, const QByteArray &body)
{
    const QJsonObject outer = objectOf(body);
    // With a profile key the service may wrap its usual answer in "posts"; reading only the outer
    // object would report every network as posted even when one failed inside.
    const QJsonArray posts = outer.value("posts"_L1).toArray();
    const bool wrapped = !posts.isEmpty() && posts.first().isObject();
    const QJsonObject answer = wrapped ? posts.first().toObject() : outer;

    QHash<QString, QString> addresses;
    QHash<QString, QString> networkIds;
    for (const QJsonValue &v : answer.value("postIds"_L1).toArray()) {
        const QJsonObject element = v.toObject();
        const auto platform = text(element, "platform"_L1);
        if (!v.isObject() || !platform)
            continue;
        if (text(element, "status"_L1).value_or(u"success"_s) == "success"_L1)
            addresses.insert(*platform, text(element, "postUrl"_L1).value_or(u"Online"_s));
        if (const auto id = text(element, "id"_L1))
            networkIds.insert(*platform, *id);
    }
    const QString serviceId = text(answer, "id"_L1).value_or(QString());
    QHash<QString, QString> errors;
    for (const QJsonValue &v : answer.value("errors"_L1).toArray()) {
        if (!v.isObject())
            continue;
        const QJsonObject element = v.toObject();
        errors.insert(text(element, "platform"_L1).value_or(QString()),
                      text(element, "message"_L1).value_or(u"Fehler"_s));
    }
    const auto answerStatus = text(answer, "status"_L1);
    const bool scheduled = answerStatus == u"scheduled"_s || job.schedule.has_value();
    const bool success =
        isSuccess(status) && answerStatus != u"error"_s && text(outer, "status"_L1) != u"error"_s;
    const auto explanation = [&]() -> QString {
        if (const auto it = errors.constFind(QString()); it != errors.cend())
            return *it;
        if (wrapped) {
            if (auto m = message(QJsonDocument(answer).toJson()))
                return *m;
        }
        return message(body).value_or(u"Fehler "_s + QString::number(status));
    };

    QList<PostResult> results;
    for (Channel c : job.channels) {
        const auto api = apiName(c);
        if (!api)
            continue;
        PostResult r;
        r.channel = displayName(c);
        r.postId = networkIds.value(*api);
        r.servicePostId = serviceId;
        if (const auto e = errors.constFind(*api); e != errors.cend()) {
            r.ok = false;
            r.detail = *e;
        } else if (const auto a = addresses.constFind(*api); a != addresses.cend()) {
            r.ok = true;
            r.detail = *a;
        } else if (success) {
            r.ok = true;
            r.detail = scheduled ? u"Eingeplant"_s : u"Gepostet"_s;
        } else {
            r.ok = false;
            r.detail = explanation();
        }
        results.append(r);
    }
    return results;
}

} // namespace lumen::Ayrshare
