#pragma once

#include "ExportInputs.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

namespace lumen {

// One medium of a post's batch: what its export depends on, and the file already exported for exactly
// these inputs (prepared ahead of time), if there is one. A ready file is handed back as it is, never
// exported again, and never removed by the batch.
struct MediaBatchItem
{
    ExportInputs inputs;
    std::optional<QString> ready;
};

// Progress of a batch: `index` is the medium (in the order given) that moved, `fraction` how far it is
// (0…1), `overall` how far the whole batch is (0…1, never going back). Calls come from the batch's
// threads one at a time, never two at once. Throwing MediaProcessor::ExportCancelled from it stops the
// batch, as it stops a single export.
using MediaBatchProgress = std::function<void(int index, double fraction, double overall)>;

// A medium of the batch failed. Says which one and keeps the medium's own failure (a PublishError with
// the German sentence, a MediaError, a FileError …) for the caller to rethrow or describe.
class MediaBatchError : public std::exception
{
public:
    MediaBatchError(int index, std::exception_ptr cause);

    [[nodiscard]] int index() const noexcept { return m_index; }
    [[nodiscard]] std::exception_ptr cause() const noexcept { return m_cause; }
    // The cause's own text.
    [[nodiscard]] const char *what() const noexcept override { return m_what.constData(); }

private:
    int m_index;
    std::exception_ptr m_cause;
    QByteArray m_what;
};

// Exports the media of one post into `folder` (the exports folder when empty), each exactly as
// exportMedium() would alone (the same bytes), and returns their paths in the order given. Pictures run
// side by side, as many at once as the machine has cores and never more (so ten 12-megapixel photos
// hold only that many decoded at a time); a video runs alone, after the pictures before it, since its
// encoder uses every core already. The files are named "Lumen Publish <time> <n>.<ext>" by their
// position (n from 1); a name taken already gets a counter in brackets rather than replacing that file.
//
// Blocks until done; call it off the main thread. Fails with MediaBatchError naming the first medium
// (in the order given) that failed, or with ExportCancelled when `progress` threw it; either way media
// not started yet are not started, running ones are stopped or awaited, and every file this call made
// is removed. A FileError says the folder itself cannot be written to.
[[nodiscard]] QStringList exportMediaBatch(const QList<MediaBatchItem> &items,
                                           const MediaBatchProgress &progress = {},
                                           const QString &folder = {});

} // namespace lumen
