/*
 * Drives the sheets of the main window the way a user and the store do: a flag in the store or the
 * customer bar opens a sheet, and closing it by any route has to clear that flag again. Each test
 * gets a new window with its own store from init(), finds the open sheet through the window's
 * sheet host, and sends key and mouse events to it. Keys mostly go to whichever widget has the
 * focus, so the window must be active before a test begins. The results are read back from the
 * store, the host and the focus.
 */
#include "TestEnvironment.h"
#include "WindowFixture.h"

#include "ui/controls/ControlsAccessibility.h"
#include "ui/controls/WrappingLabel.h"
#include "ui/sheets/ProfileSheet.h"
#include "ui/sheets/SettingsSheet.h"
#include "ui/sheets/SheetHost.h"
#include "ui/theme/Theme.h"
#include "ui/window/CustomerBar.h"
#include "ui/window/MainView.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

// Finds a button at any depth by its exact visible text and returns the first match, or null if
// there is none. A changed label therefore breaks the tests that look for it.
QPushButton *button(QWidget *sheet, const QString &text)
{
    for (QPushButton *b : sheet->findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

} // namespace

class TestSheets : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::WindowFixture> f;

    // The pointer is only borrowed. A closed sheet is deleted a little later, so a test that goes
    // on past the closing holds it in a QPointer.
    SheetFrame *current() const { return f->window->sheets()->current(); }

    // Any name other than "settings" opens the sheet for a new customer. flagOf() makes the same
    // choice, so the two have to change together.
    void open(const QString &flag)
    {
        if (flag == u"settings"_s)
            f->store->setShowSettings(true);
        else
            f->store->setShowNewProfile(true);
    }

    bool flagOf(const QString &flag) const
    {
        return flag == u"settings"_s ? f->store->showSettings() : f->store->showNewProfile();
    }

private Q_SLOTS:
    void init()
    {
        test::resetUserState();
        f = std::make_unique<test::WindowFixture>();
        f->window->show();
        // Until the window is active QApplication::focusWidget() is null, and the key presses in
        // these tests would have no receiver.
        QVERIFY(QTest::qWaitForWindowActive(f->window.get()));
    }

    // The window and its store go before the next init() resets the user state, so they cannot
    // write into the state of the following test.
    void cleanup() { f.reset(); }

    // Progress reaches the store many times a second during a run. An open sheet changes in place: the
    // widget the user works in, its text selection and the keyboard focus stay, and Tab, Escape and
    // Return keep working inside the sheet.
    void sheetsStayCalmDuringARun_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::newRow("preview") << u"preview"_s;
        QTest::newRow("results") << u"results"_s;
    }

    void sheetsStayCalmDuringARun()
    {
        QFETCH(QString, sheet);
        f->store->setChannels({Channel::linkedin, Channel::threads});
        f->store->setPostType(PostType::post);
        f->store->setCaption(u"Sommerfest am See, heute ab 17 Uhr"_s);
        // One refused and one successful channel, so that the results sheet has an error text
        // worth selecting.
        f->store->setLastResults({PostResult{QUuid::createUuid(), u"LinkedIn"_s, false,
                                             u"Der Dienst hat den Beitrag abgelehnt: Text zu lang."_s},
                                  PostResult{QUuid::createUuid(), u"Threads"_s, true, u"Gepostet"_s}});
        if (sheet == u"preview"_s)
            f->store->setShowPreview(true);
        else
            f->store->setShowResults(true);
        SheetFrame *open = current();
        QVERIFY(open);
        WrappingLabel *text = nullptr;
        for (WrappingLabel *label : open->findChildren<WrappingLabel *>()) {
            // Takes the first label whose text can be selected by keyboard, since only such a
            // label can hold both the focus and a selection to be lost.
            if (!text && label->textInteractionFlags() & Qt::TextSelectableByKeyboard)
                text = label;
        }
        QVERIFY(text);
        // Becomes null if the sheet replaces its label. It is checked before the plain pointer is
        // used again, which would dangle in that case.
        QPointer<WrappingLabel> kept(text);
        text->setFocus(Qt::TabFocusReason);
        // Marks the first nine characters. Setting the label's text anew would drop the selection
        // even if the widget survived.
        text->setSelection(0, 9);
        const QString selected = text->selectedText();
        QVERIFY(!selected.isEmpty());

        f->store->setBusy(true);
        // 2001 steps take the progress from 0 to 1 by 0.0005 each, and a status is reported five
        // times, at i = 0, 500, 1000, 1500 and 2000.
        for (int i = 0; i <= 2000; ++i) {
            f->store->setPublishProgress(i / 2000.0);
            if (i % 500 == 0)
                f->store->report(u"Wird hochgeladen …"_s, PublishStore::StatusKind::info);
        }
        f->store->setPublishProgress(std::nullopt);
        f->store->setBusy(false);
        // Updates that were queued for the event loop get their turn before the sheet is examined.
        QCoreApplication::processEvents();

        QVERIFY2(kept, "the sheet built its text anew");
        QCOMPARE(QApplication::focusWidget(), text);
        QCOMPARE(text->selectedText(), selected);
        for (int i = 0; i < 6; ++i) {
            // The focus is asked for anew each time, as the previous Tab has moved it.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY2(open->isAncestorOf(QApplication::focusWidget()), "Tab left the sheet");
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(sheet == u"preview"_s ? !f->store->showPreview() : !f->store->showResults());
    }

    // Nine channels with two-line errors are taller than the smallest window: the rows scroll and
    // "Fertig" stays in sight.
    void tallResultsScroll()
    {
        f->window->resize(520, 640);
        QList<PostResult> results;
        for (int i = 0; i < 9; ++i)
            results.append(PostResult{QUuid::createUuid(), u"Kanal %1"_s.arg(i + 1), false,
                                      u"Der Dienst hat den Beitrag abgelehnt, weil das Video zu lang ist und "
                                      u"das Konto dafür nicht freigeschaltet wurde. Bitte das Video kürzen "
                                      u"oder das Konto in den Einstellungen des Netzwerks freischalten."_s});
        f->store->setLastResults(results);
        f->store->setShowResults(true);
        SheetFrame *open = current();
        QVERIFY(open);
        QPushButton *done = button(open, u"Fertig"_s);
        QVERIFY(done);
        QScrollArea *rows = open->findChild<QScrollArea *>();
        QVERIFY(rows);
        // The scroll range is known only after the layout has run, so the check waits for it in
        // the event loop.
        QTRY_VERIFY(rows->verticalScrollBar()->maximum() > 0);
        // The button's rectangle in window coordinates. isVisible() stays true for a widget pushed
        // beyond the window's edge, so its position has to be compared as well.
        const QRect inWindow(done->mapTo(f->window.get(), QPoint()), done->size());
        QVERIFY2(f->window->rect().contains(inWindow),
                 qPrintable(u"Fertig at %1,%2 in a window %3 high"_s.arg(inWindow.x()).arg(inWindow.y())
                                .arg(f->window->height())));
        QVERIFY(done->isVisible());
        // A layout short of space could keep the button inside the window by squashing it. Its
        // full minimum height rules that out.
        QVERIFY(done->height() >= done->minimumSizeHint().height());
    }

    void closingByAnyMeansClearsTheFlag_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("how");
        // Two sheets times six ways of closing give twelve rows, named like "settings, Escape".
        for (const QString &sheet : {u"settings"_s, u"new customer"_s}) {
            for (const QString &how : {u"Escape"_s, u"Abbrechen"_s, u"confirm"_s, u"Return"_s,
                                       u"window closed"_s, u"flag cleared"_s})
                QTest::newRow(qPrintable(sheet + u", "_s + how)) << sheet << how;
        }
    }

    void closingByAnyMeansClearsTheFlag()
    {
        QFETCH(QString, flag);
        QFETCH(QString, how);
        const QString statusBefore = f->store->status();
        open(flag);
        // Guarded, because the test waits below for this very sheet to be deleted.
        QPointer<SheetFrame> sheet = current();
        QVERIFY(sheet);
        QCOMPARE(sheet->title(), flag == u"settings"_s ? u"Lumen Publish verbinden"_s : u"Kunde anlegen"_s);
        QCOMPARE(sheet->width(), 440);
        // The sheet for a new customer refuses an empty name and would stay open on confirm and
        // Return. For the settings the cast gives null and nothing is filled in.
        if (auto *profile = qobject_cast<ProfileSheet *>(sheet.data()))
            profile->nameField()->setText(u"Neu"_s);

        if (how == u"Escape"_s)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else if (how == u"Return"_s)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // focus starts in the first field
        else if (how == u"Abbrechen"_s)
            QTest::mouseClick(button(sheet, u"Abbrechen"_s), Qt::LeftButton);
        else if (how == u"confirm"_s)
            QTest::mouseClick(sheet->defaultButton(), Qt::LeftButton);
        else if (how == u"window closed"_s)
            f->window->close();
        else
            flag == u"settings"_s ? f->store->setShowSettings(false) : f->store->setShowNewProfile(false);

        // Flag and host must agree at once, while the deletion of the widget may take a turn of
        // the event loop.
        QVERIFY(!flagOf(flag));
        QVERIFY(!f->window->sheets()->isShowingSheet());
        QTRY_VERIFY(!sheet); // deleted once closed
        // Only these two ways may store anything. The fixture starts with one customer, so
        // confirming leaves two, and the other four ways leave one and the old status.
        const bool confirmed = how == u"confirm"_s || how == u"Return"_s;
        if (flag == u"settings"_s)
            QCOMPARE(f->store->status(), confirmed ? u"Einstellungen gesichert."_s : statusBefore);
        else
            QCOMPARE(f->store->profiles().size(), confirmed ? 2 : 1);
    }

    void focusStaysInTheSheet()
    {
        CustomerBar *bar = f->window->mainView()->customerBar();
        // Puts the focus on a known widget underneath, to which it has to return when the sheet
        // closes.
        bar->picker()->setFocus();
        f->store->setShowNewProfile(true);
        auto *sheet = qobject_cast<ProfileSheet *>(current());
        QCOMPARE(QApplication::focusWidget(), sheet->nameField());
        // Name, key, Abbrechen, Anlegen, and round again; never into the window underneath.
        QList<QWidget *> visited;
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited.append(QApplication::focusWidget());
            QVERIFY(sheet->isAncestorOf(QApplication::focusWidget()));
        }
        // With four stops the first Tab leads from the name to the key, the fourth (index 3) is
        // back at the name and the eighth (index 7) is there again.
        QCOMPARE(visited.at(0), sheet->keyField());
        QCOMPARE(visited.at(3), sheet->nameField());
        QCOMPARE(visited.at(7), sheet->nameField());
        // Going backwards from the first field wraps round to the last stop, the confirming
        // button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), sheet->defaultButton());

        // The window underneath takes no clicks: one where "Speichern" is lands on the backdrop.
        f->store->setCaption(u"ungesichert"_s);
        // The click goes to the native window at the button's position, so Qt itself decides which
        // widget lies on top. Clicking the button object directly would bypass the backdrop.
        const QPoint at = bar->saveButton()->mapTo(f->window.get(), bar->saveButton()->rect().center());
        QTest::mouseClick(f->window->windowHandle(), Qt::LeftButton, {}, at);
        // Had the click reached the button, the new caption would have been saved with the
        // customer.
        QVERIFY(f->store->currentProfile()->caption != u"ungesichert"_s);
        QCOMPARE(current(), sheet);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), bar->picker()); // focus returns where it was
    }

    // Both flags are set, but only the sheet asked for first shows. The second flag stays set
    // while its sheet waits, and closing the first clears only its own flag and brings up the next
    // without a further call.
    void sheetsWaitTheirTurn()
    {
        f->store->setShowSettings(true);
        f->store->setShowNewProfile(true);
        QVERIFY(qobject_cast<SettingsSheet *>(current()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!f->store->showSettings());
        QVERIFY(f->store->showNewProfile());
        QVERIFY(qobject_cast<ProfileSheet *>(current()));
    }

    void newCustomer()
    {
        // Text already in the window goes with the new customer, which is checked on the created
        // profile at the end.
        f->store->setCaption(u"Text des Kunden"_s);
        f->store->setShowNewProfile(true);
        auto *sheet = qobject_cast<ProfileSheet *>(current());
        QVERIFY(sheet);
        QVERIFY(!sheet->editing());
        QVERIFY(sheet->nameField()->text().isEmpty());
        QCOMPARE(sheet->nameField()->placeholderText(), u"z. B. Fennelhaus"_s);
        QCOMPARE(sheet->keyField()->placeholderText(), u"Profile-Key aus Ayrshare"_s);
        QCOMPARE(sheet->defaultButton()->text(), u"Anlegen"_s);

        // A name of blanks is no name: the message shows and the sheet stays.
        QTest::keyClicks(sheet->nameField(), u"   "_s);
        QTest::mouseClick(sheet->defaultButton(), Qt::LeftButton);
        QVERIFY(sheet->showsError());
        QCOMPARE(current(), sheet);
        QVERIFY(f->store->showNewProfile());
        // Typing one more character, giving three blanks and an x, is enough to withdraw the
        // message; no second attempt to confirm is needed.
        QTest::keyClicks(sheet->nameField(), u"x"_s);
        QVERIFY(!sheet->showsError());

        sheet->nameField()->setText(u"  Café Nord \n"_s);
        sheet->keyField()->setText(u" PK-9 "_s);
        // Return in the second field confirms too. Both texts are trimmed on the way, so " PK-9 "
        // arrives as "PK-9", and the new customer becomes the current one.
        QTest::keyClick(sheet->keyField(), Qt::Key_Return);
        QVERIFY(!f->store->showNewProfile());
        const Profile *created = f->store->currentProfile();
        QCOMPARE(created->name, u"Café Nord"_s);
        QCOMPARE(created->profileKey, u"PK-9"_s);
        QCOMPARE(created->caption, u"Text des Kunden"_s);
    }

    void editCustomer_data()
    {
        QTest::addColumn<bool>("hasCurrent");
        QTest::addColumn<QString>("newKey");
        // An empty key is a valid edit: it clears the stored PK-1 instead of leaving it as it was.
        QTest::newRow("rename, clear key") << true << QString();
        QTest::newRow("long name, new key") << true << u"PK-2"_s;
        QTest::newRow("no current customer") << false << u"PK-2"_s;
    }

    void editCustomer()
    {
        QFETCH(bool, hasCurrent);
        QFETCH(QString, newKey);
        f->store->updateProfile(u"Alt"_s, u"PK-1"_s);
        // A fresh id matches no customer, so the store has a current id but no current customer.
        if (!hasCurrent)
            f->store->setCurrentID(QUuid::createUuid());
        const QList<Profile> before = f->store->profiles();
        CustomerBar *bar = f->window->mainView()->customerBar();
        // This flag belongs to the customer bar and not to the store, unlike those of the other
        // sheets.
        bar->setShowEdit(true);
        auto *sheet = qobject_cast<ProfileSheet *>(current());
        QVERIFY(sheet && sheet->editing());
        QCOMPARE(sheet->title(), u"Kunde bearbeiten"_s);
        QCOMPARE(sheet->defaultButton()->text(), u"Sichern"_s);
        QCOMPARE(sheet->nameField()->text(), hasCurrent ? u"Alt"_s : QString());
        QCOMPARE(sheet->keyField()->text(), hasCurrent ? u"PK-1"_s : QString());

        // A name of 200 characters has to be stored in full, neither shortened nor refused.
        const QString name = QString(200, u'N');
        sheet->nameField()->setText(name);
        sheet->keyField()->setText(newKey);
        QTest::mouseClick(sheet->defaultButton(), Qt::LeftButton);
        QVERIFY(!bar->showEdit());
        QVERIFY(!f->window->sheets()->isShowingSheet());
        if (hasCurrent) {
            QCOMPARE(f->store->currentProfile()->name, name);
            QCOMPARE(f->store->currentProfile()->profileKey, newKey);
        } else {
            // With nobody to edit, confirming still closes the sheet but must leave the whole list
            // as it was.
            QCOMPARE(f->store->profiles(), before);
        }
    }

    void settingsWithUnreachableCredentialStore()
    {
        // The window from init() goes first, so that two windows and two stores never exist side
        // by side.
        f.reset();
        auto broken = std::make_shared<test::MemoryCredentialStore>();
        broken->unreadable = true;
        broken->refuseWrites = true;
        f = std::make_unique<test::WindowFixture>();
        // Installed before the sheet opens, as the sheet reads the key at that moment. The failed
        // reading shows as an empty field.
        Secrets::install(broken);
        f->window->show();
        f->store->setShowSettings(true);
        auto *sheet = qobject_cast<SettingsSheet *>(current());
        QVERIFY(sheet);
        QVERIFY(sheet->keyField()->text().isEmpty());
        QCOMPARE(sheet->keyField()->echoMode(), QLineEdit::Password);
        sheet->keyField()->setText(u"sk-neu"_s);
        // Sent to the field itself, so this test need not wait for the window to become active.
        // The sheet closes although the write fails, and the status carries the error.
        QTest::keyClick(sheet->keyField(), Qt::Key_Return);
        QVERIFY(!f->store->showSettings());
        QCOMPARE(f->store->statusKind(), PublishStore::StatusKind::error);
        QVERIFY(f->store->status().contains(u"nicht"_s));
        QCOMPARE(Secrets::apiKey(), u"sk-neu"_s); // kept for this run
    }

    void settingsButtonsOpenTheServiceAndTheFolder()
    {
        f->store->setShowSettings(true);
        SheetFrame *sheet = current();
        QTest::mouseClick(button(sheet, u"Ayrshare öffnen"_s), Qt::LeftButton);
        QTest::mouseClick(button(sheet, u"Ordner öffnen"_s), Qt::LeftButton);
        // The fixture's desktop notes the addresses it is asked to open, in the order of the
        // clicks: first the service's dashboard, then the export folder.
        QCOMPARE(f->desktop.opened.size(), 2);
        QCOMPARE(f->desktop.opened.at(0), f->store->services().addresses.dashboard);
        QVERIFY(f->desktop.opened.at(1).isLocalFile());
        // Only the end of the path is compared, because the part before it depends on where the
        // test folders lie.
        QVERIFY(f->desktop.opened.at(1).toLocalFile().endsWith(u"/Exporte"_s));
        QCOMPARE(qobject_cast<SettingsSheet *>(sheet)->keyField()->placeholderText(),
                 u"Schlüssel aus app.ayrshare.com › API Key"_s);
        QVERIFY(f->store->showSettings()); // neither button closes the sheet
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    Theme::apply(app);
    // Installed before the first window is built, so that the controls of every test have it from
    // the start.
    controls::installAccessibility();
    TestSheets test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_sheets.moc"
