#pragma once

#include "model/MusicMode.h"
#include "model/PostResult.h"

#include <QDBusConnection>
#include <QObject>
#include <QPointer>

class QDBusPendingCallWatcher;
class QWidget;

namespace lumen {

class PublishStore;

// Tells the user about a run that ended while they were in another window: a desktop notification
// over the session bus whose default action brings the window back with the results. Every bus call
// is asynchronous; without a session bus it does nothing.
class RunNotification final : public QObject
{
    Q_OBJECT

public:
    static inline const QString service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString path = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString interface = QStringLiteral("org.freedesktop.Notifications");

    RunNotification(PublishStore &store, QWidget *window, QDBusConnection bus = QDBusConnection::sessionBus(),
                    QObject *parent = nullptr);

    // "Beitrag veröffentlicht", "Beitrag eingeplant" or "Nicht alles hat geklappt".
    [[nodiscard]] static QString summary(const QList<PostResult> &results, When when);
    // "2 Kanäle erfolgreich, 1 fehlgeschlagen".
    [[nodiscard]] static QString body(const QList<PostResult> &results);

    // The id the notification service gave the last notification; 0 before the answer arrives.
    [[nodiscard]] uint notificationId() const { return m_id; }

Q_SIGNALS:
    // A notification was handed to the bus (the service's answer comes later).
    void sent();

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &action);
    void onClosed(uint id, uint reason);

private:
    void onBusyChanged();
    void notify();

    PublishStore &m_store;
    QPointer<QWidget> m_window;
    QDBusConnection m_bus;
    bool m_running = false;
    bool m_resultsOfThisRun = false;
    uint m_id = 0;
};

} // namespace lumen
