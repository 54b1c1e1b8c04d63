#pragma once

#include <QJsonObject>
#include <QString>

namespace lumen::tool {

struct JobFile;

// The pre-flight of a job: each target channel's findings as the window would show them before the
// export, from the job's words (each channel's own text where it has one, else the caption; the first
// comment; the pictures' descriptions), its type and its medium: the one in `file` when given,
// otherwise every medium of the job's "media", each measured as intake would, with the rules on the
// media together (how many, pictures beside videos, the pictures' formats). With a media list each
// medium's own findings are listed too. Each channel says whose text was counted ("countedText": its own raw value
// or "caption"). Sets `blocked` when any finding blocks.
[[nodiscard]] QJsonObject checkJob(const JobFile &job, const QString &file, bool &blocked);

} // namespace lumen::tool
