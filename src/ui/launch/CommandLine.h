#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

namespace lumen {

// The application's own command line: --help, --version and files to open. Everything else about a
// run is set in the window.
namespace CommandLine {

// Whether the arguments hold anything that looks like an option, which may answer without a window.
[[nodiscard]] bool hasOptions(int argc, const char *const *argv);

// Parses the process's arguments; prints and exits on --help, --version or an unknown option.
[[nodiscard]] QList<QUrl> filesToOpen(const QStringList &arguments);

// A file argument as a desktop hands it over: a path (relative to `workingDirectory`) or an address.
// Addresses keep their scheme so that the window can say why it does not open them.
[[nodiscard]] QUrl urlFromArgument(const QString &argument, const QString &workingDirectory);

} // namespace CommandLine

} // namespace lumen
