// The upload of a run's exports: a few at a time, each one once, recorded as it arrives.
#include "RunSupport.h"

#include "ProgressThrottle.h"
#include "history/HistoryStore.h"

#include <QPointer>

#include <numeric>

using namespace Qt::StringLiterals;

namespace lumen {

// What the uploads of one round share: which exports are still to go, how far each one is, and the
// first failure, after which no further upload starts.
struct PublishStore::UploadRound
{
    std::shared_ptr<RunRecord> run;
    Ayrshare::Connection connection;
    QString key;
    QList<int> waiting; // the indexes of the exports without an address, in the post's order
    qsizetype next = 0;
    QList<double> done; // per export, 0…1
    int arrived = 0;    // exports with an address
    std::exception_ptr failure;
    std::function<void(double)> progress;

    [[nodiscard]] double overall() const
    {
        return done.isEmpty() ? 0 : std::accumulate(done.cbegin(), done.cend(), 0.0) / double(done.size());
    }
};

QCoro::Task<> PublishStore::uploadMissing(std::shared_ptr<RunRecord> run, QString key)
{
    QPointer<PublishStore> self(this);
    auto round = std::make_shared<UploadRound>();
    round->run = run;
    round->connection = {m_services.network, m_services.addresses.apiRoot, Ayrshare::Timeouts{}};
    round->key = key;
    const int count = int(run->files.size());
    while (run->addresses.size() < count)
        run->addresses.append(QString());
    for (int i = 0; i < count; ++i) {
        const bool there = !run->addresses.at(i).isEmpty();
        round->done.append(there ? 1.0 : 0.0);
        if (there)
            ++round->arrived;
        else
            round->waiting.append(i);
    }
    if (round->waiting.isEmpty())
        co_return;
    ProgressThrottle progress(this);
    round->progress = progress.reporter();
    showUploading(*round);
    // Each lane takes the next export when its last one arrived; a lane never throws, so all are
    // awaited to their end before the first failure, if any, goes on to the run.
    auto first = uploadLane(round);
    auto second = uploadLane(round);
    auto third = uploadLane(round);
    co_await std::move(first);
    co_await std::move(second);
    co_await std::move(third);
    progress.stop();
    if (!self)
        co_return;
    if (round->failure)
        std::rethrow_exception(round->failure);
}

void PublishStore::showUploading(const UploadRound &round)
{
    const int count = int(round.done.size());
    report(count == 1 ? u"Wird hochgeladen …"_s
                      : u"Medium %1 von %2 wird hochgeladen …"_s.arg(std::min(round.arrived + 1, count)).arg(count),
           StatusKind::info);
    setPublishProgress(round.overall());
}

QCoro::Task<> PublishStore::uploadLane(std::shared_ptr<UploadRound> round)
{
    QPointer<PublishStore> self(this);
    while (!round->failure && round->next < round->waiting.size()) {
        const int i = round->waiting.at(round->next++);
        const std::function<void(double)> reporter = [round, i](double fraction) {
            round->done[i] = fraction;
            round->progress(round->overall());
        };
        try {
            auto uploading = Ayrshare::upload(round->connection, round->run->files.at(i), round->key, reporter);
            const QString address = co_await std::move(uploading);
            if (!self)
                co_return;
            noteUploaded(*round->run, i, address);
            round->done[i] = 1;
            ++round->arrived;
            if (round->arrived < round->done.size())
                showUploading(*round);
        } catch (...) {
            if (!round->failure)
                round->failure = std::current_exception();
        }
    }
}

void PublishStore::noteUploaded(RunRecord &run, int index, const QString &address)
{
    run.addresses[index] = address;
    if (!run.entry || !run.history)
        return;
    QList<HistoryMedium> media = run.entry->recordedMedia();
    if (index >= media.size())
        return;
    media[index].accessUrl = address;
    run.entry->setMedia(media);
    // Not being able to note it does not stop the upload; the entry's completion reports it.
    (void)run.history->mediaChanged(run.entry->id, media);
}

} // namespace lumen
