// Publish runs and the history: every run is in the history before its request goes out and is
// completed from whatever came back; an interrupted run is sent again under its own idempotency key.
#include "FakePostingService.h"
#include "MemoryCredentialStore.h"
#include "RecordingDesktop.h"
#include "TestEnvironment.h"

#include "history/HistoryStore.h"
#include "model/Paths.h"
#include "app/PublishStore.h"
#include "model/Secrets.h"
#include "publishing/RunHistory.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;
using Fake = test::FakePostingService;

namespace {

// The service's JSON, written with single quotes to stay readable here.
QByteArray answer(const char *withSingleQuotes)
{
    return QByteArray(withSingleQuotes).replace('\'', '"');
}

} // namespace

class TestRunHistory : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    QNetworkAccessManager network;
    test::RecordingDesktop desktop;
    std::unique_ptr<Fake> service;
    std::unique_ptr<HistoryStore> history;
    std::unique_ptr<PublishStore> store;

    QString path() const { return folder.filePath(u"verlauf.sqlite3"_s); }

    void makeStore(HistoryStore *withHistory)
    {
        PublishStore::Services services;
        services.desktop = &desktop;
        services.network = &network;
        services.addresses.apiRoot = service->apiRoot();
        services.history = withHistory;
        store = std::make_unique<PublishStore>(services);
        store->setCaption(u"Sommerfest heute!\n#fest"_s);
        store->setLocation(u"@seestadt"_s);
        store->setPostType(PostType::post);
        store->setChannels({Channel::instagram, Channel::x, Channel::whatsapp});
    }

    void runToEnd()
    {
        store->publish();
        QTRY_VERIFY_WITH_TIMEOUT(!store->busy(), 20000);
    }

