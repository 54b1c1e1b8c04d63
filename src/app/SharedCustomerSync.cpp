// A team's customers: read from its shared history, each change written as a change of one customer
// from the revision it was read at, and a colleague's change taken in rather than overwritten. The
// profile keys stay in this computer's credential store.
#include "PublishStore.h"
#include "TeamCustomerCopy.h"

#include "model/Secrets.h"

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

QString keyEntry(const QUuid &id)
{
    return u"profileKey."_s + identifierText(id);
}

// What the team holds of a customer, for telling whether this computer changed it.
Profile shared(Profile profile)
{
    profile.profileKey.clear();
    return profile;
}

Profile withLocalKey(Profile profile)
{
    profile.profileKey = Secrets::load().value(keyEntry(profile.id));
    return profile;
}

} // namespace

std::optional<QList<Profile>> PublishStore::readSharedCustomers()
{
    HistoryStore *history = m_services.history;
    if (const std::optional<QList<SharedCustomer>> team = history->sharedCustomers()) {
        m_sharedBaseline.clear();
        QList<Profile> list;
        for (const SharedCustomer &c : *team) {
            m_sharedBaseline.insert(c.profile.id, c);
            list.append(withLocalKey(c.profile));
        }
        keepCustomerCopy(list);
        return list;
    }
    // Away: the customers as the server last had them, with what was changed here since.
    const std::optional<TeamCustomerCopy> copy = TeamCustomerCopy::read(history->team());
    if (!copy || !history->isAway())
        return std::nullopt;
    m_sharedBaseline.clear();
    for (const SharedCustomer &c : copy->team)
        m_sharedBaseline.insert(c.profile.id, c);
    m_customersWaiting = copy->waiting;
    QList<Profile> list;
    for (const Profile &p : copy->here)
        list.append(withLocalKey(p));
    return list;
}

void PublishStore::startSharedCustomers()
{
    HistoryStore *history = m_services.history;
    // Changes made while the server was away and not yet sent when the program ended go first,
    // each from the revision it was made on.
    if (const std::optional<TeamCustomerCopy> copy = TeamCustomerCopy::read(history->team());
        copy && copy->waiting && !history->isAway()) {
        for (const SharedCustomer &c : copy->team)
            m_sharedBaseline.insert(c.profile.id, c);
        for (const Profile &p : copy->here)
            m_profiles.append(withLocalKey(p));
        m_customersWaiting = true;
        sendWaitingCustomers();
    }
    std::optional<QList<Profile>> team = readSharedCustomers();
    // Never both: a list read from the file would go to the team as new customers at the first save.
    m_sharesCustomers = team.has_value();
    if (team)
        m_profiles = std::move(*team);
}

void PublishStore::keepCustomerCopy(const QList<Profile> &here) const
{
    TeamCustomerCopy copy;
    copy.team = m_sharedBaseline.values();
    std::sort(copy.team.begin(), copy.team.end(), [](const SharedCustomer &a, const SharedCustomer &b) {
        return a.profile.id < b.profile.id;
    });
    copy.here = here;
    copy.waiting = m_customersWaiting;
    (void)copy.write(m_services.history->team());
}

void PublishStore::sendWaitingCustomers()
{
    // Set again when the server went once more; a colleague's change meanwhile is said by the save.
    m_customersWaiting = false;
    (void)persistShared();
}

bool PublishStore::lacksProfileKey(const Profile &profile) const
{
    if (!m_sharesCustomers || !profile.profileKey.isEmpty())
        return false;
    const auto it = m_sharedBaseline.constFind(profile.id);
    return it != m_sharedBaseline.cend() && it->hasProfileKey;
}

