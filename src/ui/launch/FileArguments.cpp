#include "FileArguments.h"

#include "media/MediaTypes.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

QString quoted(const QString &name)
{
    return u"„"_s + name + u"“"_s;
}

// Why the address cannot be opened, or nothing when it names an existing file.
std::optional<QString> problemWith(const QUrl &url)
{
    if (!url.isLocalFile())
        return quoted(url.toDisplayString()) + u" ist keine Datei auf diesem Rechner."_s;
    const QFileInfo info(url.toLocalFile());
    if (!info.exists())
        return quoted(info.fileName()) + u" wurde nicht gefunden."_s;
    if (info.isDir())
        return quoted(info.fileName()) + u" ist ein Ordner. Bitte ein Video oder Bild nehmen."_s;
    if (!info.isFile() || !info.isReadable())
        return quoted(info.fileName()) + u" lässt sich nicht lesen."_s;
    return std::nullopt;
}

} // namespace

FileArguments FileArguments::choose(const QList<QUrl> &urls)
{
    FileArguments result;
    QList<QUrl> unsupported;
    for (const QUrl &url : urls) {
        if (const auto problem = problemWith(url))
            result.problems.append(*problem);
        else if (MediaTypes::kindOf(url.toLocalFile()))
            result.files.append(url);
        else
            unsupported.append(url);
    }
    // Without a medium, a sound or other file still goes to `load`, which says that it does not fit.
    if (result.files.isEmpty() && !unsupported.isEmpty())
        result.files.append(unsupported.takeFirst());
    for (const QUrl &url : std::as_const(unsupported))
        result.problems.append(quoted(QFileInfo(url.toLocalFile()).fileName())
                               + u" ist weder Video noch Bild."_s);
    return result;
}

} // namespace lumen
