#pragma once

// How the client speaks to the service, shared by its files: one request and its whole answer, and
// the care every answer gets (a refused key, the key never quoted back).
#include <QByteArray>
#include <QIODevice>
#include <QNetworkRequest>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace lumen::Ayrshare::detail {

extern const QString keyRefused;

struct Response
{
    int status = 0; // 0: no HTTP answer
    QByteArray body;
};

// The service sometimes quotes what it was sent; the API key must not reach the screen that way.
[[nodiscard]] QString withoutKey(QString text, const QString &key);
[[nodiscard]] bool isRefused(int status);

// Sends one request and waits for the whole answer. An HTTP answer of any status is returned; only a
// failure of the network itself (nothing or only part of an answer arrived) is raised. A request with
// a body (`bodyDevice`, or else `body`) is sent at most once.
[[nodiscard]] QCoro::Task<Response> exchange(QNetworkAccessManager *network, QNetworkRequest request,
                                             QByteArray method, QByteArray body,
                                             std::unique_ptr<QIODevice> bodyDevice = {},
                                             std::function<void(double)> progress = {});

} // namespace lumen::Ayrshare::detail
