// The post history on a real SQLite file: what is written comes back whole, interrupted runs are found,
// the queries, the schema's versions and every kind of damaged file.
#include "TestEnvironment.h"

#include "history/HistoryStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

HistoryEntry sample(const QString &caption, const QString &customer = u"Café Nord"_s, qint64 minutesAgo = 0)
{
    HistoryEntry e;
    e.created = QDateTime::fromMSecsSinceEpoch(QDateTime::currentMSecsSinceEpoch() - minutesAgo * 60'000, Qt::UTC);
    e.customerId = QUuid::createUuid();
    e.customerName = customer;
    e.caption = caption;
    e.channels = {Channel::instagram, Channel::x, Channel::whatsapp};
    e.postType = PostType::reel;
    e.ratio = Ratio::portrait;
    e.location = u"@seestadt"_s;
    e.youtubeTitle = caption.section(u'\n', 0, 0);
    e.music = MusicMode::own;
    e.musicFile = u"/home/u/Musik/lied.mp3"_s;
    e.musicVolume = 70;
    e.originalVolume = 15;
    e.schedule = QDateTime(QDate(2030, 5, 1), QTime(9, 30), Qt::UTC);
    e.mediaSource = u"/home/u/Videos/fest.mov"_s;
    e.mediaSize = 123456789;
    e.isVideo = true;
    e.exportPath = u"/home/u/.local/share/Lumen Publish/Exporte/fest-9x16.mp4"_s;
    e.accessUrl = u"https://cdn.example/fest.mp4"_s;
    e.idempotencyKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return e;
}

// A history written with the first schema, as the first released program left it.
void writeVersionOneFile(const QString &path, const QString &caption)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"v1"_s);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(u"CREATE TABLE entries (id VARCHAR(40) PRIMARY KEY, created_ms BIGINT NOT NULL, kind "
                       "VARCHAR(16) NOT NULL, state VARCHAR(16) NOT NULL, customer_id VARCHAR(40), customer_name "
                       "TEXT NOT NULL, caption TEXT NOT NULL, channels TEXT NOT NULL, post_type VARCHAR(16) NOT "
                       "NULL, ratio VARCHAR(8) NOT NULL, location TEXT NOT NULL, youtube_title TEXT NOT NULL, "
                       "music VARCHAR(16) NOT NULL, music_file TEXT NOT NULL, music_volume DOUBLE PRECISION NOT "
                       "NULL, original_volume DOUBLE PRECISION NOT NULL, schedule_ms BIGINT, media_source TEXT "
                       "NOT NULL, media_size BIGINT NOT NULL, is_video INTEGER NOT NULL, export_path TEXT NOT "
                       "NULL, access_url TEXT NOT NULL, idempotency_key VARCHAR(64) NOT NULL, service_post_id "
                       "TEXT NOT NULL)"_s));
        QVERIFY(q.exec(u"CREATE TABLE outcomes (entry_id VARCHAR(40) NOT NULL, position INTEGER NOT NULL, "
                       "channel VARCHAR(32) NOT NULL, ok INTEGER NOT NULL, link TEXT NOT NULL, post_id TEXT NOT "
                       "NULL, error TEXT NOT NULL, PRIMARY KEY (entry_id, position))"_s));
        QVERIFY(q.prepare(u"INSERT INTO entries VALUES (?, 1700000000000, 'run', 'done', NULL, 'Fennelhaus', ?, "
                          "'instagram', 'post', '4:5', '', '', 'none', '', 80, 20, NULL, '', 0, 0, '', '', 'k', "
                          "'p1')"_s));
        q.addBindValue(QUuid::createUuid().toString(QUuid::WithoutBraces));
        q.addBindValue(caption);
        QVERIFY(q.exec());
        QVERIFY(q.exec(u"PRAGMA user_version = 1"_s));
    }
    QSqlDatabase::removeDatabase(u"v1"_s);
}

} // namespace

class TestHistoryStore : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    QString path() const { return folder.filePath(u"verlauf.sqlite3"_s); }

