#include "AheadExport.h"

#include "focus/CameraPath.h"

#include "media/MediaProcessor.h"
#include "model/Paths.h"
#include "app/PublishStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

// The background export yields to everything else: its thread, and the decoder, filter and encoder
// threads it starts (they inherit it), run at a nice value of 10. Lower would not do: at nice 19 or in
// the scheduler's idle class a busy computer starves the export (two seconds of video took over a
// minute beside a compiler), and a run that waits for it at "Posten" would wait on that. A nice value
// cannot be raised back without privileges, so it stays for the thread's life; the pool's thread
// serves nothing else.
void yieldToOthers()
{
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 10);
}

} // namespace

AheadExport::AheadExport(Inputs inputs, QObject *parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, &AheadExport::start);
    // One at a time: a stopped export still finishing its picture holds back the next one.
    m_pool.setMaxThreadCount(1);
    // What an earlier process prepared, or left half-written when it crashed, belongs to no
    // composition of this one (one process runs per session).
    QDir(folder()).removeRecursively();
    // The same for the folders a post's media are exported in before they get their names; one made
    // within the hour may belong to the developer tool exporting beside the window.
    const QDir exports(Paths::exports());
    for (const QFileInfo &left : exports.entryInfoList({u".stapel-*"_s}, QDir::Dirs | QDir::Hidden)) {
        if (left.lastModified().secsTo(QDateTime::currentDateTime()) > 3600)
            QDir(left.filePath()).removeRecursively();
    }
}

AheadExport::~AheadExport()
{
    stopRunning();
    m_pool.waitForDone();
}

QString AheadExport::folder()
{
    return Paths::exports() + u"/.vorbereitet"_s;
}

void AheadExport::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled) {
        m_settle.stop();
        stopRunning();
    } else {
        m_settle.start();
    }
    Q_EMIT changed();
}

void AheadExport::setOnBattery(bool onBattery)
{
    m_onBattery = onBattery;
    if (onBattery) {
        m_settle.stop();
        stopRunning();
    } else if (m_enabled) {
        m_settle.start();
    }
    Q_EMIT changed();
}

void AheadExport::setState(State state)
{
    m_state = state;
    Q_EMIT changed();
}

void AheadExport::inputsChanged()
{
    if (m_running && m_running->digest != m_claimed) {
        const QList<ExportInputs> now = m_inputs().value_or(QList<ExportInputs>{});
        const bool stillWanted = std::any_of(now.cbegin(), now.cend(), [this](const ExportInputs &in) {
            return in.digest() == m_running->digest;
        });
        if (!stillWanted)
            stopRunning();
    }
    if (m_enabled && !m_onBattery)
        m_settle.start();
    // What the window says was prepared may no longer belong to the composition.
    Q_EMIT changed();
}

void AheadExport::stopRunning()
{
    if (!m_running)
        return;
    m_running->stop->store(true);
    m_running.reset();
    setState(m_ready.isEmpty() ? State::idle : State::ready);
}

void AheadExport::dropOthers(const QList<ExportInputs> &inputs)
{
    QSet<QByteArray> wanted;
    for (const ExportInputs &in : inputs)
        wanted.insert(in.digest());
    for (auto it = m_ready.begin(); it != m_ready.end();) {
        if (wanted.contains(it.key()) || it.key() == m_claimed) {
            ++it;
        } else {
            QFile::remove(it.value());
            it = m_ready.erase(it);
        }
    }
}

void AheadExport::start()
{
    if (!m_enabled || m_onBattery)
        return;
    const std::optional<QList<ExportInputs>> wanted = m_inputs();
    if (!wanted)
        return;
    const QList<ExportInputs> &all = *wanted;
    dropOthers(all);
    if (m_running)
        return; // the next one starts when this one ends
    // The first medium not prepared, being prepared, or just taken by a run: the same file once more
    // would be waste.
    const auto next = std::find_if(all.cbegin(), all.cend(), [this](const ExportInputs &in) {
        const QByteArray d = in.digest();
        return in.source.size >= 0 && !readyFor(d) && !m_taken.contains(d);
    });
    if (next == all.cend())
        return;
    const std::optional<ExportInputs> inputs = *next;
    const QByteArray digest = inputs->digest();
    const QString into = folder();
    if (!QDir().mkpath(into))
        return; // an unwritable exports folder: the run will say so when it exports itself

    auto stop = std::make_shared<std::atomic_bool>(false);
    QPointer<AheadExport> self(this);
    auto shown = std::make_shared<std::atomic_int>(-1);
    const auto progress = [stop, self, shown](double done) {
        if (stop->load())
            throw MediaProcessor::ExportCancelled();
        // Whole percents, each once.
        const int percent = int(std::floor(done * 100));
        if (percent > shown->exchange(percent)) {
            QMetaObject::invokeMethod(self.data(), [self, stop, done] {
                if (self && self->m_running && self->m_running->stop == stop) {
                    self->m_progress = done;
                    Q_EMIT self->changed();
                }
            }, Qt::QueuedConnection);
        }
    };
    const ExportInputs in = *inputs;
    QFuture<QString> future = QtConcurrent::run(&m_pool, [in, progress, into] {
        yieldToOthers();
        return exportMedium(in, progress, into);
    });
    auto handled = std::make_shared<bool>(false);
    auto *watcher = new QFutureWatcher<QString>(this);
    connect(watcher, &QFutureWatcher<QString>::finished, this, [this, watcher, digest, stop, handled, future] {
        watcher->deleteLater();
        ended(digest, stop, *handled, future);
    });
    watcher->setFuture(future);
    m_running = Running{digest, stop, handled, future};
    m_progress = 0;
    setState(State::preparing);
}

