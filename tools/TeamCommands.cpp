#include "TeamCommands.h"

#include "ComposedPost.h"
#include "EnvironmentCredentials.h"
#include "UsageError.h"
#include "app/PublishStore.h"
#include "history/HistoryStore.h"
#include "model/ProfileFile.h"
#include "model/PublishError.h"
#include "model/Secrets.h"
#include "model/TeamDatabase.h"

#include <QJsonDocument>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace lumen::tool {

namespace {

void printLine(const QJsonObject &line)
{
    std::fputs(QJsonDocument(line).toJson(QJsonDocument::Compact).append('\n').constData(), stdout);
}

// The team's history, or why there is none to use.
std::unique_ptr<HistoryStore> teamHistory(HistoryStore::Role role)
{
    Secrets::install(std::make_shared<EnvironmentCredentials>());
    const TeamDatabase team = TeamDatabase::fromUserDefaults();
    if (!team.isOn())
        throw UsageError(u"Es ist keine Team-Datenbank eingerichtet (Einstellungen › Team-Datenbank)."_s);
    auto store = std::make_unique<HistoryStore>(team, Secrets::load().value(TeamDatabase::passwordEntry.toString()),
                                                role);
    if (!store->isOpen())
        throw UsageError(store->notice());
    return store;
}

} // namespace

std::unique_ptr<HistoryStore> historyToRead()
{
    Secrets::install(std::make_shared<EnvironmentCredentials>());
    std::unique_ptr<HistoryStore> store = HistoryStore::fromSettings(HistoryStore::Role::reader);
    if (!store->notice().isEmpty())
        std::fputs(store->notice().append(u'\n').toUtf8().constData(), stderr);
    return store;
}

void printCustomers()
{
    if (!TeamDatabase::fromUserDefaults().isOn()) {
        for (const Profile &p : ProfileFile().read().value_or(QList<Profile>()))
            printLine(p.toJson());
        return;
    }
    const auto history = teamHistory(HistoryStore::Role::reader);
    const std::optional<QList<SharedCustomer>> customers = history->sharedCustomers();
    if (!customers)
        throw UsageError(u"Die Kunden des Teams sind nicht lesbar: "_s + history->lastError());
    for (const SharedCustomer &c : *customers) {
        QJsonObject line = c.profile.toJson();
        line.insert(u"hasProfileKey"_s, c.hasProfileKey);
        line.insert(u"changedBy"_s, c.changedBy);
        line.insert(u"revision"_s, c.revision);
        printLine(line);
    }
}

QJsonObject pushCustomers()
{
    const std::optional<QList<Profile>> mine = ProfileFile().read();
    if (!mine || mine->isEmpty())
        throw UsageError(u"Auf diesem Rechner gibt es keine Kunden, die übernommen werden könnten."_s);
    const auto history = teamHistory(HistoryStore::Role::contributor);
    const std::optional<std::pair<int, int>> counted = history->addCustomers(*mine);
    if (!counted)
        throw UsageError(u"Die Team-Datenbank hat die Kunden nicht angenommen: "_s + history->lastError());
    return {{u"added"_s, counted->first}, {u"skipped"_s, counted->second}};
}

QCoro::Task<QJsonObject> resendEntry(QNetworkAccessManager &network, QString entryId, QUrl apiRoot)
{
    const QUuid id = QUuid::fromString(entryId);
    if (id.isNull())
        throw UsageError(u"„%1“ ist keine Eintragsnummer des Verlaufs."_s.arg(entryId));
    if (apiRoot.isEmpty())
        throw UsageError(u"Bitte --api-root angeben."_s);
    Secrets::install(std::make_shared<EnvironmentCredentials>());
    if (Secrets::apiKey().isEmpty())
        throw UsageError(u"Bitte den API-Schlüssel in LUMEN_API_KEY angeben."_s);

    // Beside a running window, in the history the settings name.
    const std::unique_ptr<HistoryStore> history = HistoryStore::fromSettings(HistoryStore::Role::contributor);
    if (!history->isWritable())
        throw UsageError(u"Der Verlauf ist nicht beschreibbar: "_s + history->path());
    const std::optional<HistoryEntry> entry = history->entry(id);
    if (!entry)
        throw UsageError(u"Den Eintrag %1 gibt es im Verlauf nicht."_s.arg(entryId));
    // One being sent may be another's claim: the claim below says whose.
    if (entry->state != HistoryEntry::State::interrupted && entry->state != HistoryEntry::State::sending)
        throw UsageError(u"Der Eintrag ist nicht unterbrochen; nichts wird erneut gesendet."_s);

    PublishStore::Services services;
    services.network = &network;
    services.addresses.apiRoot = apiRoot;
    services.history = history.get();
    PublishStore store(services);
    auto resending = store.resendInterrupted(id);
    co_await std::move(resending);
    // Claimed by another, or finished by another meanwhile: nothing was sent from here.
    if (store.lastResults().isEmpty())
        throw UsageError(store.status().isEmpty() ? u"Der Eintrag ist nicht unterbrochen; nichts wird erneut gesendet."_s
                                                  : store.status());
    const QJsonObject output{{u"results"_s, resultLines(store.lastResults())},
                             {u"entry"_s, id.toString(QUuid::WithoutBraces)},
                             {u"status"_s, store.status()}};
    if (store.statusKind() == PublishStore::StatusKind::error)
        throw RunFailed(output, store.status());
    co_return output;
}

} // namespace lumen::tool
