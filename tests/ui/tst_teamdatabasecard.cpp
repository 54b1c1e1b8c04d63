// The settings sheet's team database: choosing it, storing it, refusing what cannot work, and checking
// the connection without holding up the window. No server is started here; the real ones are the
// history's tests.
#include "HeldThreadPool.h"
#include "MemoryCredentialStore.h"
#include "RecordingDesktop.h"
#include "TestEnvironment.h"
#include "WindowFixture.h"

#include "app/PublishStore.h"
#include "model/Secrets.h"
#include "model/TeamDatabase.h"
#include "model/UserDefaults.h"
#include "ui/controls/ControlsAccessibility.h"
#include "ui/controls/Seg.h"
#include "ui/controls/WrappingLabel.h"
#include "ui/sheets/SettingsSheet.h"
#include "ui/sheets/SheetHost.h"
#include "ui/sheets/TeamDatabaseCard.h"
#include "ui/theme/Theme.h"
#include "ui/window/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>
#include <QThreadPool>
#include <QWheelEvent>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

const QString saved = u"Einstellungen gesichert."_s;
const QString plainTextRefused =
    u"Ohne Verschlüsselung verbindet Lumen Publish nur mit einem Server auf diesem Rechner."_s;

QPushButton *button(QWidget *sheet, const QString &text)
{
    for (QPushButton *b : sheet->findChildren<QPushButton *>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

void chooseServer(TeamDatabaseCard *card)
{
    QTest::mouseClick(card->choice()->optionButton(1), Qt::LeftButton);
}

void fill(TeamDatabaseCard *card, const QString &host, const QString &port, const QString &mode)
{
    chooseServer(card);
    card->hostField()->setText(host);
    card->portField()->setText(port);
    card->databaseField()->setText(u"team"_s);
    card->userField()->setText(u"anna"_s);
    card->memberField()->setText(u"Anna Berg"_s);
    card->encryptionBox()->setCurrentIndex(card->encryptionBox()->findData(mode));
}

// Whether everything of `widget` shows in the scrolled part of its sheet.
bool inSight(const SheetFrame *sheet, const QWidget *widget)
{
    const QWidget *viewport = sheet->contentScroll()->viewport();
    const QRect where(widget->mapTo(viewport, QPoint()), widget->size());
    return viewport->rect().contains(where);
}

} // namespace

class TestTeamDatabaseCard : public QObject
{
    Q_OBJECT

    std::shared_ptr<test::MemoryCredentialStore> credentials;

    QString storedPassword() const
    {
        return credentials->items.value(TeamDatabase::passwordEntry.toString());
    }

private Q_SLOTS:
    void init()
    {
        test::resetUserState();
        credentials = std::make_shared<test::MemoryCredentialStore>();
        Secrets::install(credentials);
    }

    // A first opening is about this computer only; choosing the server shows its fields, and Tab goes
    // through them top to bottom, each scrolled into sight in a window too low for all of them, while
    // the buttons stay in the window.
    void choosingTheServerShowsItsFieldsInOrder()
    {
        test::WindowFixture f;
        Secrets::install(credentials);
        f.window->resize(560, 600);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.store->setShowSettings(true);
        auto *sheet = qobject_cast<SettingsSheet *>(f.window->sheets()->current());
        QVERIFY(sheet);
        TeamDatabaseCard *card = sheet->teamCard();
        QCOMPARE(card->where(), TeamDatabaseCard::Where::thisComputer);
        QVERIFY(card->thisComputerLine()->isVisible());
        QVERIFY(!card->hostField()->isVisible());

        chooseServer(card);
        QVERIFY(!card->thisComputerLine()->isVisible());
        const QList<QWidget *> inOrder{card->hostField(),     card->portField(),     card->databaseField(),
                                       card->userField(),     card->passwordField(), card->memberField(),
                                       card->encryptionBox(), card->checkButton()};
        for (QWidget *field : inOrder)
            QVERIFY(field->isVisible());
        QCOMPARE(card->portField()->text(), u"5432"_s);
        QCOMPARE(card->memberField()->text(), TeamDatabase::loginName());
        QCOMPARE(card->encryptionBox()->currentData().toString(), u"verify-full"_s);
        QCOMPARE(card->passwordField()->echoMode(), QLineEdit::Password);

        for (QWidget *field : inOrder) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), field);
            QVERIFY2(inSight(sheet, field), qPrintable(field->accessibleName()));
            if (field == card->checkButton())
                continue;
            // Each field is named, and by the label beside it.
            QVERIFY(!field->accessibleName().isEmpty());
            bool labelled = false;
            for (const QLabel *label : card->findChildren<QLabel *>())
                labelled = labelled || (label->buddy() == field && label->text() == field->accessibleName());
            QVERIFY2(labelled, qPrintable(field->accessibleName()));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button(sheet, u"Abbrechen"_s));
        const QRect saveInWindow(sheet->defaultButton()->mapTo(f.window.get(), QPoint()),
                                 sheet->defaultButton()->size());
        QVERIFY(f.window->rect().contains(saveInWindow));

        // Round to the top and back from the buttons: the first and the last field come into sight.
        for (int i = 0; i < 2; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), sheet->keyField());
        QVERIFY(inSight(sheet, sheet->keyField()));
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), card->checkButton());
        QVERIFY(inSight(sheet, card->checkButton()));
    }

    // In a window tall enough the sheet is as tall as its content and nothing scrolls; the server's
    // fields make it taller than the window, and then the column scrolls, by the wheel too, with its
    // bar in the sheet's margin beside the column, and the buttons stay in the window.
    void scrollsOnlyWhenTallerThanTheWindow()
    {
        test::WindowFixture f;
        Secrets::install(credentials);
        f.window->resize(560, 900);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        f.store->setShowSettings(true);
        auto *sheet = qobject_cast<SettingsSheet *>(f.window->sheets()->current());
        QVERIFY(sheet);
        QScrollArea *scroll = sheet->contentScroll();
        QTRY_VERIFY(scroll->viewport()->height() > 400 &&
                    scroll->viewport()->height() == scroll->widget()->height());
        QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
        QVERIFY(!sheet->contentBar()->isVisible());

        chooseServer(sheet->teamCard());
        QTRY_VERIFY(sheet->contentBar()->isVisible());
        QVERIFY(f.window->rect().contains(QRect(sheet->mapTo(f.window.get(), QPoint()), sheet->size())));
        const QRect saveInWindow(sheet->defaultButton()->mapTo(f.window.get(), QPoint()),
                                 sheet->defaultButton()->size());
        QVERIFY(f.window->rect().contains(saveInWindow));
        QCOMPARE(scroll->width(), SheetFrame::sheetWidth - 2 * SheetFrame::margin);
        QVERIFY(sheet->contentBar()->geometry().left() > scroll->geometry().right());
        QVERIFY(sheet->contentBar()->geometry().right() < sheet->width());

        const int before = scroll->verticalScrollBar()->value();
        QWheelEvent wheel(QPointF(100, 100), scroll->viewport()->mapToGlobal(QPointF(100, 100)), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(scroll->viewport(), &wheel);
        QVERIFY(scroll->verticalScrollBar()->value() > before);
        QCOMPARE(sheet->contentBar()->value(), scroll->verticalScrollBar()->value());
    }

    void savingStoresTheServer_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("mode");
        QTest::newRow("certificate checked") << u"db.agentur.example"_s << u"verify-full"_s;
        QTest::newRow("certificate unchecked") << u"db.agentur.example"_s << u"require"_s;
        QTest::newRow("plain text on this computer") << u"127.0.0.1"_s << u"disable"_s;
    }

    // "Sichern" writes the settings and puts the password into the credential store, never into a
    // file; the next opening shows what was stored.
    void savingStoresTheServer()
    {
        QFETCH(QString, host);
        QFETCH(QString, mode);
        test::RecordingDesktop desktop;
        PublishStore store(PublishStore::Services{&desktop});
        QSignalSpy followed(&store, &PublishStore::teamSettingsChanged);
        const QString password = u" Kaffee&Kuchen-2024 "_s;
        {
            SettingsSheet sheet(store);
            TeamDatabaseCard *card = sheet.teamCard();
            fill(card, u"  "_s + host + u" "_s, u"5433"_s, mode);
            card->passwordField()->setText(password);
            QSignalSpy dismissed(&sheet, &SheetFrame::dismissed);
            sheet.save();
            QCOMPARE(dismissed.size(), 1);
        }
        QCOMPARE(store.status(), saved);
        QCOMPARE(store.statusKind(), PublishStore::StatusKind::ok);
        QCOMPARE(followed.size(), 1); // the window's history follows
        QCOMPARE(UserDefaults::value(u"team/host"_s).toString(), host);
        QCOMPARE(UserDefaults::value(u"team/port"_s).toInt(), 5433);
        QCOMPARE(UserDefaults::value(u"team/database"_s).toString(), u"team"_s);
        QCOMPARE(UserDefaults::value(u"team/user"_s).toString(), u"anna"_s);
        QCOMPARE(UserDefaults::value(u"team/member"_s).toString(), u"Anna Berg"_s);
        QCOMPARE(UserDefaults::value(u"team/sslMode"_s).toString(), mode);
        QCOMPARE(storedPassword(), password); // as typed, blanks and all

        const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        QVERIFY(files.hasNext()); // the settings were written somewhere in there
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains("Kaffee"), qPrintable(file.fileName()));
        }

        Secrets::install(credentials); // forget the cached copy, as a new run would
        SettingsSheet again(store);
        TeamDatabaseCard *card = again.teamCard();
        QCOMPARE(card->where(), TeamDatabaseCard::Where::server);
        QCOMPARE(card->hostField()->text(), host);
        QCOMPARE(card->portField()->text(), u"5433"_s);
        QCOMPARE(card->passwordField()->text(), password);
        QCOMPARE(card->encryptionBox()->currentData().toString(), mode);
        // Saved unchanged, the team database is as it was.
        again.save();
        QCOMPARE(store.status(), saved);
        QCOMPARE(followed.size(), 1);
    }

    // "Nur dieser Rechner" stores an empty host and keeps the rest for a later return to the server;
    // an emptied password field removes the password.
    void thisComputerKeepsTheServersFields()
    {
        TeamDatabase team;
        team.host = u"db.agentur.example"_s;
        team.database = u"team"_s;
        team.user = u"anna"_s;
        team.member = u"Anna Berg"_s;
        team.sslMode = u"require"_s;
        team.toUserDefaults();
        credentials->items.insert(TeamDatabase::passwordEntry.toString(), u"alt"_s);
        test::RecordingDesktop desktop;
        PublishStore store(PublishStore::Services{&desktop});
        QSignalSpy followed(&store, &PublishStore::teamSettingsChanged);

        SettingsSheet sheet(store);
        TeamDatabaseCard *card = sheet.teamCard();
        QCOMPARE(card->where(), TeamDatabaseCard::Where::server);
        QCOMPARE(card->passwordField()->text(), u"alt"_s);
        QTest::mouseClick(card->choice()->optionButton(0), Qt::LeftButton);
        QCOMPARE(card->where(), TeamDatabaseCard::Where::thisComputer);
        QVERIFY(!card->hostField()->isVisibleTo(&sheet));
        QVERIFY(card->thisComputerLine()->isVisibleTo(&sheet));
        sheet.save();
        QCOMPARE(store.status(), saved);
        QCOMPARE(followed.size(), 1);
        QCOMPARE(UserDefaults::value(u"team/host"_s).toString(), QString());
        QVERIFY(!TeamDatabase::fromUserDefaults().isOn());
        QCOMPARE(UserDefaults::value(u"team/database"_s).toString(), u"team"_s);
        QCOMPARE(UserDefaults::value(u"team/sslMode"_s).toString(), u"require"_s);
        QCOMPARE(storedPassword(), u"alt"_s);

        SettingsSheet again(store);
        card = again.teamCard();
        QCOMPARE(card->where(), TeamDatabaseCard::Where::thisComputer);
        chooseServer(card);
        QCOMPARE(card->hostField()->text(), QString());
        QCOMPARE(card->databaseField()->text(), u"team"_s);
        QCOMPARE(card->userField()->text(), u"anna"_s);
        card->hostField()->setText(u"db.agentur.example"_s);
        card->passwordField()->clear();
        again.save();
        QCOMPARE(store.status(), saved);
        QCOMPARE(followed.size(), 2);
        QVERIFY(!credentials->items.contains(TeamDatabase::passwordEntry.toString()));
    }

    // Settings that cannot work are said at once, by "Sichern" and by "Verbindung prüfen", without
    // connecting anywhere; "Sichern" then keeps the sheet open and stores nothing.
    void problemsAreSaidAtOnce_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("typedPort");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("sentence");
        struct Case
        {
            const char *name;
            QString host, port, database, mode, sentence;
        };
        const QList<Case> cases{
            {"plain text to another computer", u"db.agentur.example"_s, u"5432"_s, u"team"_s, u"disable"_s,
             plainTextRefused},
            {"port out of range", u"db.agentur.example"_s, u"70000"_s, u"team"_s, u"verify-full"_s,
             u"Der Port muss zwischen 1 und 65535 liegen."_s},
            {"no port", u"db.agentur.example"_s, QString(), u"team"_s, u"verify-full"_s,
             u"Der Port muss zwischen 1 und 65535 liegen."_s},
            {"no database", u"db.agentur.example"_s, u"5432"_s, QString(), u"verify-full"_s,
             u"Es ist keine Datenbank eingetragen."_s},
            {"no server", u"  "_s, u"5432"_s, u"team"_s, u"verify-full"_s,
             u"Es ist kein Server eingetragen."_s},
        };
        for (const Case &c : cases) {
            for (const char *how : {"Sichern", "Verbindung prüfen"})
                QTest::addRow("%s, %s", c.name, how)
                    << c.host << c.port << c.database << c.mode << c.sentence;
        }
    }

    void problemsAreSaidAtOnce()
    {
        QFETCH(QString, host);
        QFETCH(QString, typedPort);
        QFETCH(QString, database);
        QFETCH(QString, mode);
        QFETCH(QString, sentence);
        const bool saving = QString::fromUtf8(QTest::currentDataTag()).endsWith(u"Sichern"_s);
        test::RecordingDesktop desktop;
        PublishStore store(PublishStore::Services{&desktop});
        store.report(u"vorher"_s, PublishStore::StatusKind::info);
        SettingsSheet sheet(store);
        TeamDatabaseCard *card = sheet.teamCard();
        fill(card, host, QString(), mode);
        // Typed, so the field's own rule applies: digits only.
        QTest::keyClicks(card->portField(), typedPort.isEmpty() ? QString() : typedPort + u"x"_s);
        QCOMPARE(card->portField()->text(), typedPort);
        card->databaseField()->setText(database);
        card->passwordField()->setText(u"geheim"_s);
        QSignalSpy dismissed(&sheet, &SheetFrame::dismissed);

        if (saving)
            sheet.save();
        else
            card->checkButton()->click();

        QCOMPARE(card->resultLabel()->fullText(), sentence);
        QVERIFY(card->resultLabel()->isVisibleTo(&sheet));
        QCOMPARE(card->resultLabel()->palette().color(QPalette::WindowText), T::error);
        QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0); // no connection was tried
        QCOMPARE(dismissed.size(), 0);
        QCOMPARE(store.status(), u"vorher"_s);
        QVERIFY(!UserDefaults::value(u"team/host"_s).isValid());
        QVERIFY(!credentials->items.contains(TeamDatabase::passwordEntry.toString()));
        // What was said no longer holds once the fields are edited.
        QTest::keyClicks(card->databaseField(), u"2"_s);
        QVERIFY(!card->resultLabel()->isVisibleTo(&sheet));
    }

    // A server nobody listens on: the sheet says so while the window goes on; an answer that comes
    // after the fields were edited or the sheet was closed is dropped.
    void checkingAServerNobodyListensOn_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("nothing") << u"nothing"_s;
        QTest::newRow("a field edited") << u"edited"_s;
        QTest::newRow("the sheet closed") << u"closed"_s;
    }

    void checkingAServerNobodyListensOn()
    {
        QFETCH(QString, meanwhile);
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        test::RecordingDesktop desktop;
        PublishStore store(PublishStore::Services{&desktop});
        QPointer<SettingsSheet> sheet = new SettingsSheet(store);
        TeamDatabaseCard *card = sheet->teamCard();
        WrappingLabel *result = card->resultLabel();
        fill(card, u"127.0.0.1"_s, QString::number(port), u"disable"_s);
        QSignalSpy shown(card, &TeamDatabaseCard::resultShown);
        test::HeldThreadPool pool;

        card->checkButton()->click();
        // Back from the click before anything was found: the connection is tried off this thread.
        QCOMPARE(result->fullText(), u"Verbindung wird geprüft …"_s);
        QCOMPARE(result->palette().color(QPalette::WindowText), T::grey);

        if (meanwhile == u"nothing"_s) {
            pool.letGo();
            QTRY_VERIFY_WITH_TIMEOUT(result->fullText().contains(u"nicht erreichbar"_s), 15000);
            QCOMPARE(result->palette().color(QPalette::WindowText), T::error);
            QVERIFY(result->fullText().contains(QString::number(port)));
            delete sheet.data();
            return;
        }
        if (meanwhile == u"edited"_s)
            QTest::keyClicks(card->userField(), u"a"_s);
        else
            delete sheet.data();
        pool.letGo();
        QTRY_COMPARE_WITH_TIMEOUT(QThreadPool::globalInstance()->activeThreadCount(), 0, 15000);
        QCoreApplication::processEvents(); // the answer's arrival
        QCOMPARE(shown.size(), 1);         // only "Verbindung wird geprüft …"
        if (sheet) {
            QVERIFY(!result->isVisibleTo(sheet));
            delete sheet.data();
        }
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    Theme::apply(app);
    controls::installAccessibility();
    TestTeamDatabaseCard test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_teamdatabasecard.moc"
