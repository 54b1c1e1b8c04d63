// Which posting-service accounts the current customer has connected.
#include "app/PublishStore.h"

#include "publishing/Ayrshare.h"
#include "model/Secrets.h"
#include "platform/Desktop.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace lumen {

QCoro::Task<> PublishStore::refreshConnections()
{
    const QString key = Secrets::apiKey();
    // Without a key nothing can be asked; the state is then undetermined, not "nothing connected".
    if (key.isEmpty()) {
        setConnected(std::nullopt);
        co_return;
    }
    setCheckingConnections(true);
    const Profile *current = currentProfile();
    const QString profileKey = current ? current->profileKey : QString();

    QPointer<PublishStore> self(this);
    std::optional<QSet<QString>> connected;
    try {
        // Built before the co_await: g++ 12 may destroy temporaries of a co_await expression twice.
        auto asking = Ayrshare::connectedAccounts(
            Ayrshare::Connection{m_services.network, m_services.addresses.apiRoot, Ayrshare::Timeouts{}}, key,
            profileKey);
        const QStringList names = co_await std::move(asking);
        connected = QSet<QString>(names.cbegin(), names.cend());
    } catch (const std::exception &) {
        // Any failure leaves the state undetermined; the status line is not the place for it.
        connected.reset();
    }
    if (!self)
        co_return;
    // Overlapping checks are not merged: the answer that arrives last wins.
    setConnected(std::move(connected));
    setCheckingConnections(false);
}

void PublishStore::openConnectPage()
{
    if (m_services.desktop)
        m_services.desktop->openUrl(m_services.addresses.dashboard);
    report(u"Bei Ayrshare unter „Social Accounts“ jede Plattform einmal anmelden. Danach hier zurück – der "
           u"Status "
           u"aktualisiert sich."_s,
           StatusKind::info);
}

} // namespace lumen
