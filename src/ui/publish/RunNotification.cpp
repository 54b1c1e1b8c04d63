/*
 * Watches the store's busy and result signals and, when a run has ended with results while the
 * window is not active, asks the desktop to show a notification. The results must change while the
 * run is still marked as running, that is, before busy falls; a change after that is not counted.
 * The id in the service's answer ties later signals to this notification: invoking it brings up
 * the window and the results, closing it makes the id be forgotten.
 */
#include "RunNotification.h"

#include "app/PublishStore.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QWidget>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

QString channels(qsizetype count)
{
    // Only exactly one is singular, so zero reads "0 Kanäle".
    return count == 1 ? u"1 Kanal"_s : QString::number(count) + u" Kanäle"_s;
}

} // namespace

RunNotification::RunNotification(PublishStore &store, QWidget *window, QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_window(window)
    , m_bus(std::move(bus))
{
    if (!m_bus.isConnected())
        return;
    connect(&m_store, &PublishStore::busyChanged, this, &RunNotification::onBusyChanged);
    connect(&m_store, &PublishStore::lastResultsChanged, this, [this] {
        if (m_running)
            m_resultsOfThisRun = true;
    });
    // Matching on any sender keeps this free of a blocking lookup of the service's owner; the id
    // check below sorts out other programs' notifications.
    m_bus.connect(QString(), path, interface, u"ActionInvoked"_s, this, SLOT(onActionInvoked(uint, QString)));
    // Qt looks the slot up by name and parameter types at run time, so renaming onClosed or
    // changing its parameters would break this without a compile error.
    m_bus.connect(QString(), path, interface, u"NotificationClosed"_s, this, SLOT(onClosed(uint, uint)));
}

QString RunNotification::summary(const QList<PostResult> &results, When when)
{
    // An empty list counts as success, since all_of holds when there are no elements.
    const bool allOk =
        std::all_of(results.cbegin(), results.cend(), [](const PostResult &r) { return r.ok; });
    if (!allOk)
        return u"Nicht alles hat geklappt"_s;
    return when == When::later ? u"Beitrag eingeplant"_s : u"Beitrag veröffentlicht"_s;
}

QString RunNotification::body(const QList<PostResult> &results)
{
    const qsizetype ok =
        std::count_if(results.cbegin(), results.cend(), [](const PostResult &r) { return r.ok; });
    return channels(ok) + u" erfolgreich, "_s + QString::number(results.size() - ok) + u" fehlgeschlagen"_s;
}

void RunNotification::onBusyChanged()
{
    if (m_store.busy()) {
        m_running = true;
        // Forgets the previous run's results, so a new run that fails early does not announce the
        // old ones.
        m_resultsOfThisRun = false;
        return;
    }
    const bool ended = m_running && m_resultsOfThisRun;
    m_running = false;
    // A run that failed before it had results already said so in the status line and with a sound.
    if (ended && !(m_window && m_window->isActiveWindow()))
        notify();
}

void RunNotification::notify()
{
    const QList<PostResult> &results = m_store.lastResults();
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, u"Notify"_s);
    const QVariantMap hints{{u"desktop-entry"_s, u"studio.brightfin.LumenPublish"_s}};
    // The argument types must match the signature of Notify: m_id goes out unsigned, with 0 asking
    // for a new notification, and the final -1 leaves the display time to the service.
    call << u"Lumen Publish"_s << m_id // replaces the previous run's notification, if still shown
         << u"studio.brightfin.LumenPublish"_s << summary(results, m_store.when()) << body(results)
         << QStringList{u"default"_s, u"Ergebnis anzeigen"_s} << hints << -1;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        const QDBusPendingReply<uint> reply = *w;
        if (!reply.isError())
            m_id = reply.value();
        w->deleteLater();
    });
    Q_EMIT sent();
}

void RunNotification::onActionInvoked(uint id, const QString &action)
{
    // Zero is refused before the comparison because m_id is itself 0 while no notification is
    // known.
    if (id == 0 || id != m_id || action != u"default"_s)
        return;
    if (m_window) {
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
    }
    m_store.setShowResults(true);
}

void RunNotification::onClosed(uint id, uint)
{
    if (id == m_id)
        m_id = 0;
}

} // namespace lumen
