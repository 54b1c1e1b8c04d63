#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace lumen {

// Which of the files handed over on start is opened, and what is said about the others. The window
// holds one medium, so one file is opened: the first video or image that exists. Nothing here
// touches the store; the caller passes `file` to `load`, which judges the content.
struct FileArguments
{
    std::optional<QUrl> file;
    // One German sentence per file that is not opened, in the order given.
    QStringList problems;

    [[nodiscard]] static FileArguments choose(const QList<QUrl> &urls);
};

} // namespace lumen