void AheadExport::ended(const QByteArray &digest, const std::shared_ptr<std::atomic_bool> &stop, bool &handled,
                        const QFuture<QString> &future)
{
    // The watcher and a run waiting for this export both get here; only the first acts.
    if (handled)
        return;
    handled = true;
    if (m_running && m_running->stop == stop)
        m_running.reset();
    QString file;
    try {
        file = QFuture<QString>(future).result();
    } catch (...) {
        // Stopped, or it failed: the run exports by itself and reports what goes wrong.
    }
    if (stop->load() || file.isEmpty()) {
        if (!stop->load())
            setState(m_ready.isEmpty() ? State::idle : State::ready);
        return;
    }
    if (const QString older = m_ready.value(digest); !older.isEmpty() && older != file)
        QFile::remove(older);
    // Named by its inputs: the next medium's export, made within the same second, would otherwise take
    // the same name and replace it.
    QString kept = QDir(folder()).filePath(QString::fromLatin1(digest.toHex().left(32)) + u'.' +
                                           QFileInfo(file).suffix());
    QFile::remove(kept);
    if (!QFile::rename(file, kept))
        kept = file;
    m_ready.insert(digest, kept);
    setState(State::ready);
    // The post's next medium, if one is still to be prepared.
    QTimer::singleShot(0, this, &AheadExport::start);
}

std::optional<QString> AheadExport::take(const QByteArray &digest, std::optional<int> position)
{
    if (!readyFor(digest))
        return std::nullopt;
    const QString ready = m_ready.value(digest);
    QString target;
    try {
        target = MediaProcessor::placeExport(ready, position);
    } catch (...) {
        return std::nullopt; // the run exports it by itself and says what goes wrong
    }
    m_ready.remove(digest);
    m_taken.insert(digest);
    if (m_claimed == digest)
        m_claimed.clear();
    setState(m_running ? State::preparing : m_ready.isEmpty() ? State::idle : State::ready);
    return target;
}

bool AheadExport::readyFor(const QByteArray &digest) const
{
    const QString file = m_ready.value(digest);
    return !file.isEmpty() && QFile::exists(file);
}

bool AheadExport::preparing(const QByteArray &digest) const
{
    return m_running && m_running->digest == digest;
}

QCoro::Task<std::optional<QString>> AheadExport::finish(QByteArray digest, std::function<void(double)> progress,
                                                        std::optional<int> position)
{
    if (!preparing(digest)) {
        m_claimed.clear();
        co_return std::nullopt;
    }
    QPointer<AheadExport> self(this);
    const QMetaObject::Connection forwarding = connect(this, &AheadExport::changed, this, [this, progress] {
        if (m_state == State::preparing && progress)
            progress(m_progress);
    });
    // The export's own future ends once, whether it finished, failed or was stopped. (Awaiting the
    // changed signal instead would leave queued calls behind for each emission after the first.)
    const Running running = *m_running;
    QFuture<QString> future = running.future;
    co_await future;
    if (!self)
        co_return std::nullopt;
    disconnect(forwarding);
    ended(running.digest, running.stop, *running.handled, running.future);
    m_claimed.clear();
    co_return take(digest, position);
}

std::optional<ExportInputs> PublishStore::exportInputs() const
{
    if (!m_media)
        return std::nullopt;
    return exportInputsOf(*m_media, followPath());
}

QList<std::optional<ExportInputs>> PublishStore::allExportInputs() const
{
    QList<std::optional<ExportInputs>> all;
    for (int i = 0; i < m_mediaList.size(); ++i)
        all.append(i == m_selected ? exportInputs() : exportInputsOf(m_mediaList[i], followPathOf(m_mediaList[i])));
    return all;
}

std::optional<ExportInputs> PublishStore::exportInputsOf(const MediaItem &medium, const FocusPath &path,
                                                         bool unsettledToo) const
{
    // A followed video whose subject is still being tracked has not settled yet.
    const bool moves = medium.kind == MediaItem::Kind::video && CameraPath::canMove(medium.size, m_ratio);
    if (medium.follow && moves && path.isEmpty() && !unsettledToo)
        return std::nullopt;
    ExportInputs in;
    in.kind = medium.kind;
    in.source = ExportInputs::look(medium.url.toLocalFile());
    in.ratio = m_ratio;
    in.focus = medium.focus;
    if (in.kind == MediaItem::Kind::video) {
        in.path = path;
        in.trim = medium.trim;
        in.music = m_music;
        if (m_musicURL)
            in.musicFile = ExportInputs::look(m_musicURL->toLocalFile());
        // As the run has always handed them over: percent as a single-precision fraction.
        in.musicVolume = float(m_musicVolume / 100.0);
        in.originalVolume = float(m_originalVolume / 100.0);
    }
    return in;
}

} // namespace lumen
