#include "NetworkLimits.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <climits>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

constexpr std::array measures{
    std::pair{Measure::videoSeconds, "videoSeconds"}, std::pair{Measure::videoBytes, "videoBytes"},
    std::pair{Measure::videoFps, "videoFps"},         std::pair{Measure::videoAspect, "videoAspect"},
    std::pair{Measure::videoPixels, "videoPixels"},   std::pair{Measure::imageBytes, "imageBytes"},
    std::pair{Measure::imagePixels, "imagePixels"},   std::pair{Measure::imageAspect, "imageAspect"},
    std::pair{Measure::text, "text"},                 std::pair{Measure::hashtags, "hashtags"},
    std::pair{Measure::mentions, "mentions"},         std::pair{Measure::links, "links"},
    std::pair{Measure::title, "title"},               std::pair{Measure::mediaCount, "mediaCount"},
    std::pair{Measure::mixedMedia, "mixedMedia"},     std::pair{Measure::imageFormat, "imageFormat"},
    std::pair{Measure::firstComment, "firstComment"}, std::pair{Measure::altText, "altText"},
};

constexpr std::array media{
    std::pair{PostMedium::none, "none"},
    std::pair{PostMedium::image, "image"},
    std::pair{PostMedium::video, "video"},
};

constexpr std::array countRules{
    std::pair{CountRule::graphemes, "graphemes"}, std::pair{CountRule::utf16, "utf16"},
    std::pair{CountRule::utf8, "utf8"},           std::pair{CountRule::xWeighted, "xWeighted"},
    std::pair{CountRule::threads, "threads"},
};

template<typename E, std::size_t N>
std::optional<E> lookUp(const std::array<std::pair<E, const char *>, N> &names, const QString &raw)
{
    for (const auto &[value, name] : names) {
        if (raw == QLatin1StringView(name))
            return value;
    }
    return std::nullopt;
}

std::optional<double> number(const QJsonObject &o, QLatin1StringView key)
{
    const QJsonValue v = o.value(key);
    return v.isDouble() ? std::optional(v.toDouble()) : std::nullopt;
}

} // namespace

QString rawValue(Measure measure)
{
    for (const auto &[value, name] : measures) {
        if (value == measure)
            return QString::fromLatin1(name);
    }
    return {};
}

std::optional<NetworkLimits> NetworkLimits::fromJson(const QByteArray &json)
{
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    if (!root.value("rules"_L1).isArray())
        return std::nullopt;
    NetworkLimits table;
    const QJsonObject sources = root.value("sources"_L1).toObject();
    for (auto it = sources.begin(); it != sources.end(); ++it) {
        const QJsonObject s = it.value().toObject();
        table.m_sources.insert(it.key(), {s.value("title"_L1).toString(), s.value("url"_L1).toString(),
                                          s.value("read"_L1).toString()});
    }
    for (const QJsonValue &value : root.value("rules"_L1).toArray()) {
        const QJsonObject o = value.toObject();
        NetworkLimit limit;
        for (const QJsonValue &c : o.value("channels"_L1).toArray()) {
            const auto channel = fromRaw<Channel>(c.toString());
            if (!channel)
                return std::nullopt;
            limit.channels.append(*channel);
        }
        for (const QJsonValue &t : o.value("types"_L1).toArray()) {
            const auto type = fromRaw<PostType>(t.toString());
            if (!type)
                return std::nullopt;
            limit.types.append(*type);
        }
        if (o.contains("media"_L1)) {
            limit.media.clear();
            for (const QJsonValue &m : o.value("media"_L1).toArray()) {
                const auto medium = lookUp(media, m.toString());
                if (!medium)
                    return std::nullopt;
                limit.media.append(*medium);
            }
        }
        const auto measure = lookUp(measures, o.value("measure"_L1).toString());
        if (!measure || limit.channels.isEmpty() || limit.types.isEmpty())
            return std::nullopt;
        limit.measure = *measure;
        limit.min = number(o, "min"_L1);
        limit.max = number(o, "max"_L1);
        if (const auto w = number(o, "maxWidth"_L1))
            limit.maxWidth = int(*w);
        if (const auto h = number(o, "maxHeight"_L1))
            limit.maxHeight = int(*h);
        if (o.contains("count"_L1)) {
            const auto rule = lookUp(countRules, o.value("count"_L1).toString());
            if (!rule)
                return std::nullopt;
            limit.count = *rule;
        }
        limit.forbidden = o.value("forbidden"_L1).toString();
        for (const QJsonValue &f : o.value("formats"_L1).toArray()) {
            const QString format = f.toString();
            if (format.isEmpty() || format != format.toLower())
                return std::nullopt;
            limit.formats.append(format);
        }
        // A count without its bound, or formats without the list, would pass or refuse everything.
        if ((limit.measure == Measure::mediaCount || limit.measure == Measure::mixedMedia) && !limit.max)
            return std::nullopt;
        if ((limit.measure == Measure::imageFormat) == limit.formats.isEmpty())
            return std::nullopt;
        // A caption's count keeps only which ASCII characters it holds.
        if (limit.measure == Measure::text &&
            std::any_of(limit.forbidden.cbegin(), limit.forbidden.cend(), [](QChar c) { return c.unicode() >= 0x80; }))
            return std::nullopt;
        const QString level = o.value("level"_L1).toString();
        if (level != u"block"_s && level != u"hint"_s)
            return std::nullopt;
        limit.level = level == u"hint"_s ? NetworkLimit::Level::hint : NetworkLimit::Level::block;
        limit.source = o.value("source"_L1).toString();
        if (!table.m_sources.contains(limit.source))
            return std::nullopt;
        limit.sentence = o.value("text"_L1).toString();
        table.m_limits.append(std::move(limit));
    }
    return table;
}

