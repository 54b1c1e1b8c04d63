#include "CalendarCommands.h"
#include "TeamCommands.h"

#include "EnvironmentCredentials.h"
#include "UsageError.h"
#include "app/CalendarFeed.h"
#include "app/PublishStore.h"
#include "history/HistoryStore.h"
#include "model/CalendarPost.h"
#include "model/ProfileFile.h"
#include "model/PublishError.h"
#include "model/Secrets.h"
#include "model/ServiceAddresses.h"
#include "publishing/Ayrshare.h"
#include "publishing/TransportError.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace lumen::tool {

namespace {

// The window's calendar says the same when it shows only what it has.
const QString unreachable = u"Posting-Dienst nicht erreichbar – nur die Beiträge dieses Rechners."_s;

QString stateWord(CalendarPost::State state)
{
    switch (state) {
    case CalendarPost::State::planned:
        return u"planned"_s;
    case CalendarPost::State::sent:
        return u"sent"_s;
    case CalendarPost::State::failed:
        return u"failed"_s;
    case CalendarPost::State::interrupted:
        break;
    }
    return u"interrupted"_s;
}

QString sourceWord(CalendarPost::Source source)
{
    switch (source) {
    case CalendarPost::Source::history:
        return u"history"_s;
    case CalendarPost::Source::service:
        return u"service"_s;
    case CalendarPost::Source::both:
        break;
    }
    return u"both"_s;
}

QUrl serviceRoot(const QUrl &asked)
{
    return asked.isEmpty() ? ServiceAddresses::fromUserDefaults().apiRoot : asked;
}

QList<Profile> customers()
{
    return ProfileFile().read().value_or(QList<Profile>());
}

// The profiles to ask: the account's own (the empty key) and each customer's, every key once.
QStringList profileKeys(const QList<Profile> &profiles)
{
    QStringList keys{QString()};
    for (const Profile &p : profiles) {
        if (!keys.contains(p.profileKey))
            keys.append(p.profileKey);
    }
    return keys;
}

struct ServiceAnswer
{
    QList<Ayrshare::ServicePost> posts;
    QString note; // why not all of it was asked; empty when it was
};

// The service's posts of each profile, or none with the sentence why: as in the window's calendar, a
// partial answer would show another customer's service posts as missing.
QCoro::Task<ServiceAnswer> askService(QNetworkAccessManager *network, QUrl apiRoot, QStringList keys,
                                      QDateTime from, QDateTime to)
{
    ServiceAnswer answer;
    const QString key = qEnvironmentVariable("LUMEN_API_KEY");
    if (key.isEmpty()) {
        answer.note = u"Ohne API-Schlüssel zeigt der Kalender nur die Beiträge dieses Rechners."_s;
        co_return answer;
    }
    const Ayrshare::Connection connection{network, apiRoot, Ayrshare::Timeouts{}};
    for (const QString &profileKey : std::as_const(keys)) {
        try {
            auto asking = Ayrshare::history(connection, key, profileKey, from, to);
            answer.posts += co_await std::move(asking);
        } catch (const PublishError &e) {
            answer.note = e.text();
        } catch (const TransportError &) {
            answer.note = unreachable;
        }
        if (!answer.note.isEmpty()) {
            answer.posts.clear();
            break;
        }
    }
    co_return answer;
}

const Profile *customerNamed(const QList<Profile> &profiles, const QString &name)
{
    const auto it = std::find_if(profiles.cbegin(), profiles.cend(),
                                 [&name](const Profile &p) { return p.name == name; });
    return it == profiles.cend() ? nullptr : &*it;
}

} // namespace

QDate dayOption(const QString &text, const QString &option)
{
    const QDate day = QDate::fromString(text, Qt::ISODate);
    if (text.size() != 10 || !day.isValid())
        throw UsageError(u"Bitte %1 als Tag angeben, zum Beispiel 2026-12-18."_s.arg(option));
    return day;
}

QDateTime timeOption(const QString &text, const QString &option)
{
    // Without a zone the time is read as local time, as the window's calendar shows it.
    const QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!text.contains(u'T') || !when.isValid())
        throw UsageError(
            u"Bitte %1 als Zeit angeben, zum Beispiel 2026-12-18T18:00 oder 2026-12-18T17:00:00Z."_s.arg(
                option));
    return when;
}

QJsonObject calendarLine(const CalendarPost &post)
{
    QJsonArray channels;
    for (const auto &[channel, state] : post.channels)
        channels.append(QJsonObject{{u"channel"_s, rawValue(channel)}, {u"state"_s, stateWord(state)}});
    // With its offset, so that a script reads the local time without knowing the zone.
    const QDateTime local = post.when.toLocalTime();
    return {
        {u"local"_s, local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate)},
        {u"utc"_s, post.when.toUTC().toString(Qt::ISODate)},
        {u"customer"_s, post.customerName},
        {u"channels"_s, channels},
        {u"text"_s, post.text},
        {u"source"_s, sourceWord(post.source)},
        {u"entry"_s, post.entryId ? QJsonValue(post.entryId->toString(QUuid::WithoutBraces)) : QJsonValue()},
        {u"postId"_s, post.servicePostId}};
}

