/*
 * Tracks UPower's battery flag over the system bus without blocking. The constructor subscribes to
 * property changes and then asks for the current value; replies and signals both end in
 * setOnBattery(), which filters repeats.
 */
#include "PowerSource.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

// Serves both as the bus name and as the interface name that owns OnBattery.
const QString service = u"org.freedesktop.UPower"_s;
const QString object = u"/org/freedesktop/UPower"_s;
const QString properties = u"org.freedesktop.DBus.Properties"_s;

} // namespace

PowerSource::PowerSource(QObject *parent)
    : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    // Subscribed before asking, so a change that happens while the first request is under way is
    // not missed.
    bus.connect(service, object, properties, u"PropertiesChanged"_s, this,
                SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
    ask();
}

void PowerSource::ask()
{
    QDBusMessage get = QDBusMessage::createMethodCall(service, object, properties, u"Get"_s);
    get << service << u"OnBattery"_s;
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        // An error reply keeps the last known value, which is false at first.
        if (!reply.isError())
            setOnBattery(reply.value().variant().toBool());
    });
}

void PowerSource::propertiesChanged(const QString &interface, const QVariantMap &changed,
                                    const QStringList &invalidated)
{
    if (interface != service)
        return;
    // A signal may carry the new value or only name the property as invalidated; the second case
    // needs a fresh request.
    if (changed.contains(u"OnBattery"_s))
        setOnBattery(changed.value(u"OnBattery"_s).toBool());
    else if (invalidated.contains(u"OnBattery"_s))
        ask();
}

void PowerSource::setOnBattery(bool onBattery)
{
    // A first answer of false matches the initial value and emits nothing.
    if (m_onBattery == onBattery)
        return;
    m_onBattery = onBattery;
    Q_EMIT changed();
}

} // namespace lumen
