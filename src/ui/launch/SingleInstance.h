#pragma once

#include <QList>
#include <QLockFile>
#include <QObject>
#include <QUrl>
#include <QVariantMap>

#include <memory>

namespace lumen {

// One Lumen Publish per user session. The first start owns the session bus name and serves the
// freedesktop application interface on it (Activate, Open), so desktops and later starts reach the
// running window; a later start hands its files over and ends before it opens any store. Without a
// session bus a lock file in the runtime folder keeps a second start out; the files cannot be handed
// over then. A crashed instance leaves nothing behind: the bus frees its name, and a lock whose
// process is gone counts as stale.
class SingleInstance final : public QObject
{
    Q_OBJECT

public:
    static constexpr auto busName = "studio.brightfin.LumenPublish";
    static constexpr auto objectPath = "/studio/brightfin/LumenPublish";

    enum class Role {
        primary,    // this process is the instance; go on and open the window
        handedOver, // another process is the instance and took the files; exit 0
        refused,    // another instance runs but could not be reached; error() says why
    };

    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // Claims the session, or hands `files` to the instance that has it. Blocks for at most a few
    // seconds when the other instance is slow to answer.
    [[nodiscard]] Role claim(const QList<QUrl> &files);
    [[nodiscard]] QString error() const { return m_error; }

Q_SIGNALS:
    // Another start or the desktop asks for the window, with files to open (possibly none) and the
    // desktop's activation token when it gave one.
    void activationRequested(const QList<QUrl> &files, const QString &activationToken);

private:
    friend class ApplicationInterface;
    [[nodiscard]] Role claimOnBus(const QList<QUrl> &files);
    [[nodiscard]] Role claimByLockFile();
    [[nodiscard]] bool handOver(const QList<QUrl> &files);

    std::unique_ptr<QLockFile> m_lock;
    QString m_error;
};

} // namespace lumen
