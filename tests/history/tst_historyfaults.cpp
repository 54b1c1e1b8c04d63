// The post history on a bad day: another program holding a lock, a read-only or full file system, a
// file a newer program wrote. A healthy file is never moved aside: it stays byte for byte as it was,
// the store says in a sentence what happened, and nothing else of the program depends on it.
//
// The test starts itself as the other program ("--hold-lock DB"). Read-only and full file systems are
// real ones: a small tmpfs in a mount namespace of this process when it may make one (root, as in
// CI), otherwise a read-only file and a file-size limit.
#include "TestEnvironment.h"

#include "history/HistoryStore.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

HistoryEntry sample(const QString &caption)
{
    HistoryEntry e;
    e.created = QDateTime::currentDateTimeUtc();
    e.customerName = u"Café Nord"_s;
    e.caption = caption;
    e.channels = {Channel::instagram};
    e.idempotencyKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return e;
}

QByteArray fingerprint(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

// Runs statements on the file with a connection of its own, as another program would.
bool execute(const QString &path, const QStringList &statements)
{
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"other"_s);
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery q(db);
        for (const QString &statement : statements)
            ok = ok && q.exec(statement);
    }
    QSqlDatabase::removeDatabase(u"other"_s);
    return ok;
}

// The other program: holds an exclusive lock on the file until its input closes.
int holdLock(const QString &path)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"holder"_s);
    db.setDatabaseName(path);
    QSqlQuery q(db);
    if (!db.open() || !q.exec(u"PRAGMA locking_mode = EXCLUSIVE"_s) || !q.exec(u"BEGIN EXCLUSIVE"_s) ||
        !q.exec(u"SELECT count(*) FROM entries"_s))
        return 2;
    std::printf("held\n");
    std::fflush(stdout);
    char line[8];
    while (std::fgets(line, sizeof line, stdin)) {
    }
    return 0;
}

// A folder on a small file system of this process's own (a tmpfs in a private mount namespace), for
// a file system that is read-only or full for real; false where this process may not make one.
class OwnFileSystem
{
public:
    explicit OwnFileSystem(const QString &where)
        : m_where(where)
    {
        static const bool separated = ::unshare(CLONE_NEWNS) == 0 &&
                                      ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        m_mounted = separated && ::mount("lumen-test", QFile::encodeName(where).constData(), "tmpfs", 0,
                                         "size=256k") == 0;
    }
    ~OwnFileSystem()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_where).constData(), MNT_DETACH);
    }
    [[nodiscard]] bool mounted() const { return m_mounted; }
    bool setReadOnly(bool readOnly)
    {
        return ::mount(nullptr, QFile::encodeName(m_where).constData(), nullptr,
                       MS_REMOUNT | (readOnly ? static_cast<unsigned long>(MS_RDONLY) : 0UL), "size=256k") == 0;
    }
    // Fills what is left of it.
    void fill()
    {
        QFile filler(m_where + u"/filler"_s);
        if (!filler.open(QIODevice::WriteOnly))
            return;
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }

private:
    QString m_where;
    bool m_mounted = false;
};

// Writes beyond `bytes` in any file fail (EFBIG) while it lives, as on a disk that is full.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        rlimit limited = m_before;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &m_before); }

private:
    rlimit m_before{};
};

} // namespace

class TestHistoryFaults : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;

    [[nodiscard]] QStringList movedAside(const QString &dir) const
    {
        return QDir(dir).entryList({u"verlauf.sqlite3.defekt-*"_s}, QDir::Files);
    }

