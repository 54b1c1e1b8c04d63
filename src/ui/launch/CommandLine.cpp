/*
 * Turns the command line into the URLs to open and answers help, version and unknown options
 * itself. hasOptions() is a quick look at the raw arguments that needs no application object;
 * filesToOpen() does the parsing, ends the process for those options, and passes each remaining
 * argument through urlFromArgument().
 */
#include "CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace lumen::CommandLine {

bool hasOptions(int argc, const char *const *argv)
{
    for (int i = 1; i < argc; ++i) {
        // A lone "-" does not count, but a file named "-a.mp4" does: this is a hint, not a parse.
        if (argv[i][0] == '-' && argv[i][1] != '\0')
            return true;
    }
    return false;
}

QList<QUrl> filesToOpen(const QStringList &arguments)
{
    // Own help and version options so that the help reads in the application's language.
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Einen Beitrag gestalten und auf allen Kanälen zugleich veröffentlichen."_s);
    const QCommandLineOption help({u"h"_s, u"help"_s}, u"Zeigt diese Hilfe."_s);
    const QCommandLineOption version({u"v"_s, u"version"_s}, u"Zeigt die Version."_s);
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(u"dateien"_s, u"Video oder Bild, das geöffnet wird."_s,
                                 u"[dateien …]"_s);
    // parse() leaves reporting to this code. An unknown "x" is printed as "-x" and "foo" as
    // "--foo", and the exit code is 2.
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        const QString what = unknown.isEmpty() ? parser.errorText()
                                               : u"Unbekannte Option: "_s + (unknown.first().size() == 1 ? u"-"_s : u"--"_s) + unknown.first();
        std::fprintf(stderr, "%s\n%s\n", qUtf8Printable(what),
                     qUtf8Printable(u"Mehr mit --help."_s));
        std::exit(2);
    }
    // showHelp() and showVersion() end the process, so help wins if both are given.
    if (parser.isSet(help))
        parser.showHelp(0);
    if (parser.isSet(version))
        parser.showVersion();

    const QString here = QDir::currentPath();
    QList<QUrl> urls;
    for (const QString &argument : parser.positionalArguments())
        urls.append(urlFromArgument(argument, here));
    return urls;
}

QUrl urlFromArgument(const QString &argument, const QString &workingDirectory)
{
    const QFileInfo asPath(QDir(workingDirectory), argument);
    const QUrl asFile = QUrl::fromLocalFile(QDir::cleanPath(asPath.absoluteFilePath()));
    // A path wins over an address: a file named "a:b.mp4" in the working folder is that file.
    if (asPath.exists() || !argument.contains(u':'))
        return asFile;
    // Text that is no valid address with a scheme falls back to the path, even though no such file
    // exists.
    const QUrl url(argument, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty() ? url : asFile;
}

} // namespace lumen::CommandLine
