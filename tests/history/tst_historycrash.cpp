// A run's process killed at every step: at the next start its entry is complete or interrupted, never
// half-written, and missing only when the request never went out. The test starts itself as the run's
// process ("--run DB API_ROOT STEP") and kills it with SIGKILL.
#include "FakePostingService.h"
#include "MemoryCredentialStore.h"
#include "RecordingDesktop.h"
#include "TestEnvironment.h"

#include "history/HistoryStore.h"
#include "app/PublishStore.h"
#include "model/Secrets.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstring>

using namespace lumen;
using namespace Qt::StringLiterals;
using Fake = test::FakePostingService;

namespace {

// The history of the run's process, ending it where the test asks.
class DyingHistory final : public HistoryStore
{
public:
    DyingHistory(const QString &path, QString step)
        : HistoryStore(path)
        , m_step(std::move(step))
    {}

    bool record(const HistoryEntry &entry) override
    {
        // Killed here, the child has not yet reached the base class, so the file holds no entry
        // for the run. Killed after the base call, the entry is on file. The test expects no
        // request in either case, so PublishStore must call record() before it sends anything.
        dieAt(u"before-record"_s);
        const bool ok = HistoryStore::record(entry);
        dieAt(u"after-record"_s);
        return ok;
    }

    bool complete(const QUuid &id, HistoryEntry::State state, const QString &servicePostId,
                  const QList<HistoryOutcome> &outcomes) override
    {
        // The answer has arrived but the base class has not written it. The entry stays as
        // record() left it, which the next start must report as interrupted.
        dieAt(u"after-answer"_s);
        const bool ok = HistoryStore::complete(id, state, servicePostId, outcomes);
        dieAt(u"after-complete"_s);
        return ok;
    }

private:
    void dieAt(const QString &step) const
    {
        // SIGKILL cannot be caught, so no destructor runs and nothing is flushed or closed on the
        // way out. A step that matches none of the names, such as "during-request", passes through
        // here and leaves the kill to the parent.
        if (step == m_step)
            std::raise(SIGKILL);
    }

    QString m_step;
};

// The run's process: one post to Instagram, recorded in the history at `path`.
int runAndDie(const QString &path, const QString &apiRoot, const QString &step)
{
    auto credentials = std::make_shared<test::MemoryCredentialStore>();
    credentials->items.insert(Secrets::apiKeyEntry.toString(), u"KEY"_s);
    Secrets::install(credentials);
    // Services holds plain pointers to history, desktop and network. They are declared before the
    // store so that they are destroyed after it.
    DyingHistory history(path, step);
    test::RecordingDesktop desktop;
    QNetworkAccessManager network;
    PublishStore::Services services;
    services.desktop = &desktop;
    services.network = &network;
    services.addresses.apiRoot = QUrl(apiRoot);
    services.history = &history;
    PublishStore store(services);
    store.setChannels({Channel::instagram});
    store.setPostType(PostType::post);
    store.setCaption(u"Sommerfest heute!"_s);
    QEventLoop loop;
    // Connected before publish() so that no change is missed. Only a change to not busy ends the
    // loop. A run that gets this far returns 0, which the parent reports as a failure because the
    // kill never came.
    QObject::connect(&store, &PublishStore::busyChanged, &loop, [&] {
        if (!store.busy())
            loop.quit();
    });
    store.publish();
    loop.exec();
    return 0;
}

} // namespace

class TestHistoryCrash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedAtEveryStep_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("requestSent");
        QTest::addColumn<QString>("state"); // of the entry at the next start; empty: no entry
        QTest::newRow("before the entry is written") << u"before-record"_s << false << QString();
        QTest::newRow("entry written, request not sent") << u"after-record"_s << false << u"interrupted"_s;
        QTest::newRow("during the request") << u"during-request"_s << true << u"interrupted"_s;
        // The service has the post, yet the file cannot know it: "interrupted" is the honest
        // state, although a request went out and was answered.
        QTest::newRow("answered, entry not completed") << u"after-answer"_s << true << u"interrupted"_s;
        QTest::newRow("entry completed") << u"after-complete"_s << true << u"done"_s;
    }

    void killedAtEveryStep()
    {
        QFETCH(QString, step);
        QFETCH(bool, requestSent);
        QFETCH(QString, state);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"verlauf.sqlite3"_s);
        Fake service;
        service.enqueue(step == u"during-request"_s
                            ? Fake::Reply::stall()
                            : Fake::Reply::json(200, "{\"status\": \"success\", \"id\": \"svc-1\", \"postIds\": "
                                                     "[{\"platform\": \"instagram\", \"status\": \"success\", "
                                                     "\"postUrl\": \"https://ig/1\"}]}"));
        QProcess run;
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The child has no hook between record() and complete(), so the parent kills it as soon as
        // the fake service reports a request. Connected before the start so that the first request
        // cannot slip past.
        if (step == u"during-request"_s)
            connect(&service, &Fake::received, &run, [&run] { ::kill(pid_t(run.processId()), SIGKILL); });
        run.start(QCoreApplication::applicationFilePath(),
                  {u"--run"_s, path, service.apiRoot().toString(), step});
        QVERIFY(run.waitForStarted());
        QEventLoop loop;
        connect(&run, &QProcess::finished, &loop, &QEventLoop::quit);
        // A child that hangs ends the wait after 30 seconds and fails the next comparison, instead
        // of blocking the test.
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        // If the child has already ended, its finished signal may be past and the loop would wait
        // out the whole time limit.
        if (run.state() != QProcess::NotRunning)
            loop.exec();
        QCOMPARE(run.state(), QProcess::NotRunning);
        const bool killed = run.exitStatus() == QProcess::CrashExit;
        QVERIFY2(killed, "the run's process ended by itself");
        QCOMPARE(!service.requests.isEmpty(), requestSent);

        // Opening is part of what is tested: it is this step that turns an entry left as sending
        // into an interrupted one.
        HistoryStore next(path);
        QVERIFY2(next.isOpen(), qPrintable(next.notice()));
        QVERIFY2(next.notice().isEmpty(), qPrintable(next.notice())); // nothing damaged
        const QList<HistoryEntry> entries = next.entries();
        if (state.isEmpty()) {
            QVERIFY(entries.isEmpty());
            return;
        }
        QCOMPARE(entries.size(), 1);
        const HistoryEntry &entry = entries.first();
        QCOMPARE(rawValue(entry.state), state);
        QCOMPARE(entry.caption, u"Sommerfest heute!"_s);
        QVERIFY(!entry.idempotencyKey.isEmpty());
        // The key on file must be the one that was sent, otherwise the entry could not be matched
        // to the post at the service.
        if (requestSent)
            QCOMPARE(service.requests.first().json()[u"idempotencyKey"_s].toString(), entry.idempotencyKey);
        // Whole or not at all: a completed entry has its outcome, an interrupted one none yet.
        QCOMPARE(entry.outcomes.size(), state == u"done"_s ? 1 : 0);
        if (state == u"interrupted"_s)
            QCOMPARE(next.interruptedAtOpen(), QList<QUuid>{entry.id});
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QCoreApplication app(argc, argv);
    // The program name, "--run", the database path, the API root and the step make five arguments.
    // Any other call runs the tests.
    if (argc == 5 && std::strcmp(argv[1], "--run") == 0)
        return runAndDie(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                         QString::fromLocal8Bit(argv[4]));
    TestHistoryCrash test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_historycrash.moc"
