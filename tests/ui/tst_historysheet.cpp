// The history sheet driven as a user drives it: the customer filter, the search, an entry's details
// and its actions, and what a screen reader hears of the rows.
#include "FakePostingService.h"
#include "Fixtures.h"
#include "TestEnvironment.h"
#include "composer/SectionFixture.h"

#include "history/HistoryStore.h"
#include "ui/controls/ControlsAccessibility.h"
#include "ui/controls/Seg.h"
#include "ui/controls/WrappingLabel.h"
#include "ui/history/HistoryRow.h"
#include "ui/history/HistorySheet.h"
#include "ui/publish/LinkButton.h"
#include "ui/theme/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

QPushButton *buttonIn(QWidget *widget, const QString &text)
{
    if (!widget)
        return nullptr;
    for (QPushButton *b : widget->findChildren<QPushButton *>()) {
        if (b->text() == text && b->isVisibleTo(widget))
            return b;
    }
    return nullptr;
}

QStringList labelTexts(QWidget *page)
{
    QStringList texts;
    for (WrappingLabel *label : page->findChildren<WrappingLabel *>())
        texts.append(label->fullText());
    return texts;
}

// The window-modal confirmation open over `window`, once it shows; nothing when none comes.
QMessageBox *confirmation(QWidget &window)
{
    QMessageBox *box = nullptr;
    const bool shown =
        QTest::qWaitFor([&] { return (box = window.findChild<QMessageBox *>()) && box->isVisible(); }, 5000);
    return shown ? box : nullptr;
}

QStringList firstLines(const HistorySheet &sheet)
{
    QStringList lines;
    for (HistoryRow *row : sheet.rows())
        lines.append(HistoryRow::firstLine(row->entry().caption));
    return lines;
}

} // namespace

