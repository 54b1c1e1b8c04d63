#pragma once

#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <memory>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace lumen {
class HistoryStore;
}

namespace lumen::tool {

// The history to read: the team's when one is set up (this computer's, with a sentence on stderr,
// when it cannot be reached), else this computer's file.
[[nodiscard]] std::unique_ptr<HistoryStore> historyToRead();

// The customers as JSON lines: the team's when a team database is set up (its profile keys stay
// on the computers they were typed on: "hasProfileKey" says whether there is one), else the
// customer file's.
void printCustomers();

// "Kunden ins Team übernehmen": {"added": N, "skipped": M}.
[[nodiscard]] QJsonObject pushCustomers();

// Sends an interrupted entry again as "Erneut senden" does, after claiming it: of two programs
// trying at once, one sends and the other is told who does. Prints the results as post does.
[[nodiscard]] QCoro::Task<QJsonObject> resendEntry(QNetworkAccessManager &network, QString entryId, QUrl apiRoot);

} // namespace lumen::tool
