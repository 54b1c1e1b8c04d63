#include "ComposedPost.h"

#include "EnvironmentCredentials.h"
#include "JobFile.h"
#include "UsageError.h"
#include "app/PublishStore.h"
#include "history/HistoryStore.h"
#include "model/PublishError.h"
#include "model/Secrets.h"
#include "model/TeamDatabase.h"
#include "publishing/RunHistory.h"

#include <QJsonArray>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lumen::tool {

namespace {

// The history the window keeps, in which the run is recorded as the window's runs are; it notes the
// entry the run wrote, which is what the tool hands on to the script.
class RecordingHistory final : public HistoryStore
{
public:
    using HistoryStore::HistoryStore;

    bool record(const HistoryEntry &entry) override
    {
        const bool kept = HistoryStore::record(entry);
        if (kept && !m_recorded)
            m_recorded = entry.id;
        return kept;
    }
    [[nodiscard]] const std::optional<QUuid> &recorded() const { return m_recorded; }

private:
    std::optional<QUuid> m_recorded;
};

// The window's notes point at its settings for the keys; a script sets them in its environment.
void requireKeys(const Composition &post)
{
    const bool toService = std::any_of(post.channels.cbegin(), post.channels.cend(),
                                       [](Channel c) { return apiName(c).has_value(); });
    if (toService && Secrets::apiKey().isEmpty())
        throw UsageError(u"Bitte den API-Schlüssel in LUMEN_API_KEY angeben."_s);
    if (post.channels.contains(Channel::x) && (Secrets::xApiKey().isEmpty() || Secrets::xApiSecret().isEmpty()))
        throw UsageError(u"X braucht die Schlüssel der eigenen X-App: bitte LUMEN_X_API_KEY und "
                         u"LUMEN_X_API_SECRET angeben."_s);
}

// The customer the run belongs to. Made current for this run only: selecting it as the window does
// would also make it the window's customer at its next start and ask the service for its accounts.
void chooseCustomer(PublishStore &store, const QString &name, const QString &profileKey)
{
    if (!name.isEmpty()) {
        const QList<Profile> &customers = store.profiles();
        const auto it = std::find_if(customers.cbegin(), customers.cend(),
                                     [&name](const Profile &p) { return p.name == name; });
        if (it == customers.cend())
            throw UsageError(u"Den Kunden „%1“ gibt es nicht."_s.arg(name));
        store.setCurrentID(it->id);
    }
    if (profileKey.isEmpty() || !store.currentID())
        return;
    // Only in memory: the customer file keeps the customer's own key.
    QList<Profile> customers = store.profiles();
    for (Profile &p : customers) {
        if (p.id == *store.currentID())
            p.profileKey = profileKey;
    }
    store.setProfiles(std::move(customers));
}

} // namespace

QJsonArray resultLines(const QList<PostResult> &results)
{
    QJsonArray lines;
    for (const PostResult &r : results) {
        QJsonObject line{{u"channel"_s, r.channel}, {u"ok"_s, r.ok}, {u"detail"_s, r.detail}};
        if (const QString link = RunHistory::outcomeOf(r).link; !link.isEmpty())
            line.insert(u"link"_s, link);
        if (r.unclear)
            line.insert(u"unclear"_s, true);
        lines.append(line);
    }
    return lines;
}


QCoro::Task<QJsonObject> postComposed(QNetworkAccessManager &network, JobFile job, ComposedPostOptions options)
{
    job.requireChannels();
    const Composition post = job.composition();
    const bool worded = std::any_of(post.channels.cbegin(), post.channels.cend(),
                                    [&post](Channel c) { return !post.textFor(c).trimmed().isEmpty(); });
    if (!worded && post.media.isEmpty())
        throw UsageError(u"Der Auftrag hat weder Text noch Medien."_s);
    Secrets::install(std::make_shared<EnvironmentCredentials>());
    requireKeys(post);

    // Beside a running window: its run on the way stays its own.
    // A team's history when one is set up, with this computer's file standing in while it is away.
    const TeamDatabase team = TeamDatabase::fromUserDefaults();
    std::unique_ptr<RecordingHistory> recording =
        team.isOn() ? std::make_unique<RecordingHistory>(team, Secrets::load().value(TeamDatabase::passwordEntry.toString()),
                                                         HistoryStore::Role::contributor)
                    : std::make_unique<RecordingHistory>(HistoryStore::defaultPath(), HistoryStore::Role::contributor);
    if (team.isOn())
        recording->keepHereWhileAway(std::make_unique<HistoryStore>(HistoryStore::defaultPath(), HistoryStore::Role::contributor));
    RecordingHistory &history = *recording;
    PublishStore::Services services;
    services.network = &network;
    services.addresses.apiRoot = options.apiRoot;
    services.history = &history;
    PublishStore store(services);
    chooseCustomer(store, options.customer, options.profileKey.isEmpty() ? job.job.profileKey : options.profileKey);

    auto composing = store.compose(post);
    co_await std::move(composing);
    // A medium intake could not read, or more than the networks take: the store's sentence names them.
    // Posting the rest would be a different post from the one the job describes.
    if (store.mediaList().size() != post.media.size())
        throw PublishError(store.status());
    // Intake reads each medium afresh from its file; the descriptions are the job's, given to the
    // media as the composer gives them.
    for (qsizetype i = 0; i < post.media.size(); ++i) {
        if (store.mediaList().at(i).altText != post.media.at(i).altText)
            store.setAltText(int(i), post.media.at(i).altText);
    }
    for (qsizetype i = 0; i < post.media.size(); ++i) {
        if (const std::optional<TrimRange> &asked = post.media.at(i).trim)
            (void)trimWithin(TrimRequest{asked->start, asked->end}, store.mediaList().at(i).duration);
    }
    // What the window holds back, the tool does too.
    if (const QStringList notes = store.notes(); !notes.isEmpty())
        throw PublishError(notes.join(u' '));

    auto publishing = store.publish();
    co_await std::move(publishing);
    const std::optional<QUuid> &entry = history.recorded();
    const QJsonObject output{{u"results"_s, resultLines(store.lastResults())},
                             {u"entry"_s, entry ? QJsonValue(entry->toString(QUuid::WithoutBraces)) : QJsonValue()},
                             {u"status"_s, store.status()}};
    if (store.statusKind() == PublishStore::StatusKind::error)
        throw RunFailed(output, store.status());
    co_return output;
}

} // namespace lumen::tool
