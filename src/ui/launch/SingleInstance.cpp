#include "SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

constexpr auto interfaceName = "org.freedesktop.Application";
// Long enough for an instance that is busy exporting a video on its main thread's edge, short
// enough that a hung instance does not leave the user waiting on a start that shows nothing.
constexpr int handOverTimeoutMs = 8000;

QString tokenIn(const QVariantMap &platformData)
{
    for (const char *key : {"activation-token", "desktop-startup-id"}) {
        const QString token = platformData.value(QString::fromLatin1(key)).toString();
        if (!token.isEmpty())
            return token;
    }
    return {};
}

// What the desktop gave this start to let the running window come to the front.
QVariantMap ownPlatformData()
{
    QVariantMap data;
    if (const QString token = qEnvironmentVariable("XDG_ACTIVATION_TOKEN"); !token.isEmpty())
        data.insert(u"activation-token"_s, token);
    if (const QString id = qEnvironmentVariable("DESKTOP_STARTUP_ID"); !id.isEmpty())
        data.insert(u"desktop-startup-id"_s, id);
    return data;
}

} // namespace

// The freedesktop application interface, as the running instance serves it.
class ApplicationInterface final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    explicit ApplicationInterface(SingleInstance *owner) : QObject(owner), m_owner(owner) {}

public Q_SLOTS:
    Q_SCRIPTABLE void Activate(const QVariantMap &platformData)
    {
        Q_EMIT m_owner->activationRequested({}, tokenIn(platformData));
    }

    Q_SCRIPTABLE void Open(const QStringList &uris, const QVariantMap &platformData)
    {
        QList<QUrl> files;
        for (const QString &uri : uris)
            files.append(QUrl(uri, QUrl::StrictMode));
        Q_EMIT m_owner->activationRequested(files, tokenIn(platformData));
    }

    // The application has no actions of its own; asking for one only brings the window up.
    Q_SCRIPTABLE void ActivateAction(const QString &, const QVariantList &,
                                     const QVariantMap &platformData)
    {
        Activate(platformData);
    }

private:
    SingleInstance *m_owner;
};

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) {}

SingleInstance::~SingleInstance()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && !m_lock) {
        bus.unregisterObject(QString::fromLatin1(objectPath));
        bus.unregisterService(QString::fromLatin1(busName));
    }
}

SingleInstance::Role SingleInstance::claim(const QList<QUrl> &files)
{
    m_error.clear();
    return QDBusConnection::sessionBus().isConnected() ? claimOnBus(files) : claimByLockFile();
}

SingleInstance::Role SingleInstance::claimOnBus(const QList<QUrl> &files)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The interface is in place before the name is owned, so whoever sees the name can call it.
    if (!bus.objectRegisteredAt(QString::fromLatin1(objectPath))) {
        bus.registerObject(QString::fromLatin1(objectPath), new ApplicationInterface(this),
                           QDBusConnection::ExportScriptableSlots);
    }
    // The owner may end between our failed claim and our call; then the name is free again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
            bus.interface()->registerService(QString::fromLatin1(busName),
                                             QDBusConnectionInterface::DontQueueService,
                                             QDBusConnectionInterface::DontAllowReplacement);
        if (!reply.isValid()) {
            m_error = u"Der Sitzungsbus nimmt den Namen nicht an: "_s + reply.error().message();
            return Role::refused;
        }
        if (reply.value() == QDBusConnectionInterface::ServiceRegistered)
            return Role::primary;
        if (handOver(files))
            return Role::handedOver;
        if (!m_error.isEmpty())
            return Role::refused;
    }
    m_error = u"Lumen Publish läuft schon, ist aber nicht erreichbar."_s;
    return Role::refused;
}

bool SingleInstance::handOver(const QList<QUrl> &files)
{
    const bool withFiles = !files.isEmpty();
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(busName), QString::fromLatin1(objectPath),
        QString::fromLatin1(interfaceName), withFiles ? u"Open"_s : u"Activate"_s);
    if (withFiles) {
        QStringList uris;
        for (const QUrl &file : files)
            uris.append(file.toString(QUrl::FullyEncoded));
        call << uris;
    }
    call << ownPlatformData();
    const QDBusMessage answer = QDBusConnection::sessionBus().call(call, QDBus::Block,
                                                                   handOverTimeoutMs);
    if (answer.type() == QDBusMessage::ReplyMessage)
        return true;
    // Gone in between: the caller tries to take the name itself.
    if (answer.errorName() == "org.freedesktop.DBus.Error.ServiceUnknown"_L1
        || answer.errorName() == "org.freedesktop.DBus.Error.NameHasNoOwner"_L1)
        return false;
    m_error = u"Lumen Publish läuft schon, antwortet aber nicht: "_s + answer.errorMessage();
    return false;
}

SingleInstance::Role SingleInstance::claimByLockFile()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    m_lock = std::make_unique<QLockFile>(folder + u"/lumen-publish.lock"_s);
    // A lock left by a process that no longer runs is taken over at once.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return Role::primary;
    m_error = u"Lumen Publish läuft schon. Ohne Sitzungsbus lassen sich ihm keine Dateien übergeben."_s;
    m_lock.reset();
    return Role::refused;
}

} // namespace lumen

#include "SingleInstance.moc"