const NetworkLimits &NetworkLimits::builtIn()
{
    static const NetworkLimits table = [] {
        QFile file(u":/preflight/limits.json"_s);
        const bool opened = file.open(QIODevice::ReadOnly);
        Q_ASSERT_X(opened, "NetworkLimits", "the limits table is not compiled in");
        std::optional<NetworkLimits> read = fromJson(file.readAll());
        Q_ASSERT_X(read, "NetworkLimits", "the compiled-in limits table does not parse");
        return read.value_or(NetworkLimits{});
    }();
    return table;
}

QList<const NetworkLimit *> NetworkLimits::limitsFor(Channel channel, PostType type) const
{
    QList<const NetworkLimit *> list;
    for (const NetworkLimit &limit : m_limits) {
        if (limit.applies(channel, type))
            list.append(&limit);
    }
    return list;
}

int mostMedia(const QList<Channel> &channels, PostType type, const NetworkLimits &table)
{
    const QList<Channel> all(EnumCases<Channel>::values.cbegin(), EnumCases<Channel>::values.cend());
    int most = 1;
    for (Channel channel : channels.isEmpty() ? all : channels) {
        // Per kind the strictest count that holds for it (a count of every medium holds for each).
        for (PostMedium kind : {PostMedium::image, PostMedium::video}) {
            std::optional<int> cap;
            for (const NetworkLimit *limit : table.limitsFor(channel, type)) {
                if (limit->measure == Measure::mediaCount && limit->level == NetworkLimit::Level::block &&
                    limit->max && limit->media.contains(kind))
                    cap = std::min(cap.value_or(INT_MAX), int(*limit->max));
            }
            most = std::max(most, cap.value_or(1));
        }
    }
    return most;
}

std::optional<NetworkLimit> NetworkLimits::textLimit(Channel channel, PostType type, PostMedium medium) const
{
    for (const NetworkLimit &limit : m_limits) {
        if (limit.measure == Measure::text && limit.level == NetworkLimit::Level::block && limit.max &&
            limit.applies(channel, type, medium))
            return limit;
    }
    return std::nullopt;
}

bool NetworkLimits::takes(Measure measure, Channel channel, PostType type) const
{
    return std::any_of(m_limits.cbegin(), m_limits.cend(),
                       [&](const NetworkLimit &limit) { return limit.measure == measure && limit.applies(channel, type); });
}

} // namespace lumen
