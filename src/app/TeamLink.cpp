#include "TeamLink.h"

#include "PublishStore.h"
#include "history/HistoryStore.h"
#include "history/TeamCheck.h"
#include "history/TeamNotifications.h"
#include "model/Secrets.h"
#include "model/TeamDatabase.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

using namespace Qt::StringLiterals;

namespace lumen {

TeamLink::TeamLink(PublishStore &store, HistoryStore &history, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_history(history)
    , m_wasAway(history.isAway())
{
    if (!m_history.isAway())
        listen();
    m_watch.setInterval(15'000);
    connect(&m_watch, &QTimer::timeout, this, [this] { look(); });
    m_watch.start();
}

TeamLink::~TeamLink() = default;

void TeamLink::listen()
{
    // The history's own server: the settings may already name another one, which a switch follows.
    m_notifications = std::make_unique<TeamNotifications>(
        m_history.team(), Secrets::load().value(TeamDatabase::passwordEntry.toString()));
    connect(m_notifications.get(), &TeamNotifications::changed, &m_store, &PublishStore::teamChanged);
}

QCoro::Task<> TeamLink::look()
{
    if (m_looking)
        co_return;
    if (!m_history.isAway()) {
        m_wasAway = false;
        co_return;
    }
    if (!m_wasAway) {
        // It went away during an operation: runs go on, recorded here.
        m_wasAway = true;
        m_notifications.reset();
        m_store.report(HistoryStore::unreachableNotice(), PublishStore::StatusKind::error);
    }
    m_looking = true;
    QPointer<TeamLink> self(this);
    const TeamDatabase team = m_history.team();
    const QString password = Secrets::load().value(TeamDatabase::passwordEntry.toString());
    auto checking = QtConcurrent::run([team, password] { return TeamCheck::check(team, password); });
    const TeamCheck::Result reached = co_await checking;
    if (!self)
        co_return;
    m_looking = false;
    // Reached off the main thread a moment ago: connecting again now takes no time to speak of.
    if (!reached.ok || !m_history.tryReturn())
        co_return;
    m_wasAway = false;
    listen();
    // Said first: a customer changed here meanwhile that a colleague changed too is said after it.
    m_store.report(u"Team-Datenbank wieder erreichbar; der Verlauf dieses Rechners ist übertragen."_s,
                   PublishStore::StatusKind::ok);
    m_store.teamChanged(u"customers"_s);
    m_store.teamChanged(u"history"_s);
}

} // namespace lumen