private Q_SLOTS:
    void init()
    {
        test::resetUserState();
        QFile::remove(path());
        QFile::remove(path() + u"-wal"_s);
        QFile::remove(path() + u"-shm"_s);
        auto credentials = std::make_shared<test::MemoryCredentialStore>();
        credentials->items.insert(Secrets::apiKeyEntry.toString(), u"KEY"_s);
        credentials->items.insert(Secrets::xApiKeyEntry.toString(), u"XKEY"_s);
        credentials->items.insert(Secrets::xApiSecretEntry.toString(), u"XSECRET"_s);
        Secrets::install(credentials);
        service = std::make_unique<Fake>();
        desktop = {};
        history = std::make_unique<HistoryStore>(path());
        QVERIFY(history->isOpen());
        makeStore(history.get());
    }

    void cleanup()
    {
        store.reset();
        history.reset();
        service.reset();
    }

    // The entry is durable when the request reaches the service, and afterwards holds what came back,
    // whatever shape the answer had.
    void recordedBeforeTheRequestAndCompletedFromTheAnswer_data()
    {
        QTest::addColumn<Fake::Reply>("reply");
        QTest::addColumn<bool>("planned");
        QTest::addColumn<QStringList>("outcomes"); // channel ok link postId error
        QTest::addColumn<QString>("servicePostId");
        QTest::newRow("success") << Fake::Reply::json(200, answer("{'status': 'success', 'id': 'svc-9', 'postIds': [" " {'platform': 'instagram', 'status': 'success', 'id': 'ig-1', 'postUrl': 'https://ig/1'}," " {'platform': 'twitter', 'status': 'success', 'id': 'tw-1', 'postUrl': 'https://x/1'}]}"))
                                 << false
                                 << QStringList{u"instagram 1 https://ig/1 ig-1 "_s, u"x 1 https://x/1 tw-1 "_s,
                                                u"whatsapp 1   "_s}
                                 << u"svc-9"_s;
        QTest::newRow("partial failure")
            << Fake::Reply::json(200, answer("{'status': 'error', 'id': 'svc-8', 'postIds': [" " {'platform': 'instagram', 'status': 'success', 'id': 'ig-2', 'postUrl': 'https://ig/2'}]," " 'errors': [{'platform': 'twitter', 'message': 'Status is a duplicate.'}]}"))
            << false
            << QStringList{u"instagram 1 https://ig/2 ig-2 "_s, u"x 0   Status is a duplicate."_s,
                           u"whatsapp 1   "_s}
            << u"svc-8"_s;
        QTest::newRow("planned") << Fake::Reply::json(200, answer("{'status': 'scheduled', 'id': 'svc-7'}")) << true
                                 << QStringList{u"instagram 1   "_s, u"x 1   "_s, u"whatsapp 1   "_s} << u"svc-7"_s;
        // The request went out and no answer came: the post may be online, and the entry says so.
        QTest::newRow("connection lost") << Fake::Reply::closeConnection() << false
                                         << QStringList{u"instagram 0   Unterbrochen – ob der Beitrag ankam, ist unklar."_s,
                                                        u"x 0   Unterbrochen – ob der Beitrag ankam, ist unklar."_s,
                                                        u"whatsapp 1   "_s}
                                         << QString();
    }

    void recordedBeforeTheRequestAndCompletedFromTheAnswer()
    {
        QFETCH(Fake::Reply, reply);
        QFETCH(bool, planned);
        QFETCH(QStringList, outcomes);
        QFETCH(QString, servicePostId);
        if (planned) {
            store->setWhen(When::later);
            store->setScheduleDate(QDateTime(QDate(2030, 5, 1), QTime(9, 30), Qt::UTC));
        }
        service->enqueue(reply);
        std::optional<HistoryEntry> atRequest;
        QString keySent;
        connect(service.get(), &Fake::received, this, [&] {
            // Read by a second connection, as another program would see the file at this moment.
            const HistoryStore reader(path(), HistoryStore::Role::reader);
            const QList<HistoryEntry> all = reader.entries();
            if (!all.isEmpty())
                atRequest = all.first();
            keySent = service->requests.last().json()[u"idempotencyKey"_s].toString();
        });
        runToEnd();
        QVERIFY2(atRequest, "no entry in the history when the request arrived");
        QCOMPARE(atRequest->state, HistoryEntry::State::sending);
        QVERIFY(!keySent.isEmpty());
        QCOMPARE(atRequest->idempotencyKey, keySent);
        QCOMPARE(atRequest->caption, u"Sommerfest heute!\n#fest"_s);
        QCOMPARE(atRequest->channels, (QList<Channel>{Channel::instagram, Channel::x, Channel::whatsapp}));

        const HistoryEntry done = *history->entry(atRequest->id);
        QCOMPARE(done.state, servicePostId.isEmpty() ? HistoryEntry::State::interrupted : HistoryEntry::State::done);
        QCOMPARE(done.servicePostId, servicePostId);
        QCOMPARE(done.schedule.has_value(), planned);
        QStringList shown;
        for (const HistoryOutcome &o : done.outcomes) {
            const QString error = o.error.startsWith(u"Keine Verbindung"_s) ? u"Keine Verbindung"_s : o.error;
            shown.append(QStringList{o.channel, QString::number(o.ok), o.link, o.postId, error}.join(u' '));
        }
        QCOMPARE(shown, outcomes);
        QCOMPARE(history->entries().size(), 1);
        QVERIFY(!store->status().contains(RunHistory::failureSentence()));
    }

    // Without a usable history the post still goes out; the status line says it was not kept. The
    // history may be unusable from the start or stop taking writes during the session (a full or
    // read-only disk), before the request or only when the answer is to be kept.
    void anUnusableHistoryDoesNotStopTheRun_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::newRow("not opened") << u"open"_s;
        QTest::newRow("full at the record") << u"record"_s;
        QTest::newRow("full at the answer") << u"complete"_s;
    }

    void anUnusableHistoryDoesNotStopTheRun()
    {
        // A real history whose writes fail from the chosen step on, as SQLite's do on a full disk.
        struct FullDisk final : HistoryStore
        {
            QString from;
            FullDisk(const QString &path, QString step) : HistoryStore(path), from(std::move(step)) {}
            bool record(const HistoryEntry &e) override { return from != u"record"_s && HistoryStore::record(e); }
            bool complete(const QUuid &id, HistoryEntry::State state, const QString &servicePostId,
                          const QList<HistoryOutcome> &outcomes) override
            {
                return from == u"open"_s && HistoryStore::complete(id, state, servicePostId, outcomes);
            }
        };
        QFETCH(QString, failing);
        history.reset();
        store.reset();
        FullDisk broken(failing == u"open"_s ? u"/dev/null/verlauf.sqlite3"_s : path(), failing);
        QCOMPARE(broken.isOpen(), failing != u"open"_s);
        makeStore(&broken);
        service->enqueue(Fake::Reply::json(200, answer("{'status': 'success'}")));
        runToEnd();
        QCOMPARE(service->requests.size(), 1);
        QVERIFY(store->lastResults().first().ok);
        QVERIFY2(store->status().endsWith(RunHistory::failureSentence()), qPrintable(store->status()));
        if (failing == u"complete"_s) // what was kept before the request stays
            QCOMPARE(broken.entries().first().state, HistoryEntry::State::sending);
        store.reset();
    }

    // A run the program did not see to its end is sent again as it went: same key, and the same medium
    // address while it still serves the file; an expired address means a new upload of the export, and
    // without the export the resend is refused. The service's answer completes the same entry.
    void interruptedRunIsSentAgainUnderItsOwnKey_data()
    {
        QTest::addColumn<int>("addressAnswer"); // the medium address's answer to HEAD
        QTest::addColumn<QString>("exportAt");   // where the recorded export is; empty: nowhere
        QTest::addColumn<QString>("expectedPaths"); // what reached the service, in order
        QTest::addColumn<QString>("refusal");       // the result's words when nothing was posted
        const QString missing = u"Die Datei „fest-export.mp4“ fehlt; der Beitrag lässt sich nicht erneut senden."_s;
        QTest::newRow("address serves") << 200 << QString() << u"/media/fest.mp4 /api/post"_s << QString();
        QTest::newRow("address expired, export there")
            << 403 << u"exports"_s << u"/media/fest.mp4 /api/media/uploadUrl /bucket/put /api/post"_s << QString();
        QTest::newRow("address gone, export missing") << 404 << QString() << u"/media/fest.mp4"_s << missing;
        // The history is a file on disk: a path changed in it must not upload any other file.
        QTest::newRow("address gone, the path leads outside the exports")
            << 404 << u"elsewhere"_s << u"/media/fest.mp4"_s
            << u"Die Datei „fest-export.mp4“ liegt nicht im Export-Ordner; der Beitrag wird nicht erneut gesendet."_s;
        QTest::newRow("address gone, the path is a folder")
            << 404 << u"folder"_s << u"/media/fest.mp4"_s
            << u"Die Datei „fest-export.mp4“ liegt nicht im Export-Ordner; der Beitrag wird nicht erneut gesendet."_s;
    }

    void interruptedRunIsSentAgainUnderItsOwnKey()
    {
        QFETCH(int, addressAnswer);
        QFETCH(QString, exportAt);
        QFETCH(QString, expectedPaths);
        QFETCH(QString, refusal);
        const bool exportThere = exportAt == u"exports"_s;
        QVERIFY(QDir().mkpath(Paths::exports()));
        const QString exported = (exportAt == u"exports"_s ? Paths::exports() : folder.path()) + u"/fest-export.mp4"_s;
        QFile::remove(exported);
        QDir(exported).removeRecursively();
        if (exportAt == u"folder"_s) {
            QVERIFY(QDir().mkpath(exported));
        } else if (!exportAt.isEmpty()) {
            QFile file(exported);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'v'));
        }
        HistoryEntry cut;
        cut.created = QDateTime::currentDateTimeUtc();
        cut.customerId = store->currentProfile()->id;
        cut.customerName = store->currentProfile()->name;
        cut.caption = u"Abgebrochen mitten im Senden"_s;
        cut.channels = {Channel::instagram, Channel::whatsapp};
        cut.postType = PostType::reel;
        cut.ratio = Ratio::portrait;
        cut.isVideo = true;
        cut.mediaSource = u"/tmp/fest.mov"_s;
        cut.exportPath = exported;
        cut.accessUrl = service->url(u"/media/fest.mp4"_s).toString();
        cut.idempotencyKey = u"6f1c2a4e-run-key"_s;
        QVERIFY(history->record(cut));
        // The next start finds it interrupted.
        store.reset();
        history = std::make_unique<HistoryStore>(path());
        QCOMPARE(history->interruptedAtOpen(), QList<QUuid>{cut.id});
        makeStore(history.get());

        const QString fresh = service->url(u"/media/neu.mp4"_s).toString();
        service->enqueue(Fake::Reply::text(addressAnswer, {}));
        if (addressAnswer != 200 && exportThere) {
            service->enqueue(Fake::Reply::json(
                200, QJsonDocument(QJsonObject{{u"uploadUrl"_s, service->url(u"/bucket/put"_s).toString()},
                                               {u"accessUrl"_s, fresh}})
                         .toJson()));
            service->enqueue(Fake::Reply::text(200, {}));
        }
        service->enqueue(Fake::Reply::json(200, answer("{'status': 'success', 'id': 'svc-1', 'postIds': [" " {'platform': 'instagram', 'status': 'success', 'id': 'ig-7', 'postUrl': 'https://ig/7'}]}")));
        store->resendInterrupted(cut.id);
        QTRY_VERIFY_WITH_TIMEOUT(!store->busy() && !service->requests.isEmpty(), 20000);
        QStringList paths;
        for (const Fake::Request &r : std::as_const(service->requests))
            paths.append(r.path);
        QCOMPARE(paths.join(u' '), expectedPaths);
        QCOMPARE(service->requests.first().method, QByteArray("HEAD"));
        QVERIFY(!service->requests.first().has("Authorization")); // the address is public
        QVERIFY(desktop.opened.isEmpty()); // the hand-off is not repeated

        if (!refusal.isEmpty()) {
            QCOMPARE(store->lastResults().first().detail, refusal);
            QCOMPARE(history->entry(cut.id)->state, HistoryEntry::State::interrupted);
            return;
        }
        const QJsonObject body = service->requests.last().json();
        QCOMPARE(body[u"idempotencyKey"_s].toString(), cut.idempotencyKey);
        QCOMPARE(body[u"mediaUrls"_s].toArray().first().toString(), exportThere ? fresh : cut.accessUrl);
        QCOMPARE(body[u"platforms"_s].toArray(), QJsonArray{u"instagram"_s});

        const HistoryEntry done = *history->entry(cut.id);
        QCOMPARE(done.state, HistoryEntry::State::done);
        QCOMPARE(done.servicePostId, u"svc-1"_s);
        QCOMPARE(done.outcomes.size(), 1);
        QCOMPARE(done.outcomes.first().link, u"https://ig/7"_s);
        QCOMPARE(history->entries().size(), 1);
        QVERIFY(store->lastResults().first().ok);

        // A completed entry is not sent again.
        const qsizetype asked = service->requests.size();
        store->resendInterrupted(cut.id);
        QTest::qWait(50);
        QCOMPARE(service->requests.size(), asked);
    }

    // A composition that was not sent is kept as its customer's one draft before the composer is
    // replaced, and at quit; the preset itself and what was just sent are no drafts.
    void draftsKeepWhatWasNotSent()
    {
        store->addProfile(u"Café Nord"_s, QString());
        const QUuid cafe = store->currentProfile()->id;
        store->addProfile(u"Bäckerei Süd"_s, QString());
        const QUuid bakery = store->currentProfile()->id;
        const auto drafts = [&] {
            QStringList list;
            for (const HistoryEntry &e : history->entries()) {
                if (e.state == HistoryEntry::State::draft)
                    list.append(e.customerName + u": "_s + e.caption);
            }
            return list;
        };
        store->select(cafe);
        QVERIFY(drafts().isEmpty()); // the preset, unchanged
        store->setCaption(u"Halb geschrieben"_s);
        store->select(bakery);
        QCOMPARE(drafts(), QStringList{u"Café Nord: Halb geschrieben"_s});
        store->select(cafe);
        store->setCaption(u"Weiter geschrieben"_s);
        store->select(bakery);
        QCOMPARE(drafts(), QStringList{u"Café Nord: Weiter geschrieben"_s}); // one per customer
        const HistoryEntry draft = history->entries().first();
        QCOMPARE(draft.kind, HistoryEntry::Kind::draft);
        QCOMPARE(draft.stateText(), u"Entwurf"_s);

        // The preset's text with words written for one network alone is a draft, and they come back.
        store->select(bakery);
        store->setOwnTexts(true);
        store->setNetworkText(Channel::linkedin, u"Nur für LinkedIn"_s);
        store->setFirstComment(u"#brot"_s);
        store->select(cafe);
        const auto bakeryDraft = [&] {
            for (const HistoryEntry &e : history->entries()) {
                if (e.state == HistoryEntry::State::draft && e.customerId == bakery)
                    return std::optional(e);
            }
            return std::optional<HistoryEntry>();
        }();
        QVERIFY(bakeryDraft);
        store->reuse(*bakeryDraft);
        QVERIFY(store->ownTexts());
        QCOMPARE(store->textFor(Channel::linkedin), u"Nur für LinkedIn"_s);
        QCOMPARE(store->firstComment(), u"#brot"_s);
        QVERIFY(history->remove(bakeryDraft->id));
        store->setOwnTexts(false);
        store->clearNetworkTexts();
        store->setFirstComment({});

        // Sent as it is: no draft when leaving it.
        store->setCaption(u"Wird gesendet"_s);
        service->enqueue(Fake::Reply::json(200, answer("{'status': 'success'}")));
        runToEnd();
        store->select(cafe);
        QCOMPARE(drafts(), QStringList{u"Café Nord: Weiter geschrieben"_s});

        // Deleting the customer and quitting keep it too.
        store->setCaption(u"Vor dem Löschen"_s);
        store->deleteCurrent();
        QVERIFY(drafts().contains(u"Café Nord: Vor dem Löschen"_s));
        store->setCaption(u"Beim Beenden"_s);
        store->keepDraft();
        QVERIFY(drafts().join(u"|"_s).contains(u"Beim Beenden"_s));
    }

    // A planned post: its state looked up at the service by its id, then taken back; a refusal is
    // reported and kept in the entry, which stays planned.
    void plannedPostsAreLookedUpAndTakenBack()
    {
        const auto planned = [&](const QString &serviceId) {
            HistoryEntry e;
            e.created = QDateTime::currentDateTimeUtc();
            e.customerId = store->currentProfile()->id;
            e.customerName = store->currentProfile()->name;
            e.caption = u"Herbstmarkt"_s;
            e.channels = {Channel::instagram, Channel::x, Channel::whatsapp};
            e.schedule = QDateTime::currentDateTimeUtc().addDays(2);
            e.state = HistoryEntry::State::done;
            e.servicePostId = serviceId;
            e.outcomes = {{u"instagram"_s, true, {}, {}, {}}, {u"x"_s, true, {}, {}, {}},
                          {u"whatsapp"_s, true, {}, {}, {}}};
            return e;
        };
        const HistoryEntry first = planned(u"svc-42"_s);
        const HistoryEntry second = planned(u"svc-43"_s);
        QVERIFY(history->record(first));
        QVERIFY(history->record(second));
        QSignalSpy written(store.get(), &PublishStore::historyChanged);

        service->enqueue(Fake::Reply::json(200, answer("{'id': 'svc-42', 'status': 'success', 'postIds': ["
                                                       " {'platform': 'instagram', 'status': 'success', 'id': 'ig-9',"
                                                       " 'postUrl': 'https://ig/9'}],"
                                                       " 'errors': [{'platform': 'twitter', 'message': 'Rate limit.'}]}")));
        store->refreshPlanned(first.id);
        QTRY_COMPARE(written.size(), 1);
        QCOMPARE(service->requests.last().method, QByteArray("GET"));
        QCOMPARE(service->requests.last().path, u"/api/post/svc-42"_s);
        HistoryEntry looked = *history->entry(first.id);
        QCOMPARE(looked.outcomes.size(), 3);
        QCOMPARE(looked.outcomes.at(0).link, u"https://ig/9"_s);
        QCOMPARE(looked.outcomes.at(0).postId, u"ig-9"_s);
        QCOMPARE(looked.outcomes.at(1).error, u"Rate limit."_s);
        QCOMPARE(looked.outcomes.at(2).channel, u"whatsapp"_s); // the hand-off's line stays
        QCOMPARE(store->status(), u"Status abgerufen."_s);

        service->enqueue(Fake::Reply::json(400, answer("{'status': 'error', 'message': 'Post not found.'}")));
        store->deletePlanned(second.id);
        QTRY_COMPARE(written.size(), 2);
        QCOMPARE(store->status(), u"Post not found."_s);
        const HistoryEntry refused = *history->entry(second.id);
        QCOMPARE(refused.state, HistoryEntry::State::done); // still planned
        QCOMPARE(refused.serviceAnswer, u"Löschen fehlgeschlagen: Post not found."_s);
        QVERIFY(refused.serviceAnswered && refused.serviceAnswered->secsTo(QDateTime::currentDateTimeUtc()) < 60);

        service->enqueue(Fake::Reply::json(200, answer("{'status': 'success', 'id': 'svc-43'}")));
        store->deletePlanned(second.id);
        QTRY_COMPARE(written.size(), 3);
        QCOMPARE(service->requests.last().method, QByteArray("DELETE"));
        QCOMPARE(service->requests.last().path, u"/api/post"_s);
        QCOMPARE(service->requests.last().json()[u"id"_s].toString(), u"svc-43"_s);
        const HistoryEntry gone = *history->entry(second.id);
        QCOMPARE(gone.state, HistoryEntry::State::deleted);
        QCOMPARE(gone.stateText(), u"Geplanter Beitrag gelöscht."_s);
        QCOMPARE(gone.serviceAnswer, u"Vom Posting-Dienst gelöscht."_s);
        QCOMPARE(store->status(), u"Geplanter Beitrag gelöscht."_s);
        // A deleted post is no planned post any more.
        store->deletePlanned(second.id);
        QTest::qWait(50);
        QCOMPARE(written.size(), 3);
    }

    // A request that went out and got no answer may have posted: its entry stays interrupted, the
    // results say it is unclear, and the way forward sends the same request under the same key; the
    // answer completes that entry, and no second entry is made.
    void unansweredPostIsSentAgainUnderTheSameKey_data()
    {
        QTest::addColumn<Fake::Reply>("lost");
        QTest::newRow("connection closed after the request") << Fake::Reply::closeConnection();
        QTest::newRow("an answer that is no HTTP") << Fake::Reply::garbage();
        QTest::newRow("an answer cut off") << Fake::Reply::cutOff(200, answer("{'status': 'success', 'id': 'svc-0'}"));
    }

    void unansweredPostIsSentAgainUnderTheSameKey()
    {
        QFETCH(Fake::Reply, lost);
        service->enqueue(lost);
        runToEnd();
        QCOMPARE(service->requests.size(), 1);
        const QString key = service->requests.first().json()[u"idempotencyKey"_s].toString();
        QList<HistoryEntry> all = history->entries();
        QCOMPARE(all.size(), 1);
        const HistoryEntry cut = all.first();
        QCOMPARE(cut.state, HistoryEntry::State::interrupted);
        QCOMPARE(cut.stateText(), u"Unterbrochen – ob der Beitrag ankam, ist unklar."_s);
        QCOMPARE(cut.requestChannels, (QList<Channel>{Channel::instagram, Channel::x})); // not the hand-off
        QVERIFY(store->lastRunUnclear());
        QCOMPARE(store->lastResults().size(), 3);
        for (int i = 0; i < 2; ++i) {
            QVERIFY(store->lastResults().at(i).unclear);
            QCOMPARE(store->lastResults().at(i).detail, u"Unterbrochen – ob der Beitrag ankam, ist unklar."_s);
        }
        QVERIFY(store->lastResults().at(2).ok); // WhatsApp was handed off
        QCOMPARE(store->status(), u"Keine Antwort vom Posting-Dienst – ob der Beitrag ankam, ist unklar."_s);
        QCOMPARE(store->failedServiceChannels(), (QList<Channel>{Channel::instagram, Channel::x}));

        // Whatever the composer shows by now, the same request goes out again.
        store->setCaption(u"Schon etwas anderes"_s);
        service->enqueue(Fake::Reply::json(200, answer("{'status': 'success', 'id': 'svc-3', 'postIds': ["
                                                       " {'platform': 'instagram', 'status': 'success', 'postUrl': 'https://ig/3'},"
                                                       " {'platform': 'twitter', 'status': 'success', 'postUrl': 'https://x/3'}]}")));
        store->retryFailed();
        QTRY_VERIFY_WITH_TIMEOUT(!store->busy() && service->requests.size() == 2, 20000);
        const QJsonObject again = service->requests.last().json();
        QCOMPARE(again[u"idempotencyKey"_s].toString(), key);
        QCOMPARE(again[u"post"_s].toString(), service->requests.first().json()[u"post"_s].toString());
        QCOMPARE(again[u"platforms"_s].toArray(), (QJsonArray{u"instagram"_s, u"twitter"_s}));
        all = history->entries();
        QCOMPARE(all.size(), 1);
        QCOMPARE(all.first().id, cut.id);
        QCOMPARE(all.first().state, HistoryEntry::State::done);
        QCOMPARE(all.first().servicePostId, u"svc-3"_s);
        QCOMPARE(all.first().outcomes.size(), 3);
        QCOMPARE(all.first().outcomes.at(1).link, u"https://x/3"_s);
        QVERIFY(!store->lastRunUnclear());
        QVERIFY(std::all_of(store->lastResults().cbegin(), store->lastResults().cend(),
                            [](const PostResult &r) { return r.ok; }));
    }

    // The settings switched the window to another history between a run and its retry: the retry
    // completes the run's entry where it was recorded, and writes nothing into the other one.
    void aRetryWritesWhereItsRunIsRecorded()
    {
        service->enqueue(Fake::Reply::closeConnection());
        runToEnd();
        const QList<HistoryEntry> cut = history->entries();
        QCOMPARE(cut.size(), 1);
        QCOMPARE(cut.first().state, HistoryEntry::State::interrupted);
        HistoryStore other(folder.filePath(u"anderer-verlauf.sqlite3"_s));
        store->useHistory(&other);

        service->enqueue(Fake::Reply::json(200, answer("{'status': 'success', 'id': 'svc-3', 'postIds': ["
                                                       " {'platform': 'instagram', 'status': 'success', 'postUrl': 'https://ig/3'},"
                                                       " {'platform': 'twitter', 'status': 'success', 'postUrl': 'https://x/3'}]}")));
        store->retryFailed();
        QTRY_VERIFY_WITH_TIMEOUT(!store->busy() && service->requests.size() == 2, 20000);
        QCOMPARE(history->entry(cut.first().id)->state, HistoryEntry::State::done);
        QCOMPARE(history->entry(cut.first().id)->servicePostId, u"svc-3"_s);
        QVERIFY(other.entries().isEmpty());
        QVERIFY(!store->status().contains(RunHistory::failureSentence()));
        store->useHistory(history.get());
    }

    // What is sent about a recorded post goes to the customer profile it was sent for, or nowhere:
    // a customer deleted since, or whose key changed, refuses the re-send, the status lookup and the
    // deletion with a sentence naming the customer, and nothing reaches the service.
    void aRecordedPostNeverReachesAnotherAccount_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("sentence");
        const QString gone = u"Der Kunde „Bäckerei Korn“ ist nicht mehr da; ohne sein Profil geht nichts an den "
                             "Posting-Dienst."_s;
        const QString changed = u"Der Profil-Schlüssel des Kunden „Bäckerei Korn“ ist nicht mehr der, mit dem der "
                                "Beitrag gesendet wurde; ohne ihn geht nichts an den Posting-Dienst."_s;
        for (const QString &action : {u"resend"_s, u"status"_s, u"delete"_s}) {
            QTest::addRow("%s, customer deleted", qPrintable(action)) << action << u"deleted"_s << gone;
            QTest::addRow("%s, key changed", qPrintable(action)) << action << u"key"_s << changed;
            QTest::addRow("%s, key emptied", qPrintable(action)) << action << u"empty"_s << changed;
        }
    }

    void aRecordedPostNeverReachesAnotherAccount()
    {
        QFETCH(QString, action);
        QFETCH(QString, change);
        QFETCH(QString, sentence);
        store->addProfile(u"Bäckerei Korn"_s, u"PROFILE-KORN"_s);
        HistoryEntry sent;
        sent.created = QDateTime::currentDateTimeUtc();
        sent.customerId = store->currentProfile()->id;
        sent.customerName = store->currentProfile()->name;
        sent.caption = u"Frische Brötchen"_s;
        sent.channels = {Channel::instagram};
        sent.requestChannels = sent.channels;
        sent.idempotencyKey = u"korn-key"_s;
        sent.profileProof = sent.profileProofFor(u"PROFILE-KORN"_s);
        QVERIFY(!sent.profileProof.contains(u"PROFILE-KORN"_s));
        if (action == u"resend"_s) {
            sent.state = HistoryEntry::State::interrupted;
        } else {
            sent.state = HistoryEntry::State::done;
            sent.schedule = QDateTime::currentDateTimeUtc().addDays(1);
            sent.servicePostId = u"svc-korn"_s;
        }
        QVERIFY(history->record(sent));
        if (change == u"deleted"_s)
            store->deleteCurrent();
        else
            store->updateProfile(u"Bäckerei Korn"_s, change == u"key"_s ? u"PROFILE-OTHER"_s : QString());
        QSignalSpy written(store.get(), &PublishStore::historyChanged);
        const auto act = [&] {
            if (action == u"resend"_s)
                store->resendInterrupted(sent.id);
            else if (action == u"status"_s)
                store->refreshPlanned(sent.id);
            else
                store->deletePlanned(sent.id);
        };

        act();
        QTRY_VERIFY(!store->busy());
        QTest::qWait(50);
        // Only the connection check a change of customers starts may have asked the service.
        const auto aboutThePost = [&] {
            return std::count_if(service->requests.cbegin(), service->requests.cend(),
                                 [](const Fake::Request &r) { return r.path.startsWith(u"/api/post"_s); });
        };
        QCOMPARE(aboutThePost(), 0);
        QCOMPARE(store->status(), sentence);
        QCOMPARE(store->statusKind(), PublishStore::StatusKind::error);
        QCOMPARE(history->entry(sent.id)->state, sent.state); // unchanged
        if (action == u"resend"_s)
            QCOMPARE(store->lastResults().first().detail, sentence);

        // With the customer's key as it was, it goes out, with that key.
        if (change == u"deleted"_s)
            return;
        store->updateProfile(u"Bäckerei Korn"_s, u"PROFILE-KORN"_s);
        service->enqueue(Fake::Reply::json(200, answer("{'status': 'success', 'id': 'svc-korn'}")));
        act();
        QTRY_VERIFY_WITH_TIMEOUT(aboutThePost() == 1, 10000);
        const auto sentAbout = std::find_if(service->requests.cbegin(), service->requests.cend(),
                                            [](const Fake::Request &r) { return r.path.startsWith(u"/api/post"_s); });
        QCOMPARE(sentAbout->header("Profile-Key"), QByteArray("PROFILE-KORN"));
    }

    // A re-send goes out as the request went: not to the channels refused before it (an export too
    // big for one network) nor the hand-offs. The service refusing it is an answer: the entry is
    // complete, with the service's words, and the channel refused before keeps its line.
    void aResendIsTheRequestThatWasSent()
    {
        HistoryEntry cut;
        cut.created = QDateTime::currentDateTimeUtc();
        cut.caption = u"Nur Instagram bekam die Anfrage"_s;
        cut.channels = {Channel::instagram, Channel::x, Channel::whatsapp};
        cut.requestChannels = {Channel::instagram};
        cut.idempotencyKey = u"request-key"_s;
        cut.profileProof = cut.profileProofFor(QString()); // the account's own profile
        cut.state = HistoryEntry::State::interrupted;
        cut.outcomes = {{u"x"_s, false, {}, {}, u"Die Datei ist für X zu groß."_s}};
        QVERIFY(history->record(cut));
        store->setCurrentID(std::nullopt);
        service->enqueue(Fake::Reply::json(400, answer("{'status': 'error', 'message': 'Duplicate post.'}")));
        store->resendInterrupted(cut.id);
        QTRY_VERIFY_WITH_TIMEOUT(!store->busy() && service->requests.size() == 1, 10000);
        const QJsonObject body = service->requests.first().json();
        QCOMPARE(body[u"platforms"_s].toArray(), QJsonArray{u"instagram"_s});
        QCOMPARE(body[u"idempotencyKey"_s].toString(), u"request-key"_s);
        QVERIFY(!service->requests.first().has("Profile-Key"));
        const HistoryEntry refused = *history->entry(cut.id);
        QCOMPARE(refused.state, HistoryEntry::State::done);
        QCOMPARE(refused.outcomes.size(), 2);
        QCOMPARE(refused.outcomes.at(0).error, u"Die Datei ist für X zu groß."_s);
        QCOMPARE(refused.outcomes.at(1).channel, u"instagram"_s);
        QVERIFY(!refused.outcomes.at(1).ok);
        QCOMPARE(refused.outcomes.at(1).error, u"Duplicate post."_s);
    }

    // Each retry of the failed channels is an entry of its own, under its own key, and it is the run's
    // post: its customer, text and settings, whatever the composer shows by then.
    void aRetryIsAnEntryOfItsOwn()
    {
        service->enqueue(Fake::Reply::json(200, answer("{'status': 'error', 'postIds': [" " {'platform': 'instagram', 'status': 'success', 'postUrl': 'https://ig/1'}]," " 'errors': [{'platform': 'twitter', 'message': 'Rate limit.'}]}")));
        runToEnd();
        // Another customer and another text by the time of the retry.
        store->addProfile(u"Ein anderer Kunde"_s, QString());
        store->setCaption(u"Ganz etwas anderes"_s);
        store->setMusic(MusicMode::none);
        service->enqueue(Fake::Reply::json(200, answer("{'status': 'success', 'postIds': [" " {'platform': 'twitter', 'status': 'success', 'postUrl': 'https://x/5'}]}")));
        store->retryFailed();
        QTRY_VERIFY_WITH_TIMEOUT(!store->busy() && service->requests.size() == 2, 20000);
        QTRY_VERIFY(!store->busy());
        const QList<HistoryEntry> all = history->entries();
        QCOMPARE(all.at(0).caption, all.at(1).caption);
        QCOMPARE(all.at(0).customerId, all.at(1).customerId);
        QCOMPARE(all.at(0).customerName, all.at(1).customerName);
        QCOMPARE(all.at(0).location, u"@seestadt"_s);
        QCOMPARE(all.at(0).music, all.at(1).music);
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.at(0).kind, HistoryEntry::Kind::retry);
        QCOMPARE(all.at(0).channels, QList<Channel>{Channel::x});
        QCOMPARE(all.at(0).outcomes.first().link, u"https://x/5"_s);
        QCOMPARE(all.at(1).kind, HistoryEntry::Kind::run);
        QVERIFY(all.at(0).idempotencyKey != all.at(1).idempotencyKey);
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QCoreApplication app(argc, argv);
    TestRunHistory test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_runhistory.moc"
