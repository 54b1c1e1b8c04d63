/*
 * Supplies the outside services' addresses, each either built in or overridden by a user
 * preference.
 */
#include "ServiceAddresses.h"

#include "UserDefaults.h"

using namespace Qt::StringLiterals;

namespace lumen {

ServiceAddresses ServiceAddresses::defaults()
{
    // Filled by position: the order must follow the members' declaration, since a swap of two QUrl
    // values would still compile.
    return {
        QUrl(u"https://api.ayrshare.com/api"_s),
        QUrl(u"https://app.ayrshare.com/"_s),
        QUrl(u"https://wa.me/"_s),
        QUrl(u"https://employers.indeed.com/"_s),
        QUrl(u"https://brightfin.studio"_s),
    };
}

ServiceAddresses ServiceAddresses::fromUserDefaults()
{
    const ServiceAddresses d = defaults();
    const auto read = [](const QString &key, const QUrl &fallback) {
        const QUrl url(UserDefaults::value(key).toString(), QUrl::StrictMode);
        // A missing key yields an empty, invalid URL, and "example.org/api" is relative for want
        // of a scheme; both select the fallback.
        return url.isValid() && !url.isRelative() ? url : fallback;
    };
    return {
        read(u"postingService/apiRoot"_s, d.apiRoot),  read(u"postingService/dashboard"_s, d.dashboard),
        read(u"handoff/whatsAppWeb"_s, d.whatsAppWeb), read(u"handoff/indeedEmployers"_s, d.indeedEmployers),
        read(u"brand/website"_s, d.brandWebsite),
    };
}

} // namespace lumen