private Q_SLOTS:
    void init()
    {
        for (const QString &name : QDir(folder.path()).entryList(QDir::Files))
            QFile::remove(folder.filePath(name));
    }

    void whatIsWrittenComesBackWhole()
    {
        const QString start = u"Sommerfest\u00a0am See 🎉\n"_s;
        HistoryEntry entry = sample(start + QString(63206 - start.size(), u'x'));
        entry.outcomes = {{u"instagram"_s, true, u"https://ig/1"_s, u"ig-1"_s, {}},
                          {u"x"_s, false, {}, {}, u"Status is a duplicate."_s}};
        // Every medium of the post with how it was cropped, its export and its address, in order.
        MediaItem video;
        video.url = QUrl::fromLocalFile(u"/home/anna/Videos/Stand 2.mp4"_s);
        video.kind = MediaItem::Kind::video;
        video.focus = {0.25, 0.625};
        video.trim = TrimRange{1.5, 4};
        video.follow = true;
        video.followOffset = {0.0625, 0};
        MediaItem photo;
        photo.url = QUrl::fromLocalFile(u"/home/anna/Bilder/Äpfel.jpg"_s);
        photo.altText = u"Äpfel in einer Kiste"_s;
        entry.setMedia({HistoryMedium{photo, 2048, u"/x/Lumen 1.jpg"_s, u"https://cdn/1.jpg"_s},
                        HistoryMedium{video, 4096, u"/x/Lumen 2.mp4"_s, QString()}});
        // Each network's words and every request of the run with its state and what it got.
        Composition words;
        words.ownTexts = true;
        words.texts = {{Channel::x, u"Kurz: Sommerfest 🎉"_s}};
        words.firstComment = u"#sommerfest"_s;
        words.options.youtubeVisibility = PostOptions::YouTubeVisibility::unlisted;
        entry.words = words.wordsToJson();
        entry.requests = {HistoryRequest{{Channel::instagram}, u"key-1"_s, HistoryRequest::State::answered, u"svc-1"_s,
                                         {entry.outcomes.first()}},
                          HistoryRequest{{Channel::x}, u"key-2"_s, HistoryRequest::State::sent}};
        entry.member = u"Anna Berg"_s;
        {
            HistoryStore store(path());
            QVERIFY(store.isOpen());
            QVERIFY(store.notice().isEmpty());
            QVERIFY2(store.record(entry), qPrintable(store.lastError()));
        }
        // Read by another program (the developer tool) while nothing holds it.
        const HistoryStore reader(path(), HistoryStore::Role::reader);
        QVERIFY(reader.isOpen());
        const std::optional<HistoryEntry> back = reader.entry(entry.id);
        QVERIFY(back);
        QCOMPARE(back->caption.size(), 63206);
        QCOMPARE(*back, entry);
        QCOMPARE(back->content().textFor(Channel::x), u"Kurz: Sommerfest 🎉"_s);
        QCOMPARE(back->content().options, words.options);
    }

    // A span of the calendar: planned posts by their planned time, the others by their time of
    // sending, oldest first, no drafts; a post moved out of the span leaves it.
    void entriesOfASpan()
    {
        HistoryStore store(path());
        const QDateTime from(QDate(2026, 3, 23), QTime(0, 0), Qt::UTC);
        const QDateTime to = from.addDays(7);
        HistoryEntry sent = sample(u"Gesendet"_s);
        sent.created = from.addDays(2);
        sent.schedule.reset();
        HistoryEntry plannedIn = sample(u"Geplant, in der Woche"_s);
        plannedIn.created = from.addDays(-10);
        plannedIn.schedule = from.addDays(1);
        HistoryEntry plannedOut = sample(u"Geplant, danach"_s);
        plannedOut.created = from.addDays(3);
        plannedOut.schedule = to.addSecs(1);
        HistoryEntry draft = sample(u"Entwurf"_s);
        draft.created = from.addDays(4);
        draft.schedule.reset();
        draft.kind = HistoryEntry::Kind::draft;
        draft.state = HistoryEntry::State::draft;
        for (const HistoryEntry &e : {sent, plannedIn, plannedOut, draft})
            QVERIFY(store.record(e));
        const auto captions = [&] {
            QStringList list;
            for (const HistoryEntry &e : store.entriesBetween(from, to))
                list.append(e.caption);
            return list;
        };
        QCOMPARE(captions(), (QStringList{u"Geplant, in der Woche"_s, u"Gesendet"_s}));
        QVERIFY(store.rescheduled(plannedIn.id, to.addDays(1)));
        QVERIFY(store.rescheduled(plannedOut.id, from.addDays(5)));
        QCOMPARE(captions(), (QStringList{u"Gesendet"_s, u"Geplant, danach"_s}));
        QCOMPARE(*store.entry(plannedIn.id)->schedule, to.addDays(1));
    }

    // An entry a version before several requests kept reads as its one request, under its key,
    // answered when the entry was done and possibly arrived when it was cut off.
    void anOlderEntryIsItsOneRequest_data()
    {
        QTest::addColumn<HistoryEntry::State>("state");
        QTest::addColumn<HistoryRequest::State>("request");
        QTest::newRow("done") << HistoryEntry::State::done << HistoryRequest::State::answered;
        QTest::newRow("interrupted") << HistoryEntry::State::interrupted << HistoryRequest::State::sent;
    }

    void anOlderEntryIsItsOneRequest()
    {
        QFETCH(HistoryEntry::State, state);
        QFETCH(HistoryRequest::State, request);
        HistoryEntry entry = sample(u"Vorher"_s);
        entry.channels = {Channel::instagram, Channel::whatsapp};
        entry.idempotencyKey = u"old-key"_s;
        entry.state = state;
        const QList<HistoryRequest> one = entry.recordedRequests();
        QCOMPARE(one.size(), 1);
        QCOMPARE(one.first().channels, QList<Channel>{Channel::instagram});
        QCOMPARE(one.first().idempotencyKey, u"old-key"_s);
        QCOMPARE(one.first().state, request);
        QVERIFY(entry.content().texts.isEmpty() && !entry.content().ownTexts);
    }

    // An entry still "sending" when the window's history opens was interrupted; a reader beside a
    // running window leaves it alone, as that run may still be on its way.
    void sendingEntriesAreInterruptedAtTheNextStart()
    {
        const HistoryEntry sending = sample(u"Unterwegs"_s);
        HistoryEntry finished = sample(u"Fertig"_s);
        {
            HistoryStore store(path());
            QVERIFY(store.record(sending));
            QVERIFY(store.record(finished));
            QVERIFY(store.complete(finished.id, HistoryEntry::State::done, u"svc-1"_s,
                                   {{u"instagram"_s, true, u"https://ig/2"_s, u"ig-2"_s, {}}}));
            const HistoryStore reader(path(), HistoryStore::Role::reader);
            QCOMPARE(reader.entry(sending.id)->state, HistoryEntry::State::sending);
            // The developer tool posting beside the window writes its own entries and leaves the
            // window's run alone.
            HistoryStore contributor(path(), HistoryStore::Role::contributor);
            QVERIFY(contributor.isWritable());
            QVERIFY(contributor.interruptedAtOpen().isEmpty());
            QCOMPARE(contributor.entry(sending.id)->state, HistoryEntry::State::sending);
            HistoryEntry own = sample(u"Vom Werkzeug"_s);
            QVERIFY(contributor.record(own));
            QVERIFY(contributor.complete(own.id, HistoryEntry::State::done, u"svc-2"_s, {}));
            QCOMPARE(store.entry(own.id)->caption, u"Vom Werkzeug"_s);
        }
        HistoryStore next(path());
        QCOMPARE(next.interruptedAtOpen(), QList<QUuid>{sending.id});
        QCOMPARE(next.entry(sending.id)->state, HistoryEntry::State::interrupted);
        QCOMPARE(next.entry(sending.id)->stateText(), u"Unterbrochen – ob der Beitrag ankam, ist unklar."_s);
        const HistoryEntry done = *next.entry(finished.id);
        QCOMPARE(done.state, HistoryEntry::State::done);
        QCOMPARE(done.servicePostId, u"svc-1"_s);
        QCOMPARE(done.outcomes.size(), 1);
        QCOMPARE(done.outcomes.first().postId, u"ig-2"_s);
    }

    void queries_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("all, newest first") << QString() << QString() << 10
                                           << QStringList{u"Eis 50% billiger"_s, u"Sommerfest"_s, u"Herbstmarkt"_s};
        QTest::newRow("limit") << QString() << QString() << 2 << QStringList{u"Eis 50% billiger"_s, u"Sommerfest"_s};
        QTest::newRow("one customer") << u"Café Nord"_s << QString() << 10
                                      << QStringList{u"Sommerfest"_s, u"Herbstmarkt"_s};
        QTest::newRow("search ignores case") << QString() << u"SOMMER"_s << 10 << QStringList{u"Sommerfest"_s};
        QTest::newRow("a searched % is a percent sign") << QString() << u"0%"_s << 10
                                                        << QStringList{u"Eis 50% billiger"_s};
        QTest::newRow("a quote is text, not SQL") << QString() << u"'; DROP TABLE entries; --"_s << 10
                                                  << QStringList{};
    }

    void queries()
    {
        QFETCH(QString, customer);
        QFETCH(QString, search);
        QFETCH(int, limit);
        QFETCH(QStringList, captions);
        HistoryStore store(path());
        QVERIFY(store.record(sample(u"Herbstmarkt"_s, u"Café Nord"_s, 30)));
        QVERIFY(store.record(sample(u"Sommerfest"_s, u"Café Nord"_s, 20)));
        QVERIFY(store.record(sample(u"Eis 50% billiger"_s, u"Bäckerei Süd"_s, 10)));
        HistoryQuery query;
        query.customerName = customer;
        query.search = search;
        query.limit = limit;
        QStringList found;
        for (const HistoryEntry &e : store.entries(query))
            found.append(e.caption);
        QCOMPARE(found, captions);
        QCOMPARE(store.entries().size(), 3); // the quote did no harm
    }

    void removeTakesTheEntryAndItsOutcomes()
    {
        HistoryStore store(path());
        HistoryEntry e = sample(u"Weg damit"_s);
        e.outcomes = {{u"x"_s, true, {}, {}, {}}};
        QVERIFY(store.record(e));
        QVERIFY(store.remove(e.id));
        QVERIFY(!store.entry(e.id));
        QVERIFY(!store.complete(e.id, HistoryEntry::State::done, {}, {})); // nothing left to complete
    }

    // A history left by the first schema is brought forward and opens with its entries.
    void opensTheFirstSchemaWithItsEntries()
    {
        writeVersionOneFile(path(), u"Aus Version 1"_s);
        HistoryStore store(path());
        QVERIFY(store.isOpen());
        QVERIFY(store.notice().isEmpty());
        const QList<HistoryEntry> all = store.entries();
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first().caption, u"Aus Version 1"_s);
        QCOMPARE(all.first().customerName, u"Fennelhaus"_s);
        // The second step made the old text searchable.
        HistoryQuery search;
        search.search = u"VERSION 1"_s;
        QCOMPARE(store.entries(search).size(), 1);
        // The third gave old entries an empty answer of the service.
        QVERIFY(all.first().serviceAnswer.isEmpty() && !all.first().serviceAnswered);
        QVERIFY(store.answered(all.first().id, u"Vom Posting-Dienst gelöscht."_s));
        QCOMPARE(store.entry(all.first().id)->serviceAnswer, u"Vom Posting-Dienst gelöscht."_s);
        QVERIFY(store.record(sample(u"Neu"_s)));
    }

    // A file that cannot be the history is moved aside, a new one made and the status line told;
    // posting goes on with the new one.
    void damagedFilesAreMovedAside_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("not a database") << u"text"_s;
        QTest::newRow("truncated") << u"truncated"_s;
    }

    void damagedFilesAreMovedAside()
    {
        QFETCH(QString, damage);
        if (damage == u"text"_s) {
            QFile file(path());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("Das ist keine Datenbank, sondern eine Einkaufsliste.\n");
        } else if (damage == u"truncated"_s) {
            {
                HistoryStore store(path());
                for (int i = 0; i < 200; ++i)
                    QVERIFY(store.record(sample(QString(500, QChar(u'a' + i % 26)))));
            }
            QFile file(path());
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.size() > 8192);
            QVERIFY(file.resize(file.size() / 2 + 100));
        }
        HistoryStore store(path());
        QVERIFY2(store.isOpen(), qPrintable(store.lastError()));
        QVERIFY(store.notice().startsWith(u"Der Verlauf war beschädigt"_s));
        const QStringList aside = QDir(folder.path()).entryList({u"verlauf.sqlite3.defekt-*"_s}, QDir::Files);
        QVERIFY2(!aside.filter(QRegularExpression(u"defekt-\\d{8}-\\d{6}$"_s)).isEmpty(), qPrintable(aside.join(u", "_s)));
        QVERIFY(store.entries().isEmpty());
        QVERIFY(store.record(sample(u"Danach"_s)));
        QCOMPARE(store.entries().size(), 1);
    }

    // Where no history can be made, the store stays closed and says so; nothing it does fails hard.
    void anUnusableFolderLeavesTheHistoryClosed()
    {
        HistoryStore store(u"/dev/null/verlauf.sqlite3"_s);
        QVERIFY(!store.isOpen());
        QVERIFY(!store.notice().isEmpty());
        QVERIFY(!store.record(sample(u"x"_s)));
        QVERIFY(store.entries().isEmpty());
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QCoreApplication app(argc, argv);
    TestHistoryStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_historystore.moc"
