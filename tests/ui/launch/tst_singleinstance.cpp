// One program per session: the real lumen-publish answers its command line without a display,
// hands a second start's files to the running instance, and is not blocked by a killed one.
#include "TestEnvironment.h"

#include "ui/launch/SingleInstance.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

const QString program = QString::fromUtf8(LUMEN_PUBLISH_PATH);

// A start of the program with a home of its own; `bus` empty leaves the session bus as it is.
struct Start
{
    QTemporaryDir home;
    QProcess process;

    explicit Start(const QStringList &arguments, const QString &bus = QString(),
                   const QString &workingDirectory = QString())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"HOME"_s, home.path());
        env.insert(u"XDG_CONFIG_HOME"_s, home.filePath(u"config"_s));
        env.insert(u"XDG_DATA_HOME"_s, home.filePath(u"data"_s));
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        if (!bus.isEmpty())
            env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, bus);
        process.setProcessEnvironment(env);
        if (!workingDirectory.isEmpty())
            process.setWorkingDirectory(workingDirectory);
        process.start(program, arguments);
    }

    ~Start()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    // Waits with the event loop running, so that this test process can answer calls meanwhile.
    [[nodiscard]] bool finishes(int timeoutMs = 15000)
    {
        QSignalSpy finished(&process, &QProcess::finished);
        return process.state() == QProcess::NotRunning || finished.wait(timeoutMs);
    }
};

QDBusConnectionInterface *bus()
{
    return QDBusConnection::sessionBus().interface();
}

[[nodiscard]] bool ownedBy(qint64 pid)
{
    const auto owner = bus()->servicePid(QString::fromLatin1(SingleInstance::busName));
    return owner.isValid() && owner.value() == quint64(pid);
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // --help and --version print and end without a window, even where no display is reachable.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stdoutHas");
        QTest::addColumn<QString>("stderrHas");
        QTest::newRow("--version") << QStringList{u"--version"_s} << 0 << u"Lumen Publish 1.0.0"_s << QString();
        QTest::newRow("-v") << QStringList{u"-v"_s} << 0 << u"Lumen Publish 1.0.0"_s << QString();
        QTest::newRow("--help") << QStringList{u"--help"_s} << 0 << u"[dateien …]"_s << QString();
        QTest::newRow("unknown option") << QStringList{u"--nope"_s, u"a.mp4"_s} << 2 << QString()
                                        << u"Unbekannte Option: --nope"_s;
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, stdoutHas);
        QFETCH(QString, stderrHas);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"DISPLAY"_s);
        env.remove(u"WAYLAND_DISPLAY"_s);
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s); // would abort if a window were attempted
        process.setProcessEnvironment(env);
        process.start(program, arguments);
        QVERIFY(process.waitForFinished(15000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), exitCode);
        QVERIFY2(QString::fromUtf8(process.readAllStandardOutput()).contains(stdoutHas),
                 qPrintable(stdoutHas));
        QVERIFY2(QString::fromUtf8(process.readAllStandardError()).contains(stderrHas),
                 qPrintable(stderrHas));
    }

    // This test process holds the session; a second start hands its files over as absolute
    // addresses and ends with 0, without opening a store of its own.
    void secondStartHandsOver()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus");
        SingleInstance instance;
        QCOMPARE(instance.claim({}), SingleInstance::Role::primary);
        QSignalSpy requests(&instance, &SingleInstance::activationRequested);

        QTemporaryDir work;
        QFile video(work.filePath(u"clip 1.mp4"_s));
        QVERIFY(video.open(QIODevice::WriteOnly));
        video.close();
        Start second({u"clip 1.mp4"_s, u"https://example.org/x.mp4"_s}, QString(), work.path());
        QVERIFY(second.finishes());
        QCOMPARE(second.process.exitCode(), 0);
        QCOMPARE(requests.size(), 1);
        const auto files = requests.first().at(0).value<QList<QUrl>>();
        QCOMPARE(files, (QList<QUrl>{QUrl::fromLocalFile(video.fileName()),
                                     QUrl(u"https://example.org/x.mp4"_s)}));
        // Its own home stays untouched: no customer file, no settings.
        QVERIFY(!QDir(second.home.filePath(u"data"_s)).exists());
        QVERIFY(!QDir(second.home.filePath(u"config"_s)).exists());

        // Without files it only asks for the window.
        Start third({});
        QVERIFY(third.finishes());
        QCOMPARE(third.process.exitCode(), 0);
        QCOMPARE(requests.size(), 2);
        QVERIFY(requests.last().at(0).value<QList<QUrl>>().isEmpty());
    }

    // The real program keeps the session; a second start while it runs ends with 0, and once it is
    // killed a new start takes over at once.
    void killedInstanceDoesNotBlock()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("no session bus");
        Start first({});
        QTRY_VERIFY_WITH_TIMEOUT(ownedBy(first.process.processId()), 15000);
        {
            Start second({u"/nicht/da.mp4"_s});
            QVERIFY(second.finishes());
            QCOMPARE(second.process.exitCode(), 0);
            QVERIFY(QString::fromUtf8(second.process.readAllStandardError())
                        .contains(u"„da.mp4“ wurde nicht gefunden."_s));
        }
        QCOMPARE(first.process.state(), QProcess::Running);

        ::kill(pid_t(first.process.processId()), SIGKILL);
        QVERIFY(first.finishes());
        Start next({});
        QTRY_VERIFY_WITH_TIMEOUT(ownedBy(next.process.processId()), 15000);
    }

    // Without a session bus a lock in the runtime folder keeps a second start out; a lock left by
    // a killed instance does not.
    void withoutABus()
    {
        QTemporaryDir runtime;
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ExeOwner);
        const QString noBus = u"unix:path="_s + runtime.filePath(u"kein-bus"_s);
        const QString lock = runtime.filePath(u"lumen-publish.lock"_s);
        const auto lockHolder = [&lock] {
            QFile file(lock);
            return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed().toLongLong() : 0;
        };

        auto first = std::make_unique<Start>(QStringList{}, noBus);
        QTRY_COMPARE_WITH_TIMEOUT(lockHolder(), first->process.processId(), 15000);
        Start second({}, noBus);
        QVERIFY(second.finishes());
        QCOMPARE(second.process.exitCode(), 1);
        QVERIFY(QString::fromUtf8(second.process.readAllStandardError()).contains(u"läuft schon"_s));

        ::kill(pid_t(first->process.processId()), SIGKILL);
        QVERIFY(first->finishes());
        first.reset();
        QVERIFY(QFile::exists(lock)); // left behind by the killed one
        Start next({}, noBus);
        QTRY_COMPARE_WITH_TIMEOUT(lockHolder(), next.process.processId(), 15000);
        QCOMPARE(next.process.state(), QProcess::Running);
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    TestSingleInstance test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_singleinstance.moc"