class TestHistorySheet : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    std::unique_ptr<test::SectionFixture> f;
    QNetworkAccessManager network;
    std::unique_ptr<test::FakePostingService> service;
    std::unique_ptr<HistoryStore> history;
    std::unique_ptr<PublishStore> store;
    QUuid cafe;
    QUuid interrupted;

    HistoryEntry entry(const QString &caption, const QUuid &customer, const QString &name, int minutesAgo)
    {
        HistoryEntry e;
        e.created = QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo);
        e.customerId = customer;
        e.customerName = name;
        e.caption = caption;
        e.channels = {Channel::instagram, Channel::x};
        e.postType = PostType::post;
        e.ratio = Ratio::square;
        e.location = u"@seestadt"_s;
        e.idempotencyKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
        return e;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<test::SectionFixture>(u"KEY"_s);
        const QString path = folder.filePath(u"verlauf-%1.sqlite3"_s.arg(QUuid::createUuid().toString(QUuid::Id128)));
        {
            HistoryStore writer(path);
            const Profile *current = f->store->currentProfile();
            cafe = current->id;
            HistoryEntry posted = entry(u"Herbstmarkt am Samstag\nMit Kürbissuppe"_s, cafe, current->name, 60);
            QVERIFY(writer.record(posted));
            QVERIFY(writer.complete(posted.id, HistoryEntry::State::done, u"svc-1"_s,
                                    {{u"instagram"_s, true, u"https://ig/1"_s, u"ig-1"_s, {}},
                                     {u"x"_s, false, {}, {}, u"Status is a duplicate."_s}}));
            HistoryEntry cut = entry(u"Sommerfest heute"_s, cafe, current->name, 30);
            cut.mediaSource = u"/nirgends/fest.mov"_s;
            interrupted = cut.id;
            QVERIFY(writer.record(cut)); // left "sending": the next start finds it interrupted
            QVERIFY(writer.record(entry(u"Brezeln frisch"_s, QUuid::createUuid(), u"Bäckerei Süd"_s, 10)));
        }
        history = std::make_unique<HistoryStore>(path);
        service = std::make_unique<test::FakePostingService>();
        PublishStore::Services services{&f->desktop};
        services.network = &network;
        services.addresses.apiRoot = service->apiRoot();
        services.history = history.get();
        store = std::make_unique<PublishStore>(services);
    }

    void cleanup()
    {
        store.reset();
        history.reset();
        service.reset();
        f.reset();
    }

    void filterAndSearch()
    {
        HistorySheet sheet(*store);
        QCOMPARE(sheet.title(), u"Verlauf"_s);
        QCOMPARE(firstLines(sheet), (QStringList{u"Sommerfest heute"_s, u"Herbstmarkt am Samstag"_s}));
        QTest::mouseClick(sheet.scope()->optionButton(1), Qt::LeftButton);
        QCOMPARE(firstLines(sheet),
                 (QStringList{u"Brezeln frisch"_s, u"Sommerfest heute"_s, u"Herbstmarkt am Samstag"_s}));
        QTest::keyClicks(sheet.searchField(), u"KÜRBIS"_s);
        QCOMPARE(firstLines(sheet), QStringList{u"Herbstmarkt am Samstag"_s});
        sheet.searchField()->clear();
        QTest::keyClicks(sheet.searchField(), u"gibt es nicht"_s);
        QVERIFY(sheet.rows().isEmpty());
        const auto saysNothingFound = [&] {
            for (WrappingLabel *label : sheet.findChildren<WrappingLabel *>()) {
                if (label->fullText() == u"Nichts gefunden."_s && label->isVisibleTo(&sheet))
                    return true;
            }
            return false;
        };
        QVERIFY(saysNothingFound());
        // Rows come back, in order, once the search matches again.
        sheet.searchField()->clear();
        QCOMPARE(firstLines(sheet),
                 (QStringList{u"Brezeln frisch"_s, u"Sommerfest heute"_s, u"Herbstmarkt am Samstag"_s}));
        QVERIFY(!saysNothingFound());
    }

    // At start the status line says how many runs were interrupted, and "Verlauf …" opens on them,
    // of every customer; once looked at, it opens as usual, the filter still there while any are.
    void interruptedRunsAreAnnouncedAndListed()
    {
        // Two runs were left sending: the café's and the bakery's.
        store->announceHistory();
        QCOMPARE(store->status(), u"2 Beiträge wurden unterbrochen – ob sie ankamen, ist unklar; „Verlauf …“ zeigt sie."_s);
        QCOMPARE(store->statusKind(), PublishStore::StatusKind::error);
        {
            HistorySheet sheet(*store);
            QCOMPARE(sheet.scope()->selectedIndex(), HistorySheet::interruptedScope);
            QCOMPARE(firstLines(sheet), (QStringList{u"Brezeln frisch"_s, u"Sommerfest heute"_s}));
        }
        HistorySheet again(*store);
        QCOMPARE(again.scope()->selectedIndex(), 0);
        // By keyboard: the arrows walk the options, Space takes one; a screen reader hears its name.
        again.show();
        again.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&again));
        again.scope()->optionButton(0)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), again.scope()->optionButton(HistorySheet::interruptedScope));
        QAccessibleInterface *option = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
        QVERIFY(option && option->text(QAccessible::Name).contains(u"Unterbrochen"_s));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(again.scope()->selectedIndex(), HistorySheet::interruptedScope);
        QCOMPARE(firstLines(again), (QStringList{u"Brezeln frisch"_s, u"Sommerfest heute"_s}));
        QTest::keyClicks(again.searchField(), u"sommer"_s);
        QCOMPARE(firstLines(again), QStringList{u"Sommerfest heute"_s}); // searched within the interrupted ones

        // One left, then none: nothing to announce, and no such filter.
        const QList<HistoryEntry> left = history->entries({std::nullopt, {}, {}, 10, HistoryEntry::State::interrupted});
        QCOMPARE(left.size(), 2);
        QVERIFY(left.first().id != interrupted);
        QVERIFY(history->remove(left.first().id));
        store->announceHistory();
        QCOMPARE(store->status(), u"Ein Beitrag wurde unterbrochen – ob er ankam, ist unklar; „Verlauf …“ zeigt ihn."_s);
        QVERIFY(history->remove(interrupted));
        store->report(u"Bereit."_s, PublishStore::StatusKind::info);
        store->announceHistory();
        QCOMPARE(store->status(), u"Bereit."_s);
        HistorySheet none(*store);
        QCOMPARE(none.scope()->optionButton(HistorySheet::interruptedScope), nullptr);
    }

    void rowsAreButtonsWithNames()
    {
        HistorySheet sheet(*store);
        const QList<HistoryRow *> rows = sheet.rows();
        QCOMPARE(rows.size(), 2);
        QAccessibleInterface *a11y = QAccessible::queryAccessibleInterface(rows.at(1));
        QVERIFY(a11y);
        QCOMPARE(a11y->role(), QAccessible::Button);
        const QString name = a11y->text(QAccessible::Name);
        QVERIFY2(name.contains(u"Herbstmarkt am Samstag"_s) && name.contains(u"Instagram ✓ · X ✗"_s), qPrintable(name));
        QVERIFY(rows.at(0)->accessibleName().contains(u"Unterbrochen – ob der Beitrag ankam, ist unklar."_s));
        QCOMPARE(sheet.scope()->accessibleName(), u"Welche Beiträge"_s);
        QCOMPARE(sheet.searchField()->accessibleName(), u"Text durchsuchen"_s);
        // Nothing a screen reader can press is without a name, the search's clear button included.
        sheet.searchField()->setText(u"Herbst"_s);
        for (QWidget *w : sheet.findChildren<QWidget *>()) {
            QAccessibleInterface *control = QAccessible::queryAccessibleInterface(w);
            if (control && control->role() == QAccessible::Button && w->isVisibleTo(&sheet))
                QVERIFY2(!control->text(QAccessible::Name).isEmpty(), w->metaObject()->className());
        }
    }

    void detailsShowEveryOutcomeAndTheActions()
    {
        HistorySheet sheet(*store);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        HistoryRow *posted = sheet.rows().at(1);
        posted->setFocus();
        QTest::keyClick(posted, Qt::Key_Return);
        QTRY_VERIFY(sheet.opened().has_value());
        QWidget *page = sheet.detailsPage();
        const QList<LinkButton *> links = page->findChildren<LinkButton *>();
        QCOMPARE(links.size(), 1);
        QTest::mouseClick(links.first(), Qt::LeftButton);
        QCOMPARE(f->desktop.opened, QList<QUrl>{QUrl(u"https://ig/1"_s)});
        QStringList texts;
        for (WrappingLabel *label : page->findChildren<WrappingLabel *>())
            texts.append(label->fullText());
        QVERIFY(texts.contains(u"Status is a duplicate."_s));
        QVERIFY(!buttonIn(page, u"Erneut senden"_s)); // only for interrupted runs
        QVERIFY(buttonIn(page, u"Wiederverwenden"_s));
        QTest::mouseClick(buttonIn(page, u"Zurück"_s), Qt::LeftButton);
        QVERIFY(!sheet.opened());

        QVERIFY(!buttonIn(page, u"Status abrufen"_s)); // not planned
        HistoryEntry planned = sheet.rows().at(1)->entry();
        planned.schedule = QDateTime::currentDateTimeUtc().addDays(2);
        sheet.open(planned);
        QVERIFY(buttonIn(sheet.detailsPage(), u"Status abrufen"_s));
        QVERIFY(buttonIn(sheet.detailsPage(), u"Geplanten Beitrag löschen"_s));
        QTest::mouseClick(buttonIn(sheet.detailsPage(), u"Zurück"_s), Qt::LeftButton);

        sheet.open(sheet.rows().at(0)->entry());
        QVERIFY(buttonIn(sheet.detailsPage(), u"Erneut senden"_s));
        QStringList interruptedTexts;
        for (WrappingLabel *label : sheet.detailsPage()->findChildren<WrappingLabel *>())
            interruptedTexts.append(label->fullText());
        QVERIFY(interruptedTexts.contains(u"Unterbrochen – ob der Beitrag ankam, ist unklar."_s));

        // A run of several requests cut off on its way says which of them may have arrived.
        HistoryEntry cut = sheet.rows().at(0)->entry();
        cut.requests = {HistoryRequest{{Channel::instagram, Channel::facebook}, u"k1"_s, HistoryRequest::State::answered},
                        HistoryRequest{{Channel::linkedin}, u"k2"_s, HistoryRequest::State::sent},
                        HistoryRequest{{Channel::x}, u"k3"_s, HistoryRequest::State::waiting}};
        sheet.open(cut);
        const QStringList requests = labelTexts(sheet.detailsPage());
        QVERIFY(requests.contains(u"Instagram, Facebook: beantwortet"_s));
        QVERIFY(requests.contains(u"LinkedIn: gesendet, ohne Antwort – vielleicht angekommen"_s));
        QVERIFY(requests.contains(u"X: noch nicht gesendet"_s));
    }

    // The words beyond the caption show with the entry: each adapted network's own text, the first
    // comment and the pictures' descriptions by the pictures' names; an entry without them shows none.
    void detailsShowTheWordsBeyondTheCaption()
    {
        HistorySheet sheet(*store);
        HistoryEntry e = sheet.rows().at(1)->entry();
        sheet.open(e);
        for (const QString &text : labelTexts(sheet.detailsPage())) {
            QVERIFY2(!text.startsWith(u"Eigener Text"_s) && !text.startsWith(u"Erster Kommentar"_s) &&
                         !text.startsWith(u"Bildbeschreibung"_s),
                     qPrintable(text));
        }

        Composition words;
        words.ownTexts = true;
        words.texts.insert(Channel::x, u"Herbstmarkt am Samstag, kurz gesagt"_s);
        words.firstComment = u"Alle Stände: seestadt.de/markt"_s;
        e.words = words.wordsToJson();
        QList<HistoryMedium> media;
        for (const auto &[name, description] : {std::pair{u"stand.jpg"_s, u"Ein Stand mit Kürbissen"_s},
                                                std::pair{u"suppe.jpg"_s, QString()}}) {
            HistoryMedium m;
            m.medium.url = QUrl::fromLocalFile(u"/home/anna/Bilder/"_s + name);
            m.medium.altText = description;
            media.append(m);
        }
        e.setMedia(media);
        sheet.open(e);
        const QStringList texts = labelTexts(sheet.detailsPage());
        const qsizetype own = texts.indexOf(u"Eigener Text für X"_s);
        QVERIFY(own >= 0);
        QCOMPARE(texts.value(own + 1), u"Herbstmarkt am Samstag, kurz gesagt"_s);
        QVERIFY(!texts.contains(u"Eigener Text für Instagram"_s)); // Instagram got the caption
        QVERIFY(texts.contains(u"Erster Kommentar: Alle Stände: seestadt.de/markt"_s));
        QVERIFY(texts.contains(u"2 Medien: stand.jpg, suppe.jpg"_s));
        QVERIFY(texts.contains(u"Bildbeschreibung zu stand.jpg: „Ein Stand mit Kürbissen“"_s));
        QCOMPARE(texts.filter(u"Bildbeschreibung"_s).size(), 1);
    }

    // Text, channels, type, format and location go back into the composer, no planned time; a medium
    // whose file is gone is named in the status line, one that is there is loaded.
    void reuse_data()
    {
        QTest::addColumn<bool>("fileThere");
        QTest::newRow("source gone") << false;
        QTest::newRow("source there") << true;
    }

    void reuse()
    {
        QFETCH(bool, fileThere);
        HistorySheet sheet(*store);
        HistoryEntry e = sheet.rows().at(0)->entry();
        if (fileThere) {
            QImage picture(64, 48, QImage::Format_RGB32);
            picture.fill(Qt::darkCyan);
            e.mediaSource = test::imageFixture(u"history-reuse.png"_s, picture);
        }
        store->setWhen(When::later);
        store->setCaption(u"Etwas anderes"_s);
        store->setChannels({Channel::linkedin});
        QSignalSpy closed(&sheet, &SheetFrame::dismissed);
        sheet.open(e);
        QTest::mouseClick(buttonIn(sheet.detailsPage(), u"Wiederverwenden"_s), Qt::LeftButton);
        QCOMPARE(closed.size(), 1);
        QCOMPARE(store->caption(), u"Sommerfest heute"_s);
        QCOMPARE(store->channels(), (ChannelSet{Channel::instagram, Channel::x}));
        QCOMPARE(store->ratio(), Ratio::square);
        QCOMPARE(store->location(), u"@seestadt"_s);
        QCOMPARE(store->when(), When::now);
        if (fileThere) {
            QTRY_VERIFY(store->media().has_value());
            QCOMPARE(store->media()->url, QUrl::fromLocalFile(e.mediaSource));
        } else {
            QVERIFY(!store->media());
            QCOMPARE(store->status(), u"Beitrag übernommen; die Datei „fest.mov“ fehlt."_s);
        }
    }

    void removeAfterConfirming()
    {
        QWidget window;
        window.resize(600, 800);
        auto *sheet = new HistorySheet(*store, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        sheet->open(sheet->rows().at(1)->entry());
        const QUuid id = sheet->opened()->id;
        QTest::mouseClick(buttonIn(sheet->detailsPage(), u"Aus dem Verlauf entfernen"_s), Qt::LeftButton);
        QMessageBox *box = nullptr;
        QTRY_VERIFY((box = window.findChild<QMessageBox *>()) && box->isVisible());
        QCOMPARE(box->defaultButton()->text(), u"Abbrechen"_s);
        QPushButton *remove = buttonIn(box, u"Entfernen"_s);
        QVERIFY(remove);
        QTest::mouseClick(remove, Qt::LeftButton);
        QTRY_VERIFY(!sheet->opened());
        QVERIFY(!history->entry(id));
        QCOMPARE(firstLines(*sheet), QStringList{u"Sommerfest heute"_s});
    }

    // A planned post's status is looked up and the post taken back from its details, through the
    // confirmation, at the stand-in service; the open details follow each answer.
    void plannedPostFromItsDetails()
    {
        HistoryEntry planned = entry(u"Adventsmarkt am Freitag"_s, cafe, store->currentProfile()->name, 5);
        planned.schedule = QDateTime::currentDateTimeUtc().addDays(2);
        planned.state = HistoryEntry::State::done;
        planned.servicePostId = u"svc-77"_s;
        planned.outcomes = {{u"instagram"_s, true, {}, {}, {}}, {u"x"_s, true, {}, {}, {}}};
        QVERIFY(history->record(planned));

        QWidget window;
        window.resize(600, 800);
        auto *sheet = new HistorySheet(*store, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(firstLines(*sheet).first(), u"Adventsmarkt am Freitag"_s);
        QTest::mouseClick(sheet->rows().first(), Qt::LeftButton);
        QTRY_VERIFY(sheet->opened().has_value());

        service->enqueue(test::FakePostingService::Reply::json(
            200, QByteArray("{\"id\": \"svc-77\", \"status\": \"scheduled\", \"postIds\": [{\"platform\": "
                            "\"instagram\", \"status\": \"success\", \"postUrl\": \"https://ig/77\"}]}")));
        QTest::mouseClick(buttonIn(sheet->detailsPage(), u"Status abrufen"_s), Qt::LeftButton);
        QTRY_COMPARE(sheet->detailsPage()->findChildren<LinkButton *>().size(), 1);
        QCOMPARE(service->requests.last().path, u"/api/post/svc-77"_s);
        QVERIFY(sheet->opened()->id == planned.id);

        // Cancelling sends nothing.
        QTest::mouseClick(buttonIn(sheet->detailsPage(), u"Geplanten Beitrag löschen"_s), Qt::LeftButton);
        QMessageBox *box = confirmation(window);
        QVERIFY(box);
        QCOMPARE(box->defaultButton()->text(), u"Abbrechen"_s);
        QTest::mouseClick(box->defaultButton(), Qt::LeftButton);
        QTRY_VERIFY(!window.findChild<QMessageBox *>());
        QCOMPARE(service->requests.size(), 1);

        // A refusal is kept in the entry, which stays planned.
        service->enqueue(test::FakePostingService::Reply::json(
            404, QByteArray("{\"status\": \"error\", \"message\": \"Post not found.\"}")));
        QTest::mouseClick(buttonIn(sheet->detailsPage(), u"Geplanten Beitrag löschen"_s), Qt::LeftButton);
        QTest::mouseClick(buttonIn(confirmation(window), u"Löschen"_s), Qt::LeftButton);
        QTRY_VERIFY(labelTexts(sheet->detailsPage()).join(u'|').contains(u"Löschen fehlgeschlagen: Post not found."_s));
        QVERIFY(buttonIn(sheet->detailsPage(), u"Geplanten Beitrag löschen"_s));

        service->enqueue(test::FakePostingService::Reply::json(
            200, QByteArray("{\"status\": \"success\", \"id\": \"svc-77\"}")));
        QTest::mouseClick(buttonIn(sheet->detailsPage(), u"Geplanten Beitrag löschen"_s), Qt::LeftButton);
        QTest::mouseClick(buttonIn(confirmation(window), u"Löschen"_s), Qt::LeftButton);
        QTRY_VERIFY(labelTexts(sheet->detailsPage()).contains(u"Geplanter Beitrag gelöscht."_s));
        QCOMPARE(service->requests.last().method, QByteArray("DELETE"));
        QCOMPARE(service->requests.last().json()[u"id"_s].toString(), u"svc-77"_s);
        QVERIFY(!buttonIn(sheet->detailsPage(), u"Geplanten Beitrag löschen"_s));
        QVERIFY(!buttonIn(sheet->detailsPage(), u"Status abrufen"_s));
        QCOMPARE(history->entry(planned.id)->state, HistoryEntry::State::deleted);
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    Theme::apply(app);
    controls::installAccessibility();
    TestHistorySheet test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_historysheet.moc"
