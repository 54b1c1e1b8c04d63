/*
 * Checks where ReducedMotion::enabled() takes its answer from: the LUMEN_REDUCE_MOTION variable
 * first, then the GNOME animation setting. The variable is tested inside this process, while the
 * desktop cases go through askProbe(), which starts the same executable with a prepared
 * environment and reads the answer from its exit code. main() therefore has two roles, and with
 * the probe variable set it answers and quits before a test object exists.
 */
#include "TestEnvironment.h"

#include "ui/motion/ReducedMotion.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

// GSettings reads its schemas and backend once per process, so each desktop is tried in a fresh
// process: this test program started again as a probe that only answers the question.
constexpr const char *probeVariable = "LUMEN_REDUCED_MOTION_PROBE";

int askProbe(const QProcessEnvironment &environment)
{
    QProcess probe;
    QProcessEnvironment env = environment;
    env.insert(QString::fromLatin1(probeVariable), u"1"_s);
    // A value inherited from the caller would decide the answer in the child before the desktop
    // setting is looked at.
    env.remove(u"LUMEN_REDUCE_MOTION"_s);
    probe.setProcessEnvironment(env);
    probe.start(QCoreApplication::applicationFilePath(), {});
    // The answers are 0 and 1, so -1 matches neither and fails the comparison. A program that
    // cannot be started ends here too, because waitForFinished() then returns false.
    if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit)
        return -1; // crashed or hung: the one thing that must never happen
    return probe.exitCode();
}

} // namespace

class TestReducedMotion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void environmentDecides_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("forced on") << QByteArray("1") << true;
        QTest::newRow("forced off") << QByteArray("0") << false;
        QTest::newRow("forced on, padded") << QByteArray(" 1\n") << true;
    }

    void environmentDecides()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, expected);
        qputenv("LUMEN_REDUCE_MOTION", value);
        QCOMPARE(ReducedMotion::enabled(), expected);
        qunsetenv("LUMEN_REDUCE_MOTION");
    }

    void withoutTheGnomeSchemaAnimationsStayOn()
    {
        // Both data paths point to an empty folder, so GLib finds no GNOME schema.
        // g_settings_new() aborts the process for an unknown schema, which would show here as -1
        // instead of 0.
        QTemporaryDir nowhere;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_DATA_DIRS"_s, nowhere.path());
        env.insert(u"XDG_DATA_HOME"_s, nowhere.path());
        env.remove(u"GSETTINGS_SCHEMA_DIR"_s);
        QCOMPARE(askProbe(env), 0);
    }

    void gnomeSettingTurnsItOn()
    {
        if (!QFile::exists(u"/usr/share/glib-2.0/schemas/org.gnome.desktop.interface.gschema.xml"_s))
            QSKIP("the GNOME desktop schemas are not installed here");
        // GLib's key-file settings backend stands in for the desktop's own store.
        QTemporaryDir config;
        QDir(config.path()).mkpath(u"glib-2.0/settings"_s);
        QFile keyfile(config.filePath(u"glib-2.0/settings/keyfile"_s));
        QVERIFY(keyfile.open(QIODevice::WriteOnly));
        keyfile.write("[org/gnome/desktop/interface]\nenable-animations=false\n");
        // Closing writes the buffered text to disk, where the separate probe process can read it.
        keyfile.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"GSETTINGS_BACKEND"_s, u"keyfile"_s);
        env.insert(u"XDG_CONFIG_HOME"_s, config.path());
        // The sense is inverted: enable-animations=false means reduced motion is on, so the probe
        // exits with 1.
        QCOMPARE(askProbe(env), 1);

        keyfile.open(QIODevice::WriteOnly | QIODevice::Truncate);
        keyfile.write("[org/gnome/desktop/interface]\nenable-animations=true\n");
        keyfile.close();
        QCOMPARE(askProbe(env), 0);
    }
};

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(probeVariable))
        return ReducedMotion::enabled() ? 1 : 0;
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    TestReducedMotion test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_reducedmotion.moc"
