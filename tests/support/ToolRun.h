#pragma once

#include <QByteArray>
#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace lumen::test {

// One call of lumen-tool as a script makes it: its exit code, the JSON object it printed, its German
// sentence on stderr and the raw output (for the commands that print lines).
struct ToolRun
{
    int exitCode = -1;
    QJsonObject json;
    QString error;
    QByteArray output;

    // Runs the tool at `program` with the API key `key` (none when empty) and more variables in its
    // environment, while this process's event loop keeps serving a stand-in service.
    [[nodiscard]] static ToolRun of(const QString &program, const QStringList &arguments,
                                    const QByteArray &key = "KEY",
                                    const QList<std::pair<QString, QString>> &moreEnvironment = {});
};

// The JSON objects of a command that prints one per line.
[[nodiscard]] QList<QJsonObject> jsonLines(const QByteArray &output);

// A small picture of one colour, so that each upload can be told by its pixels.
[[nodiscard]] QString colourPicture(const QString &name, QColor colour);

// A job's member from JSON with %1, %2, … standing for the files.
[[nodiscard]] QByteArray mediaMember(const char *json, const QStringList &files);

// Writes a job file and gives its path; an empty path when it could not be written.
[[nodiscard]] QString jobFile(const QString &path, const QByteArray &json);

} // namespace lumen::test
