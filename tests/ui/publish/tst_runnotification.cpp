/*
 * Checks that a publishing run reaches the desktop as a notification and the dock as progress,
 * using real D-Bus messages on a private session bus. The program first starts itself again under
 * dbus-run-session; the child, marked by an environment variable, runs the tests. They drive the
 * store through its setters, the notification and launcher objects turn the changes into bus
 * messages, and the fake shell records those in lists. Messages arrive through the event loop, so
 * the tests poll the lists instead of reading them at once. The shell serves the whole run, while
 * the fixture and the recorded lists start fresh for each test.
 */
#include "PublishFixture.h"
#include "TestEnvironment.h"

#include "ui/publish/LauncherProgress.h"
#include "ui/publish/RunNotification.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

// Set in the child process that runs inside its own session bus.
constexpr char privateBusVariable[] = "LUMEN_TEST_PRIVATE_BUS";

// The desktop's notification service and a dock, as far as this program talks to them.
class FakeDesktopShell : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notification
    {
        QString app;
        uint replaces = 0;
        QString summary;
        QString body;
        QStringList actions;
    };

    QList<Notification> notifications;
    QList<QVariantMap> launcherUpdates;
    // Has its own connection name, so the fake is a separate peer on the bus and not part of the
    // shared sessionBus() connection.
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"fake shell"_s);

    bool start()
    {
        // The object is exported before the service name is claimed, so a caller that sees the
        // name finds Notify behind it. The empty service in connect() accepts Update from any
        // sender. A failing step stops the chain and returns false.
        return bus.registerObject(RunNotification::path, this, QDBusConnection::ExportAllSlots) &&
               bus.registerService(RunNotification::service) &&
               bus.connect(QString(), LauncherProgress::objectPath, LauncherProgress::interface, u"Update"_s,
                           this, SLOT(onUpdate(QString, QVariantMap)));
    }

    void invoke(uint id, const QString &action)
    {
        QDBusMessage signal =
            QDBusMessage::createSignal(RunNotification::path, RunNotification::interface, u"ActionInvoked"_s);
        // The argument order sets the signal's signature: the unsigned id first, then the action
        // key.
        signal << id << action;
        bus.send(signal);
    }

public Q_SLOTS:
    // QtDBus picks the slot by its parameter types, so the unnamed ones must stay although their
    // values are ignored.
    uint Notify(const QString &app, uint replaces, const QString &, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &, int)
    {
        notifications.append({app, replaces, summary, body, actions});
        // The size is read after the append, so the first notification gets 42 and the second 43.
        // Clearing the list in init() restarts the count, which lets each test rely on 42.
        return 41 + uint(notifications.size());
    }

    void onUpdate(const QString &uri, const QVariantMap &properties)
    {
        if (uri == LauncherProgress::appUri)
            launcherUpdates.append(properties);
    }
};

PostResult result(bool ok)
{
    return PostResult{QUuid::createUuid(), u"X"_s, ok, ok ? u"Gepostet"_s : u"Abgelehnt"_s};
}

} // namespace

class TestRunNotification : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::PublishFixture> f;
    std::unique_ptr<FakeDesktopShell> shell;

    void finishRun(const QList<PostResult> &results)
    {
        // The results are stored while the run is still busy, so whoever reacts to its end already
        // finds them.
        f->store->setBusy(true);
        f->store->setLastResults(results);
        f->store->setBusy(false);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase() skips the test functions too, so none of them meets the null
        // shell.
        if (!qEnvironmentVariableIsSet(privateBusVariable))
            QSKIP("needs dbus-run-session for a private session bus");
        shell = std::make_unique<FakeDesktopShell>();
        QVERIFY(shell->start());
    }

    void init()
    {
        f = std::make_unique<test::PublishFixture>();
        shell->notifications.clear();
        shell->launcherUpdates.clear();
    }

    void cleanup() { f.reset(); }

    void inactiveWindowIsNotifiedAndBroughtBack()
    {
        QWidget window; // never shown, so never the active window
        RunNotification notification(*f->store, &window);
        finishRun({result(true), result(false)});
        QTRY_COMPARE(shell->notifications.size(), 1);
        const FakeDesktopShell::Notification sent = shell->notifications.value(0);
        QCOMPARE(sent.app, u"Lumen Publish"_s);
        QCOMPARE(sent.summary, u"Nicht alles hat geklappt"_s);
        QCOMPARE(sent.body, u"1 Kanal erfolgreich, 1 fehlgeschlagen"_s);
        QVERIFY(sent.actions.contains(u"default"_s));
        // The id comes back in the reply to Notify, which can arrive after the fake has recorded
        // the call, hence a second wait.
        QTRY_COMPARE(notification.notificationId(), 42u);

        shell->invoke(99, u"default"_s); // another program's notification
        shell->invoke(42, u"default"_s);
        QTRY_VERIFY(f->store->showResults());
        QVERIFY(window.isVisible());
    }

    void runWithoutResultsOrInFrontIsQuiet()
    {
        QWidget window;
        window.show();
        // The window has to be active before the run ends, as that is the condition under test.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        RunNotification notification(*f->store, &window);
        QSignalSpy sent(&notification, &RunNotification::sent);
        finishRun({result(true)}); // the user watched it happen
        window.hide();
        f->store->setBusy(true); // an export that failed before any result
        f->store->setBusy(false);
        QCOMPARE(sent.count(), 0);
    }

    void launcherShowsTheRunsProgress()
    {
        LauncherProgress launcher(*f->store);
        f->store->setBusy(true);
        f->store->setPublishProgress(0.5);
        f->store->setPublishProgress(0.5);
        f->store->setPublishProgress(std::nullopt);
        f->store->setBusy(false);
        const QVariantMap hidden{{u"progress-visible"_s, false}};
        // Five setter calls give two updates: the first 0.5 shows the bar and nullopt hides it.
        // The repeated 0.5 and the busy changes add none.
        QTRY_COMPARE(shell->launcherUpdates.size(), 2);
        QCOMPARE(shell->launcherUpdates.value(0),
                 (QVariantMap{{u"progress"_s, 0.5}, {u"progress-visible"_s, true}}));
        QCOMPARE(shell->launcherUpdates.value(1), hidden);
    }
};

int main(int argc, char *argv[])
{
    // Notifications must never reach the developer's real desktop: the tests run in a session bus of
    // their own, started here when the test was not started inside one.
    if (!qEnvironmentVariableIsSet(privateBusVariable)) {
        // Without the tool the path is empty and the program carries on in this process, where
        // initTestCase() skips the tests.
        const QString runner = QStandardPaths::findExecutable(u"dbus-run-session"_s);
        if (!runner.isEmpty()) {
            QCoreApplication launcher(argc, argv);
            // Set before the start because the child inherits the environment; without it the
            // child would launch yet another child.
            qputenv(privateBusVariable, "1");
            // The "--" ends the runner's own options, so test arguments such as -v2 reach the test
            // program.
            QStringList arguments{u"--"_s, QString::fromLocal8Bit(argv[0])};
            for (int i = 1; i < argc; ++i)
                arguments.append(QString::fromLocal8Bit(argv[i]));
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(runner, arguments);
            // -1 turns off the default limit of 30 seconds, which a slow test run could exceed.
            child.waitForFinished(-1);
            // A crashed child has no usable exit code and counts as 1; otherwise the child's code
            // is passed on, so failures reach the caller.
            return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
        }
    }
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    TestRunNotification test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_runnotification.moc"
