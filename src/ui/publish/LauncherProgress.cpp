#include "LauncherProgress.h"

#include "app/PublishStore.h"

#include <QDBusMessage>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace lumen {

LauncherProgress::LauncherProgress(PublishStore &store, QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_bus(std::move(bus))
{
    if (!m_bus.isConnected())
        return;
    connect(&m_store, &PublishStore::busyChanged, this, &LauncherProgress::refresh);
    connect(&m_store, &PublishStore::publishProgressChanged, this, &LauncherProgress::refresh);
}

QVariantMap LauncherProgress::properties(bool busy, std::optional<double> progress)
{
    if (!busy || !progress)
        return {{u"progress-visible"_s, false}};
    // Whole per cent are enough for a dock icon, and keep the bus quiet during an export.
    const double fraction = std::round(std::clamp(*progress, 0.0, 1.0) * 100) / 100;
    return {{u"progress"_s, fraction}, {u"progress-visible"_s, true}};
}

void LauncherProgress::refresh()
{
    const QVariantMap wanted = properties(m_store.busy(), m_store.publishProgress());
    // Before the first run there is no bar to take down.
    if (wanted == m_sent || (m_sent.isEmpty() && !wanted.value(u"progress-visible"_s).toBool()))
        return;
    m_sent = wanted;
    QDBusMessage message = QDBusMessage::createSignal(objectPath, interface, u"Update"_s);
    message << appUri << wanted;
    m_bus.send(message);
}

} // namespace lumen
