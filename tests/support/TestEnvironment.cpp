/*
 * Keeps test programs away from the user's own files by pointing the XDG base folders at a
 * temporary one, and locates the optional real media. isolateFolders has to come first:
 * resetUserState deletes whatever folder and settings are in force when it is called.
 */
#include "TestEnvironment.h"

#include "model/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace lumen::test {

void isolateFolders()
{
    // Lives until the process ends; the test script's sandbox is removed afterwards anyway.
    static QTemporaryDir root(QDir::tempPath() + u"/lumen-test-XXXXXX"_s);
    const QByteArray base = root.path().toUtf8();
    qputenv("XDG_DATA_HOME", base + "/data");
    qputenv("XDG_CONFIG_HOME", base + "/config");
    qputenv("XDG_CACHE_HOME", base + "/cache");
    QDir().mkpath(root.path() + u"/data"_s);
    QDir().mkpath(root.path() + u"/config"_s);
}

void resetUserState()
{
    QDir(Paths::support()).removeRecursively();
    QSettings settings(u"Lumen Publish"_s, u"Lumen Publish"_s);
    settings.clear();
    settings.sync();
}

QString testDataFolder()
{
    const QString path = QStringLiteral(LUMEN_TESTDATA_DIR);
    // The manifest decides whether the folder counts as present; without it the result is empty.
    return QFileInfo(path + u"/MANIFEST.md"_s).exists() ? path : QString();
}

QString realFile(const QString &relative)
{
    const QString folder = testDataFolder();
    return folder.isEmpty() ? QString() : folder + u'/' + relative;
}

} // namespace lumen::test