bool PublishStore::persistShared()
{
    HistoryStore *history = m_services.history;
    m_customerConflict.clear();
    QList<Profile> list = m_profiles;
    QString failure;
    const auto taken = [&](const CustomerChange &change, const Profile &mine) {
        switch (change.outcome) {
        case CustomerChange::Outcome::saved:
            m_sharedBaseline.insert(mine.id, *change.current);
            (void)Secrets::set(mine.profileKey, keyEntry(mine.id));
            return;
        case CustomerChange::Outcome::changedMeanwhile:
            // Theirs stands and is shown; this change is not kept.
            m_customerConflict = u"Inzwischen von %1 geändert."_s.arg(change.current->changedBy);
            m_sharedBaseline.insert(mine.id, *change.current);
            for (Profile &p : list) {
                if (p.id == mine.id)
                    p = withLocalKey(change.current->profile);
            }
            if (!list.contains(withLocalKey(change.current->profile)))
                list.append(withLocalKey(change.current->profile));
            return;
        case CustomerChange::Outcome::deletedMeanwhile:
            m_customerConflict = change.current ? u"Inzwischen von %1 gelöscht."_s.arg(change.current->changedBy)
                                                : u"Inzwischen gelöscht."_s;
            m_sharedBaseline.remove(mine.id);
            list.removeIf([&](const Profile &p) { return p.id == mine.id; });
            return;
        case CustomerChange::Outcome::failed:
            if (history->isAway()) {
                // Kept here and sent once the server is back; the key is this computer's anyway.
                m_customersWaiting = true;
                (void)Secrets::set(mine.profileKey, keyEntry(mine.id));
                return;
            }
            failure = u"Die Team-Datenbank hat die Änderung nicht angenommen; sie gilt nur bis zum Beenden."_s;
            return;
        }
    };
    for (const Profile &p : std::as_const(m_profiles)) {
        const auto known = m_sharedBaseline.constFind(p.id);
        if (known == m_sharedBaseline.cend()) {
            taken(history->saveCustomer(p, 0), p);
        } else if (shared(p) != known->profile || p.profileKey.isEmpty() == known->hasProfileKey) {
            taken(history->saveCustomer(p, known->revision), p);
        } else {
            (void)Secrets::set(p.profileKey, keyEntry(p.id));
        }
    }
    const QHash<QUuid, SharedCustomer> before = m_sharedBaseline;
    for (const SharedCustomer &c : before) {
        const bool kept = std::any_of(m_profiles.cbegin(), m_profiles.cend(), [&](const Profile &p) { return p.id == c.profile.id; });
        if (kept)
            continue;
        const CustomerChange change = history->removeCustomer(c.profile.id, c.revision);
        if (change.outcome == CustomerChange::Outcome::saved) {
            m_sharedBaseline.remove(c.profile.id);
            (void)Secrets::set(QString(), keyEntry(c.profile.id));
        } else if (change.outcome == CustomerChange::Outcome::changedMeanwhile) {
            // Changed by a colleague while it was deleted here: it stays, as they left it.
            m_customerConflict = u"Inzwischen von %1 geändert."_s.arg(change.current->changedBy);
            m_sharedBaseline.insert(c.profile.id, *change.current);
            list.append(withLocalKey(change.current->profile));
        } else if (change.outcome == CustomerChange::Outcome::deletedMeanwhile) {
            m_sharedBaseline.remove(c.profile.id);
        } else if (history->isAway()) {
            m_customersWaiting = true;
        } else {
            failure = u"Die Team-Datenbank hat die Änderung nicht angenommen; sie gilt nur bis zum Beenden."_s;
        }
    }
    if (list != m_profiles)
        setProfiles(std::move(list));
    keepCustomerCopy(m_profiles);
    if (!m_customerConflict.isEmpty()) {
        report(m_customerConflict, StatusKind::error);
        return false;
    }
    if (!failure.isEmpty()) {
        report(failure, StatusKind::error);
        return false;
    }
    return true;
}

void PublishStore::reportCustomerChange(const QString &sentence)
{
    if (m_customersWaiting)
        report(sentence + u" Die Team-Datenbank ist nicht erreichbar; die Änderung geht an sie, sobald sie wieder erreichbar ist."_s,
               StatusKind::info);
    else
        report(sentence, StatusKind::ok);
}

QString PublishStore::pushCustomersToTeam()
{
    HistoryStore *history = m_services.history;
    if (!m_sharesCustomers || !history)
        return u"Es ist keine Team-Datenbank verbunden."_s;
    const std::optional<QList<Profile>> mine = m_profileFile.read();
    if (!mine || mine->isEmpty())
        return u"Auf diesem Rechner gibt es keine Kunden, die übernommen werden könnten."_s;
    const std::optional<std::pair<int, int>> counted = history->addCustomers(*mine);
    if (!counted)
        return u"Die Team-Datenbank hat die Kunden nicht angenommen."_s;
    for (const Profile &p : *mine)
        (void)Secrets::set(p.profileKey, keyEntry(p.id));
    teamChanged(u"customers"_s);
    const auto [added, skipped] = *counted;
    return u"%1 ins Team übernommen, %2 waren schon da."_s.arg(added == 1 ? u"Ein Kunde"_s : u"%1 Kunden"_s.arg(added))
        .arg(skipped);
}

void PublishStore::teamChanged(const QString &topic)
{
    if (topic != u"customers"_s) {
        Q_EMIT historyChanged();
        return;
    }
    HistoryStore *history = m_services.history;
    if (!history || history->engine() != HistoryStore::Engine::postgres)
        return;
    // The picker follows; the composer keeps what is being typed, also for a customer a colleague
    // changed or deleted. A server that was away at the start is where the customers come from
    // once it is back.
    // What was changed here while the server was away goes before the team's list is read again.
    if (m_customersWaiting && !history->isAway())
        sendWaitingCustomers();
    std::optional<QList<Profile>> list = readSharedCustomers();
    // A team without customers yet leaves this computer's list as it is: its own are taken into the
    // team by "Kunden ins Team übernehmen", not by the next save.
    if (!list || (!m_sharesCustomers && list->isEmpty()))
        return;
    m_sharesCustomers = true;
    if (list && !list->isEmpty() && *list != m_profiles)
        setProfiles(std::move(*list));
}

} // namespace lumen
