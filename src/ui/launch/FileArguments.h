#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace lumen {

// Which of the files handed over on start are opened, and what is said about the others: every video
// and image that exists, in the order given, becomes one of the post's media. Nothing here touches
// the store; the caller passes `files` to `load`, which judges the content.
struct FileArguments
{
    QList<QUrl> files;
    // One German sentence per file that is not opened, in the order given.
    QStringList problems;

    [[nodiscard]] static FileArguments choose(const QList<QUrl> &urls);
};

} // namespace lumen
