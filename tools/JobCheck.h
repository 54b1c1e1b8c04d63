#pragma once

#include <QJsonObject>
#include <QString>

namespace lumen::tool {

struct JobFile;

// The pre-flight of a job: each target channel's findings as the window would show them before the
// export, from the job's text and type and its medium: the one in `file` when given, otherwise every
// medium of the job's "media", each measured as intake would, with the rules on the media together
// (how many, pictures beside videos, the pictures' formats). With a media list each medium's own
// findings are listed too. Sets `blocked` when any finding blocks.
[[nodiscard]] QJsonObject checkJob(const JobFile &job, const QString &file, bool &blocked);

} // namespace lumen::tool
