#pragma once

#include "model/TeamDatabase.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace lumen {

class HistoryStore;
class PublishStore;
class TeamLink;

// Where the window's history is kept: this computer's file or the team's server, as the settings
// say, switched while the window runs when they change. A history switched away from stays open
// until the end: a planned post being moved or looked up writes its answer where it was recorded.
class HistoryPlace final : public QObject
{
    Q_OBJECT

public:
    // Opens the history the settings name; `attach` gives it to the store. A team's server that does
    // not answer within `startWait` leaves the window starting with this computer's file standing in.
    explicit HistoryPlace(QObject *parent = nullptr);
    ~HistoryPlace() override;

    [[nodiscard]] HistoryStore &current() const { return *m_current; }
    // The store uses this place's history from now on, and follows the team settings it saves.
    void attach(PublishStore &store);
    [[nodiscard]] TeamLink *link() const { return m_link.get(); }

    // The team settings just saved: a server turned on, off or changed is looked for off the main
    // thread, then the history switches once no run is on its way, and the status line says where
    // it now is. Only the manager's name changed: it is used from now on.
    QCoro::Task<> follow();

    // How long the start waits for the team's server to answer, in milliseconds.
    static constexpr int startWait = 1500;

private:
    // Nothing when the server answered at start; else why it did not, for the history to start away.
    static std::optional<QString> answerAtStart(const TeamDatabase &team, const QString &password);
    void startLink();
    // The status line: where the history is now, or what keeps it on this computer.
    void sayWhere();

    PublishStore *m_store = nullptr;
    std::unique_ptr<HistoryStore> m_current;
    std::vector<std::unique_ptr<HistoryStore>> m_before;
    std::unique_ptr<TeamLink> m_link;
    TeamDatabase m_team;  // what m_current was opened with
    QString m_password;
    quint64 m_round = 0;  // a newer save overtakes a switch still looking for its server
    bool m_switching = false;
};

} // namespace lumen
