#pragma once

#include "media/ExportInputs.h"

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QSet>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace lumen {

// The exports of the composed media, made in the background once their inputs have settled, so that
// publishing only needs the upload. At most one runs at a time, at low priority, into a folder of its
// own inside the exports folder, medium after medium in the post's order; the finished files of the
// media the post holds now are kept there, any other goes. A change of the inputs stops a running
// export that no longer belongs to the post at its next picture and, once settled again, starts anew.
// The run takes each finished file whose inputs' digest equals a medium's, or waits for the running one.
class AheadExport final : public QObject
{
    Q_OBJECT

public:
    enum class State { idle, preparing, ready };
    Q_ENUM(State)

    static constexpr int settleMs = 1500;

    // `inputs` tells what the composer would export now, medium by medium in the post's order: the
    // settled media only; empty when there is nothing to export, nothing while a run exports by itself
    // (then nothing starts and nothing prepared goes).
    using Inputs = std::function<std::optional<QList<ExportInputs>>()>;
    explicit AheadExport(Inputs inputs, QObject *parent = nullptr);
    ~AheadExport() override; // stops a running export and waits for it to go

    [[nodiscard]] State state() const { return m_state; }
    // Of the running export, 0…1.
    [[nodiscard]] double progress() const { return m_progress; }
    [[nodiscard]] bool enabled() const { return m_enabled; }
    // Off: a running export stops and nothing starts until it is on again; a finished file stays.
    void setEnabled(bool enabled);

    // On battery nothing is prepared (a running export stops); "Posten" exports as it always did.
    void setOnBattery(bool onBattery);
    [[nodiscard]] bool onBattery() const { return m_onBattery; }

    // Something the inputs are made of may have changed: a running export for other inputs stops now,
    // the settling starts over, and those showing what is prepared hear of it.
    void inputsChanged();

    // The finished file for inputs of this digest, moved into the exports folder under an export's
    // usual name and no longer kept here; nothing when there is none (or its file went).
    // `position`: the medium's place in the post (from 1), which its name carries in a post of several.
    [[nodiscard]] std::optional<QString> take(const QByteArray &digest, std::optional<int> position = std::nullopt);
    // Stops a running export because the run makes its own for inputs of this digest, which then
    // need no background export either; a finished file stays.
    void exportedByRun(const QByteArray &digest)
    {
        m_claimed.clear();
        stopRunning();
        m_taken.insert(digest);
    }
    // A run is about to post inputs of this digest: a running export of them is the run's now, to be
    // taken or waited for, and no change of the composer's state (the run starting above all) stops
    // it. Ends with take(), finish() or exportedByRun().
    void claim(const QByteArray &digest) { m_claimed = digest; }
    // Whether a finished file for inputs of this digest is there.
    [[nodiscard]] bool readyFor(const QByteArray &digest) const;
    // Whether the running export is one for inputs of this digest.
    [[nodiscard]] bool preparing(const QByteArray &digest) const;
    // Waits for the running export of this digest and takes its file; nothing when it stopped, failed,
    // or is for other inputs. `progress` hears its progress meanwhile.
    QCoro::Task<std::optional<QString>> finish(QByteArray digest, std::function<void(double)> progress,
                                               std::optional<int> position = std::nullopt);

    // The folder the background exports are written to.
    [[nodiscard]] static QString folder();

Q_SIGNALS:
    void changed();

private:
    void start();
    void stopRunning();
    void setState(State state);
    // A background export ended: its file is kept as the ready one, or it is forgotten.
    void ended(const QByteArray &digest, const std::shared_ptr<std::atomic_bool> &stop, bool &handled,
               const QFuture<QString> &future);

    // The files of media no longer in the post go.
    void dropOthers(const QList<ExportInputs> &inputs);

    Inputs m_inputs;
    QTimer m_settle;
    QThreadPool m_pool;
    bool m_enabled = true;
    bool m_onBattery = false;
    State m_state = State::idle;
    double m_progress = 0;

    struct Running
    {
        QByteArray digest;
        std::shared_ptr<std::atomic_bool> stop;
        std::shared_ptr<bool> handled; // ended() has seen it
        QFuture<QString> future;
    };
    std::optional<Running> m_running;
    QHash<QByteArray, QString> m_ready; // finished files by their inputs' digest
    QSet<QByteArray> m_taken;           // of the files runs took or made themselves
    QByteArray m_claimed;     // of the inputs a run posts now
};

} // namespace lumen