QCoro::Task<QString> printCalendar(QNetworkAccessManager &network, CalendarCall call)
{
    const QDateTime from = call.from.startOfDay().toUTC();
    const QDateTime to = call.to.startOfDay().toUTC();
    if (to <= from)
        throw UsageError(u"--to muss nach --from liegen."_s);

    QList<HistoryEntry> entries;
    // No history yet: nothing posted from this computer, and the service may still have posts.
    if (TeamDatabase::fromUserDefaults().isOn() || QFileInfo::exists(HistoryStore::defaultPath())) {
        const std::unique_ptr<HistoryStore> store = historyToRead();
        if (!store->isOpen())
            throw UsageError(u"Der Verlauf ist nicht lesbar: "_s + store->path());
        entries = store->entriesBetween(from, to);
    }
    QList<Profile> profiles = customers();
    QStringList keys = profileKeys(profiles);
    if (!call.customer.isEmpty()) {
        const Profile *customer = customerNamed(profiles, call.customer);
        entries.removeIf([&](const HistoryEntry &e) {
            return !(customer && e.customerId == customer->id) && e.customerName != call.customer;
        });
        // A customer the customer file no longer holds has only its entries.
        keys = customer ? QStringList{customer->profileKey} : QStringList();
        profiles = customer ? QList<Profile>{*customer} : QList<Profile>();
    }

    auto asking = askService(&network, serviceRoot(call.apiRoot), keys, from, to);
    const ServiceAnswer answer = co_await std::move(asking);
    for (const CalendarPost &post : mergeCalendar(entries, answer.posts, profiles))
        std::fputs(QJsonDocument(calendarLine(post)).toJson(QJsonDocument::Compact).append('\n').constData(),
                   stdout);
    co_return answer.note;
}

QCoro::Task<QJsonObject> movePost(QNetworkAccessManager &network, QString id, QDateTime when, QUrl apiRoot)
{
    Secrets::install(std::make_shared<EnvironmentCredentials>());
    if (Secrets::apiKey().isEmpty())
        throw UsageError(u"Bitte den API-Schlüssel in LUMEN_API_KEY angeben."_s);
    if (apiRoot.isEmpty())
        throw UsageError(u"Bitte --api-root angeben."_s);

    // Beside a running window: the entry's new time is written as the window writes it.
    HistoryStore history(HistoryStore::defaultPath(), HistoryStore::Role::contributor);
    if (!history.isWritable())
        throw UsageError(u"Der Verlauf ist nicht beschreibbar: "_s + HistoryStore::defaultPath());

    // The calendar around the post: a day either side of an entry's time; for the service's id, whose
    // time only the service knows, the plannable time ahead.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QDateTime from = now.addDays(-1);
    QDateTime to = now.addYears(2);
    const QUuid entryId(id);
    if (!entryId.isNull()) {
        if (const std::optional<HistoryEntry> entry = history.entry(entryId)) {
            const QDateTime at = entry->schedule.value_or(entry->created);
            from = at.addDays(-1);
            to = at.addDays(1);
        }
    }
    const QList<Profile> profiles = customers();
    auto asking = askService(&network, apiRoot, profileKeys(profiles), from, to);
    const ServiceAnswer answer = co_await std::move(asking);
    const QList<CalendarPost> posts = mergeCalendar(history.entriesBetween(from, to), answer.posts, profiles);
    const auto it = std::find_if(posts.cbegin(), posts.cend(), [&](const CalendarPost &p) {
        return (!entryId.isNull() && p.entryId == entryId) ||
               (!p.servicePostId.isEmpty() && p.servicePostId == id);
    });
    if (it == posts.cend() && answer.note == unreachable)
        throw PublishError(u"Posting-Dienst nicht erreichbar – der Beitrag bleibt, wo er ist."_s);
    if (it == posts.cend())
        throw PublishError(answer.note.isEmpty()
                               ? u"Diesen Beitrag gibt es im Kalender nicht: „%1“."_s.arg(id)
                               : answer.note);

    // Moved as the window's calendar moves it: the service first, the entry only when it agreed.
    PublishStore::Services services;
    services.network = &network;
    services.addresses = ServiceAddresses::fromUserDefaults();
    services.addresses.apiRoot = apiRoot;
    services.history = &history;
    PublishStore store(services);
    CalendarFeed feed(store);
    const QDateTime target = when.toUTC();
    auto moving = feed.move(*it, target);
    const std::optional<QString> refused = co_await std::move(moving);
    if (refused)
        throw PublishError(*refused);
    co_return QJsonObject{{u"scheduleDate"_s, target.toUTC().toString(Qt::ISODate)}};
}

} // namespace lumen::tool
