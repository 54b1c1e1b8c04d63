#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

#include <optional>

namespace lumen {

class PublishStore;

// Mirrors a publish run's progress on the application's launcher entry (the dock icon's bar in GNOME
// docks and KDE Plasma) through the session bus. Without a session bus it does nothing.
class LauncherProgress final : public QObject
{
    Q_OBJECT

public:
    static inline const QString appUri =
        QStringLiteral("application://studio.brightfin.LumenPublish.desktop");
    static inline const QString objectPath =
        QStringLiteral("/com/canonical/unity/launcherentry/studio_brightfin_LumenPublish");
    static inline const QString interface = QStringLiteral("com.canonical.Unity.LauncherEntry");

    explicit LauncherProgress(PublishStore &store, QDBusConnection bus = QDBusConnection::sessionBus(),
                              QObject *parent = nullptr);

    // What the entry should show for a store state: the bar with its fraction while a run has a
    // known fraction, otherwise no bar.
    [[nodiscard]] static QVariantMap properties(bool busy, std::optional<double> progress);

private:
    void refresh();

    PublishStore &m_store;
    QDBusConnection m_bus;
    QVariantMap m_sent; // the last state sent, so an unchanged state is not sent again
};

} // namespace lumen
