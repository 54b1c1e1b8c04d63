#include "MediaBatch.h"

#include "MediaProcessor.h"
#include "model/FileError.h"
#include "model/Paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <numeric>
#include <vector>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

// Each medium's share of the overall progress is its expected time, counted in pictures. On two cores
// a 12-megapixel photo takes about 0.15 s in a batch (bench_carousel_export), a second of 1080p30 video
// about 2 s (lumen-tool export-video). A video's real cost also depends on its size, but the bar only
// has to move evenly, not to be exact.
constexpr double videoSecondInPictures = 12;
constexpr double unknownVideoSeconds = 10;

double weightOf(const ExportInputs &in)
{
    if (in.kind == MediaItem::Kind::image)
        return 1;
    double seconds = in.trim ? in.trim->end - in.trim->start : MediaProcessor::videoDuration(in.source.path);
    if (!(seconds > 0))
        seconds = unknownVideoSeconds;
    return seconds * videoSecondInPictures;
}

QByteArray textOf(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

// One call of exportMediaBatch: the media, what each has become, and the one place progress is added up.
class Batch
{
public:
    Batch(const QList<MediaBatchItem> &items, const MediaBatchProgress &progress)
        : m_items(items)
        , m_progress(progress)
        , m_weights(size_t(items.size()), 0.0)
        , m_fractions(size_t(items.size()), 0.0)
        , m_made(size_t(items.size()))
        , m_failures(size_t(items.size()))
    {}

    QStringList run(const QString &folder)
    {
        const qsizetype count = m_items.size();
        bool anyToExport = false;
        for (qsizetype i = 0; i < count; ++i) {
            if (!m_items[i].ready) {
                m_weights[size_t(i)] = weightOf(m_items[i].inputs);
                anyToExport = true;
            }
        }
        // Prepared files take no time; only when every one is prepared do they count, one like another.
        if (!anyToExport)
            std::fill(m_weights.begin(), m_weights.end(), 1.0);
        m_total = std::max(1e-9, std::accumulate(m_weights.begin(), m_weights.end(), 0.0));

        std::optional<QTemporaryDir> work;
        const QString target = folder.isEmpty() ? Paths::exports() : folder;
        if (anyToExport) {
            // Each medium is exported into a folder of its own: export names go by the second, so two
            // media finished in the same second would otherwise take the same name. The folders sit
            // beside the exports, so moving a file out is a rename, never a copy.
            QDir().mkpath(target);
            work.emplace(target + u"/.stapel-XXXXXX"_s);
            if (!work->isValid())
                throw FileError(work->errorString());
        }

        for (qsizetype i = 0; i < count; ++i) {
            if (m_items[i].ready)
                report(int(i), 1);
        }

        {
            // As many pictures at once as there are cores, each with libvips' own threads left at their
            // default. One picture alone leaves a core partly idle, its JPEG decoder being serial; side by
            // side they fill both: ten 12-megapixel photos in 1.5 s against 2.1 s one after another on
            // two cores. Holding each picture to one libvips thread meanwhile gained nothing on a quiet
            // machine and lost 15 % beside another busy process (bench_carousel_export).
            QThreadPool pictures;
            pictures.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
            for (qsizetype i = 0; i < count && !m_stopping; ++i) {
                if (m_items[i].ready)
                    continue;
                const QString into = work->filePath(QString::number(i));
                if (m_items[i].inputs.kind == MediaItem::Kind::image) {
                    pictures.start([this, i, into] { exportOne(int(i), into); });
                } else {
                    pictures.waitForDone();
                    exportOne(int(i), into);
                }
            }
            pictures.waitForDone();
        }

        if (m_cancelled)
            throw MediaProcessor::ExportCancelled();
        for (qsizetype i = 0; i < count; ++i) {
            if (m_failures[size_t(i)])
                throw MediaBatchError(int(i), m_failures[size_t(i)]);
        }
        return placed(target);
    }

private:
    // Runs on a picture thread or, for a video, on the batch's own. Never throws: what happened is kept
    // for the batch to act on once nothing runs any more.
    void exportOne(int index, const QString &into)
    {
        try {
            report(index, 0);
            if (!QDir().mkdir(into))
                throw FileError(qt_error_string(errno));
            const QString path = exportMedium(
                m_items[index].inputs, [this, index](double done) { report(index, done); }, into);
            {
                const std::lock_guard lock(m_mutex);
                m_made[size_t(index)] = path;
            }
            report(index, 1);
        } catch (const MediaProcessor::ExportCancelled &) {
            // Stopped by the caller (report() noted that) or because another medium failed.
            m_stopping = true;
        } catch (...) {
            const std::lock_guard lock(m_mutex);
            m_failures[size_t(index)] = std::current_exception();
            m_stopping = true;
        }
    }

    // Once the batch is stopping, every export still running is stopped at its next progress report,
    // and the caller hears nothing more.
    void report(int index, double fraction)
    {
        const std::lock_guard lock(m_mutex);
        if (m_stopping)
            throw MediaProcessor::ExportCancelled();
        m_fractions[size_t(index)] = std::clamp(fraction, 0.0, 1.0);
        double done = 0;
        for (size_t i = 0; i < m_weights.size(); ++i)
            done += m_weights[i] * m_fractions[i];
        m_overall = std::max(m_overall, std::min(1.0, done / m_total));
        if (!m_progress)
            return;
        try {
            m_progress(index, m_fractions[size_t(index)], m_overall);
        } catch (const MediaProcessor::ExportCancelled &) {
            m_cancelled = true;
            m_stopping = true;
            throw;
        }
    }

    // Moves every finished export from its own folder into the target under its position's name.
    QStringList placed(const QString &target)
    {
        const QDateTime stamp = QDateTime::currentDateTime();
        QStringList paths;
        QStringList moved;
        for (qsizetype i = 0; i < m_items.size(); ++i) {
            if (m_items[i].ready) {
                paths << *m_items[i].ready;
                continue;
            }
            QString name;
            try {
                name = MediaProcessor::placeExport(m_made[size_t(i)], int(i + 1), target, stamp);
            } catch (...) {
                for (const QString &other : std::as_const(moved))
                    QFile::remove(other);
                throw MediaBatchError(int(i), std::current_exception());
            }
            moved << name;
            paths << name;
        }
        return paths;
    }

    const QList<MediaBatchItem> &m_items;
    const MediaBatchProgress &m_progress;

    std::mutex m_mutex; // guards everything below but m_stopping
    std::vector<double> m_weights;
    std::vector<double> m_fractions;
    double m_total = 1;
    double m_overall = 0;
    bool m_cancelled = false; // the caller stopped the batch
    std::vector<QString> m_made;
    std::vector<std::exception_ptr> m_failures;
    std::atomic_bool m_stopping = false;
};

} // namespace

MediaBatchError::MediaBatchError(int index, std::exception_ptr cause)
    : m_index(index)
    , m_cause(std::move(cause))
    , m_what(textOf(m_cause))
{}

QStringList exportMediaBatch(const QList<MediaBatchItem> &items, const MediaBatchProgress &progress,
                             const QString &folder)
{
    return Batch(items, progress).run(folder);
}

} // namespace lumen