private Q_SLOTS:
    // A healthy file the program cannot use now: left exactly as it is, the history closed with a
    // sentence that says why (never "beschädigt"), posting going on without it; at the next start
    // with the fault gone, everything is there.
    void aHealthyFileIsLeftAlone_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("sentence"); // a part of the notice
        QTest::newRow("locked by another program") << u"locked"_s << u"von einem anderen Programm benutzt"_s;
        QTest::newRow("read-only file system") << u"read-only"_s << u"schreibgeschützt"_s;
        QTest::newRow("full disk, an older schema to step up") << u"full"_s << u"Datenträger voll"_s;
    }

    void aHealthyFileIsLeftAlone()
    {
        QFETCH(QString, fault);
        QFETCH(QString, sentence);
        const QString dir = folder.filePath(fault);
        QVERIFY(QDir().mkpath(dir));
        std::optional<OwnFileSystem> own;
        if (fault != u"locked"_s)
            own.emplace(dir);
        const QString path = dir + u"/verlauf.sqlite3"_s;
        {
            HistoryStore store(path);
            QVERIFY(store.record(sample(u"Bleibt da"_s)));
        }
        if (fault == u"full"_s) // a file of the schema before: opening it must write the next step
            QVERIFY(execute(path, {u"DROP INDEX entries_by_schedule"_s, u"DROP TABLE customers"_s,
                                   u"ALTER TABLE entries DROP COLUMN outbox"_s, u"ALTER TABLE entries DROP COLUMN claimed_ms"_s,
                                   u"ALTER TABLE entries DROP COLUMN claimed_device"_s,
                                   u"ALTER TABLE entries DROP COLUMN claimed_by"_s,
                                   u"ALTER TABLE entries DROP COLUMN device"_s,
                                   u"ALTER TABLE entries DROP COLUMN member"_s,
                                   u"ALTER TABLE entries DROP COLUMN requests"_s,
                                   u"ALTER TABLE entries DROP COLUMN words"_s,
                                   u"ALTER TABLE entries DROP COLUMN media"_s,
                                   u"ALTER TABLE entries DROP COLUMN profile_proof"_s,
                                   u"ALTER TABLE entries DROP COLUMN request_channels"_s, u"PRAGMA user_version = 3"_s}));
        const QByteArray before = fingerprint(path);
        QVERIFY(!before.isEmpty());

        QProcess holder;
        std::optional<FileSizeLimit> limit;
        if (fault == u"locked"_s) {
            holder.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            holder.start(QCoreApplication::applicationFilePath(), {u"--hold-lock"_s, path});
            QVERIFY(holder.waitForReadyRead(10000));
            QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));
        } else if (fault == u"read-only"_s) {
            if (own->mounted())
                QVERIFY(own->setReadOnly(true));
            else if (::geteuid() != 0)
                QVERIFY(QFile::setPermissions(path, QFile::ReadOwner) &&
                        QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner));
            else
                QSKIP("neither a file system of its own nor file permissions can make the file read-only here");
        } else if (own->mounted()) {
            own->fill();
        } else {
            limit.emplace(512); // less than any page SQLite would write
        }

        {
            HistoryStore store(path);
            QVERIFY(!store.isOpen());
            QVERIFY2(store.notice().contains(sentence), qPrintable(store.notice()));
            QVERIFY(!store.notice().contains(u"beschädigt"_s));
            QVERIFY(store.notice().endsWith(u"Beiträge werden ohne Verlauf gesendet."_s));
            QVERIFY(!store.record(sample(u"Geht nicht hinein"_s)));
        }
        limit.reset();
        QCOMPARE(fingerprint(path), before);
        QCOMPARE(movedAside(dir), QStringList());

        // The fault gone, the next start finds the history whole.
        if (fault == u"locked"_s) {
            holder.closeWriteChannel();
            QVERIFY(holder.waitForFinished(10000));
        } else if (fault == u"read-only"_s) {
            if (own->mounted())
                QVERIFY(own->setReadOnly(false));
            else
                QVERIFY(QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
                        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        } else if (own->mounted()) {
            QVERIFY(QFile::remove(dir + u"/filler"_s));
        }
        HistoryStore next(path);
        QVERIFY2(next.isWritable(), qPrintable(next.notice()));
        QVERIFY(next.notice().isEmpty());
        QCOMPARE(next.entries().size(), 1);
        QCOMPARE(next.entries().first().caption, u"Bleibt da"_s);
    }

    // A file a newer program wrote: read when this version can read it, never written, never moved.
    void aNewerFileIsReadOrLeftAlone_data()
    {
        QTest::addColumn<QStringList>("newer"); // what the newer program did to the file
        QTest::addColumn<bool>("readable");
        QTest::newRow("only added") << QStringList{u"ALTER TABLE entries ADD COLUMN from_the_future TEXT"_s,
                                                   u"PRAGMA user_version = 99"_s}
                                    << true;
        QTest::newRow("changed a column") << QStringList{u"ALTER TABLE entries RENAME COLUMN caption TO text_v9"_s,
                                                         u"PRAGMA user_version = 99"_s}
                                          << false;
    }

    void aNewerFileIsReadOrLeftAlone()
    {
        QFETCH(QStringList, newer);
        QFETCH(bool, readable);
        const QString dir = folder.filePath(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(dir));
        const QString path = dir + u"/verlauf.sqlite3"_s;
        {
            HistoryStore store(path);
            QVERIFY(store.record(sample(u"Von später"_s)));
        }
        QVERIFY(execute(path, newer));
        const QByteArray before = fingerprint(path);

        for (HistoryStore::Role role : {HistoryStore::Role::owner, HistoryStore::Role::reader}) {
            HistoryStore store(path, role);
            QCOMPARE(store.isOpen(), readable);
            QVERIFY(!store.isWritable());
            QVERIFY(!store.record(sample(u"Nicht hinein"_s)));
            QCOMPARE(store.entries().size(), readable ? 1 : 0);
            if (role == HistoryStore::Role::owner)
                QVERIFY2(store.notice().contains(u"von einer neueren Version des Programms geschrieben"_s),
                         qPrintable(store.notice()));
        }
        QCOMPARE(fingerprint(path), before);
        QCOMPARE(movedAside(dir), QStringList());
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--hold-lock") == 0)
        return holdLock(QString::fromLocal8Bit(argv[2]));
    TestHistoryFaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_historyfaults.moc"
