#include "ToolRun.h"

#include "Fixtures.h"

#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QProcess>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace lumen::test {

ToolRun ToolRun::of(const QString &program, const QStringList &arguments, const QByteArray &key,
                    const QList<std::pair<QString, QString>> &moreEnvironment)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"LUMEN_API_KEY"_s, QString::fromUtf8(key));
    for (const auto &[name, value] : moreEnvironment)
        env.insert(name, value);
    tool.setProcessEnvironment(env);
    tool.start(program, arguments);
    if (!tool.waitForStarted())
        return {};
    // Not waitForFinished: the stand-in service answers from this process's event loop.
    QEventLoop loop;
    QObject::connect(&tool, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    if (tool.state() != QProcess::NotRunning)
        loop.exec();
    const QByteArray output = tool.readAllStandardOutput();
    return {tool.exitCode(), QJsonDocument::fromJson(output).object(),
            QString::fromUtf8(tool.readAllStandardError()).trimmed(), output};
}

QString colourPicture(const QString &name, QColor colour)
{
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(colour);
    return imageFixture(name, image);
}

QByteArray mediaMember(const char *json, const QStringList &files)
{
    QString text = QString::fromUtf8(json);
    for (qsizetype i = 0; i < files.size(); ++i)
        text.replace(u'%' + QString::number(i + 1), files.at(i));
    return text.toUtf8();
}

QString jobFile(const QString &path, const QByteArray &json)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(json) != json.size())
        return {};
    return file.fileName();
}

QList<QJsonObject> jsonLines(const QByteArray &output)
{
    QList<QJsonObject> lines;
    for (const QByteArray &line : output.split('\n')) {
        if (!line.trimmed().isEmpty())
            lines.append(QJsonDocument::fromJson(line).object());
    }
    return lines;
}

} // namespace lumen::test
