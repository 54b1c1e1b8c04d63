#include "HistoryPlace.h"

#include "PublishStore.h"
#include "TeamLink.h"
#include "history/HistoryStore.h"
#include "history/TeamCheck.h"
#include "model/Secrets.h"

#include <QPointer>
#include <QSemaphore>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

QString passwordOf(const TeamDatabase &team)
{
    return team.isOn() ? Secrets::load().value(TeamDatabase::passwordEntry.toString()) : QString();
}

// The same server, database and login: the manager's name alone needs no other history.
bool sameServer(TeamDatabase a, TeamDatabase b)
{
    if (!a.isOn() && !b.isOn())
        return true;
    a.member.clear();
    b.member.clear();
    return a == b;
}

} // namespace

HistoryPlace::HistoryPlace(QObject *parent)
    : QObject(parent)
    , m_team(TeamDatabase::fromUserDefaults())
    , m_password(passwordOf(m_team))
{
    m_current = HistoryStore::opened(m_team, m_password, HistoryStore::Role::owner, answerAtStart(m_team, m_password));
}

std::optional<QString> HistoryPlace::answerAtStart(const TeamDatabase &team, const QString &password)
{
    if (!team.isOn())
        return std::nullopt;
    // A network that swallows the connection would keep the window from appearing for the whole
    // time-out. The server gets a moment to answer; otherwise the window starts with this computer's
    // file standing in and takes the team's history once the server answers.
    struct Look
    {
        QSemaphore done;
        TeamCheck::Result result;
    };
    auto look = std::make_shared<Look>();
    QThreadPool::globalInstance()->start([look, team, password] {
        look->result = TeamCheck::check(team, password);
        look->done.release();
    });
    if (!look->done.tryAcquire(1, startWait))
        return u"Der Server „%1“ ist unter Port %2 nicht erreichbar."_s.arg(team.host).arg(team.port);
    if (look->result.ok)
        return std::nullopt;
    return look->result.sentence;
}

HistoryPlace::~HistoryPlace() = default;

void HistoryPlace::attach(PublishStore &store)
{
    m_store = &store;
    connect(&store, &PublishStore::teamSettingsChanged, this, [this] { follow(); });
    startLink();
    // Started without its server: looked for at once, not at the first tick.
    if (m_link && m_current->isAway())
        m_link->look();
}

void HistoryPlace::startLink()
{
    m_link.reset();
    if (m_current->engine() == HistoryStore::Engine::postgres)
        m_link = std::make_unique<TeamLink>(*m_store, *m_current);
}

QCoro::Task<> HistoryPlace::follow()
{
    const TeamDatabase team = TeamDatabase::fromUserDefaults();
    const QString password = passwordOf(team);
    // A later save overtakes a switch still on its way, also one back to where the history is.
    const quint64 round = ++m_round;
    if (sameServer(team, m_team) && password == m_password) {
        m_team.member = team.member;
        m_current->setMember(team.member.isEmpty() && team.isOn() ? TeamDatabase::loginName() : team.member);
        // A switch on its way said it was connecting; it is not, the history stays where it is.
        if (std::exchange(m_switching, false))
            sayWhere();
        co_return;
    }
    m_switching = true;
    QPointer<HistoryPlace> self(this);
    std::optional<QString> notReached;
    if (team.isOn()) {
        m_store->report(u"Team-Datenbank wird verbunden …"_s, PublishStore::StatusKind::info);
        // A server on a network that swallows the connection would hold the window for its time-out.
        // Named, not a temporary of the co_await: GCC 12 would destroy the lambda's captures twice.
        auto checking = QtConcurrent::run([team, password] { return TeamCheck::check(team, password); });
        const TeamCheck::Result reached = co_await std::move(checking);
        if (!self || round != m_round)
            co_return;
        if (!reached.ok)
            notReached = reached.sentence;
    }
    // A run on its way finishes in the history it was recorded in.
    while (m_store->busy()) {
        // Built before the co_await: g++ 12 may destroy temporaries of a co_await expression twice.
        auto ended = qCoro(m_store, &PublishStore::busyChanged);
        co_await std::move(ended);
        if (!self || round != m_round)
            co_return;
    }
    // What was looked for is what is opened, whatever the settings say by now: a later save follows.
    std::unique_ptr<HistoryStore> next = HistoryStore::opened(team, password, HistoryStore::Role::owner, notReached);
    m_link.reset();
    m_store->useHistory(next.get());
    m_before.push_back(std::move(m_current));
    m_current = std::move(next);
    m_team = team;
    m_password = password;
    startLink();
    m_switching = false;
    sayWhere();
    // Customers changed here while that server was away went there first: a colleague's change
    // made meanwhile is said after where the history is.
    if (!m_store->customerConflict().isEmpty())
        m_store->report(m_store->customerConflict(), PublishStore::StatusKind::error);
}

void HistoryPlace::sayWhere()
{
    if (!m_current->notice().isEmpty())
        m_store->announceHistory();
    else if (m_team.isOn())
        m_store->report(u"Der Verlauf liegt jetzt in der Team-Datenbank „%1“ auf „%2“."_s.arg(m_team.database, m_team.host),
                        PublishStore::StatusKind::ok);
    else
        m_store->report(u"Der Verlauf liegt jetzt nur auf diesem Rechner."_s, PublishStore::StatusKind::ok);
}

} // namespace lumen
