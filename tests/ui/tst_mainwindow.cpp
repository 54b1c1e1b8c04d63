#include "TestEnvironment.h"
#include "WindowFixture.h"
#include "Fixtures.h"
#include "app/AheadExport.h"

#include "model/ProfileFile.h"
#include "ui/controls/ControlsAccessibility.h"
#include "ui/controls/SectionLabel.h"
#include "ui/sheets/SheetFrame.h"
#include "ui/sheets/SheetHost.h"
#include "ui/theme/LumenStyle.h"
#include "ui/theme/Theme.h"
#include "ui/window/CustomerBar.h"
#include "ui/window/HeaderBar.h"
#include "ui/window/MainView.h"
#include "ui/composer/CaptionSection.h"
#include "ui/composer/MediaCard.h"
#include "ui/composer/MusicSection.h"
#include "ui/composer/VolumeRow.h"
#include "ui/controls/ElidedLabel.h"
#include "ui/controls/WrappingLabel.h"
#include "ui/motion/LogoLink.h"
#include "ui/publish/StatusLine.h"
#include "ui/composer/WhenSection.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QPlainTextEdit>
#include <QSlider>
#include <QDateTimeEdit>
#include <QAbstractItemView>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

QAction *menuItem(QMainWindow &window, const QString &text)
{
    for (QAction *action : window.menuBar()->findChildren<QAction *>()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// A turn of the mouse wheel over `control`, delivered as the desktop delivers it: to the widget under
// the pointer, handed on to its parents while nobody takes it.
void turnWheel(QWidget *control, int notches)
{
    const QPoint centre = control->rect().center();
    QWidget *under = control->childAt(centre);
    QWidget *target = under ? under : control;
    const QPointF local = target->mapFrom(control, QPointF(centre));
    QWheelEvent event(local, target->mapToGlobal(local), QPoint(), QPoint(0, notches * 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(target, &event);
}

QList<Profile> customers(const QStringList &names)
{
    QList<Profile> list;
    for (const QString &name : names) {
        Profile p = Profile::starter().first();
        p.id = QUuid::createUuid();
        p.name = name;
        list.append(p);
    }
    return list;
}

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { test::resetUserState(); }

    void menuItemsActOnTheStore_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("effect");
        QTest::newRow("new customer")
            << u"Neuer Kunde …"_s << QKeySequence(QKeySequence::New) << u"showNewProfile"_s;
        QTest::newRow("import") << u"Kunden importieren …"_s << QKeySequence(u"Ctrl+I"_s) << u"open panel"_s;
        QTest::newRow("template") << u"Vorlage für Import sichern …"_s << QKeySequence() << u"save panel"_s;
        QTest::newRow("settings") << u"Einstellungen …"_s << QKeySequence(u"Ctrl+,"_s) << u"showSettings"_s;
        QTest::newRow("help") << u"brightfin.studio"_s << QKeySequence() << u"website"_s;
    }

    void menuItemsActOnTheStore()
    {
        QFETCH(QString, item);
        QFETCH(QKeySequence, keys);
        QFETCH(QString, effect);
        // Once through the menu item, once through its shortcut on the active window.
        for (const bool byKeys : {false, true}) {
            if (byKeys && keys.isEmpty())
                continue;
            test::WindowFixture f;
            f.window->show();
            QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
            QAction *action = menuItem(*f.window, item);
            QVERIFY2(action, qPrintable(item));
            if (byKeys) {
                QVERIFY(action->shortcuts().contains(keys));
                QTest::keySequence(f.window.get(), keys);
            } else {
                action->trigger();
            }
            if (effect == u"showNewProfile"_s)
                QVERIFY(f.store->showNewProfile());
            else if (effect == u"showSettings"_s)
                QVERIFY(f.store->showSettings());
            else if (effect == u"open panel"_s)
                QTRY_COMPARE(f.desktop.openPanels.size(), 1);
            else if (effect == u"save panel"_s)
                QTRY_COMPARE(f.desktop.savePanels.size(), 1);
            else if (effect == u"website"_s)
                QCOMPARE(f.desktop.opened, QList<QUrl>{f.store->services().addresses.brandWebsite});
        }
    }

    // A storm of wheel turns over every control of the column, none of them focused, changes nothing
    // the user composed.
    void wheelStormOverTheColumnChangesNothing()
    {
        test::WindowFixture f;
        const QList<Profile> list = customers({u"Café Nord"_s, u"Bäckerei Süd"_s});
        f.store->setProfiles(list);
        f.store->select(list.at(0).id);
        f.store->setMusic(MusicMode::own);
        f.store->setWhen(When::later);
        f.store->setCaption(u"Schon getippt"_s);
        f.store->setMedia(MediaItem{QUrl::fromLocalFile(u"/tmp/clip.mp4"_s), MediaItem::Kind::video,
                                    QImage(320, 180, QImage::Format_RGB32), {1920, 1080}, 12});
        f.window->resize(520, 640);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        const auto composed = [&] {
            const PublishStore &s = *f.store;
            return QStringList{s.currentID()->toString(), QString::number(s.channels().size()),
                               rawValue(s.postType()), rawValue(s.ratio()), s.caption(), s.location(),
                               rawValue(s.music()), QString::number(s.musicVolume()),
                               QString::number(s.originalVolume()), QString::number(int(s.when())),
                               s.scheduleDate().toString(Qt::ISODateWithMs),
                               QString::number(s.focus().x()) + u","_s + QString::number(s.focus().y())};
        };
        const QStringList before = composed();
        QScrollArea *scroll = f.window->mainView()->scrollArea();
        f.window->mainView()->customerBar()->saveButton()->setFocus();
        int turned = 0;
        for (QWidget *control : scroll->widget()->findChildren<QWidget *>()) {
            if (!control->isVisible() || !(control->focusPolicy() & Qt::TabFocus) ||
                control == QApplication::focusWidget())
                continue;
            scroll->ensureWidgetVisible(control);
            for (int notches : {-1, -1, 1, 2, -2})
                turnWheel(control, notches);
            ++turned;
        }
        QVERIFY(turned > 15);
        QCOMPARE(composed(), before);
    }

    // The help item names the maker's whole address, as the logos' tooltips do, not only its host.
    void helpItemNamesTheWholeAddress()
    {
        test::WindowFixture f(QString(), QUrl(u"https://studio.example/lumen/publish/"_s));
        const QList<QAction *> help = f.window->menuBar()->actions().at(2)->menu()->actions();
        QCOMPARE(help.size(), 1);
        QCOMPARE(help.at(0)->text(), u"studio.example/lumen/publish"_s);
        auto *logo = f.window->findChild<LogoLink *>();
        QVERIFY(logo);
        QCOMPARE(help.at(0)->text(), logo->toolTip());
        help.at(0)->trigger();
        QCOMPARE(f.desktop.opened, QList<QUrl>{QUrl(u"https://studio.example/lumen/publish/"_s)});
    }

    // Long names and texts never make the column wider than the window at its smallest: they are cut
    // with a mark or wrap anywhere, and the whole text is in the tooltip and the accessible name.
    void nothingWidensTheWindow()
    {
        test::WindowFixture f;
        const QString longWord = QString(200, u'W');
        const QString musicName = QString(116, u'm') + u".mp3"_s;
        const QString mediaName = QString(116, u'v') + u".mp4"_s;
        QList<Profile> list = customers({longWord, u"Café Nord"_s});
        f.store->setProfiles(list);
        f.store->select(list.at(0).id);
        f.store->setMusic(MusicMode::own);
        f.store->setMusicURL(QUrl::fromLocalFile(u"/tmp/"_s + musicName));
        f.store->setMedia(MediaItem{QUrl::fromLocalFile(u"/tmp/"_s + mediaName), MediaItem::Kind::video, {},
                                    {1080, 1920}, 12});
        f.store->setChannels({Channel::youtube, Channel::x});
        f.store->setCaption(u"https://example.com/"_s + QString(300, u'x') + u" und mehr"_s);
        f.store->report(u"Kunde „"_s + longWord + u"“ geladen."_s, PublishStore::StatusKind::ok);
        f.window->resize(520, 640);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QCOMPARE(f.window->size(), QSize(520, 640));
        QScrollArea *scroll = f.window->mainView()->scrollArea();
        QTRY_VERIFY2(scroll->widget()->width() <= scroll->viewport()->width(),
                     qPrintable(u"column %1 wide in a viewport of %2"_s.arg(scroll->widget()->width())
                                    .arg(scroll->viewport()->width())));
        QVERIFY(scroll->widget()->minimumSizeHint().width() <= scroll->viewport()->width());

        CustomerBar *bar = f.window->mainView()->customerBar();
        QCOMPARE(bar->picker()->toolTip(), longWord);
        QVERIFY(bar->picker()->shownText().endsWith(u'…'));
        auto *music = f.window->mainView()->findChild<MusicSection *>();
        QCOMPARE(music->fileButton()->toolTip(), musicName);
        QCOMPARE(music->fileButton()->accessibleName(), musicName);
        QVERIFY(music->fileButton()->width() < 480);
        auto *status = f.window->mainView()->findChild<StatusLine *>();
        QCOMPARE(status->label()->accessibleName(), f.store->status());
        QCOMPARE(status->label()->fullText(), f.store->status());
        QVERIFY(status->label()->height() > status->label()->fontMetrics().height()); // wrapped
        auto *media = f.window->mainView()->findChild<MediaCard *>();
        QCOMPARE(media->nameLabel()->toolTip(), mediaName);

        // Typing into a very long caption while the window changes its size keeps the column inside.
        f.store->setCaption(QString(63206, u'a'));
        for (const int width : {700, 520, 611, 520}) {
            f.window->resize(width, 640);
            QTest::keyClick(f.window->mainView()->findChild<CaptionSection *>()->editor(), Qt::Key_B);
            QCoreApplication::processEvents();
            QTRY_VERIFY(scroll->widget()->width() <= scroll->viewport()->width());
        }
    }

    void menusSitWhereTheDesktopExpectsThem()
    {
        test::WindowFixture f;
        const QList<QAction *> menus = f.window->menuBar()->actions();
        QCOMPARE(menus.size(), 3);
        const QList<QAction *> file = menus.at(0)->menu()->actions();
        QCOMPARE(file.at(0)->text(), u"Neuer Kunde …"_s);
        QCOMPARE(file.at(1)->text(), u"Kunden importieren …"_s);
        QCOMPARE(file.at(2)->text(), u"Vorlage für Import sichern …"_s);
        QCOMPARE(file.constLast()->menuRole(), QAction::QuitRole);
        QVERIFY(file.constLast()->shortcuts().contains(QKeySequence(u"Ctrl+Q"_s)));
        QCOMPARE(menuItem(*f.window, u"Einstellungen …"_s)->menuRole(), QAction::PreferencesRole);
        QCOMPARE(menus.at(2)->menu()->actions().size(), 1); // the help menu holds only the address
    }

    // The card says quietly how far the background export of the medium is, and never calls a
    // composition prepared that changed since.
    void mediaCardSaysWhatIsPrepared()
    {
        test::WindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        const QString file = test::ffmpegFixture(
            u"card-prepared.mp4"_s, {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=size=320x180:rate=30"_s, u"-t"_s,
                                     u"2"_s, u"-c:v"_s, u"libx264"_s, u"-preset"_s, u"ultrafast"_s, u"-pix_fmt"_s,
                                     u"yuv420p"_s});
        QVERIFY(!file.isEmpty());
        auto *card = f.window->mainView()->findChild<MediaCard *>();
        QLabel *line = card->preparedLabel();
        QStringList shown;
        connect(&f.store->aheadExport(), &AheadExport::changed, this, [&] { shown.append(line->text()); });
        f.store->setMedia(MediaItem{QUrl::fromLocalFile(file), MediaItem::Kind::video, {}, {320, 180}, 2.0});
        QVERIFY(line->isHidden()); // not before it settled
        QTRY_COMPARE_WITH_TIMEOUT(line->text(), u"Video fertig vorbereitet ✓"_s, 60000);
        QVERIFY(line->isVisible());
        QCOMPARE(line->accessibleName(), line->text());
        const QRegularExpression progress(u"^Video wird vorbereitet … \\d{1,3} %$"_s);
        QVERIFY2(!shown.filter(progress).isEmpty(), qPrintable(shown.join(u" | "_s)));

        f.store->setFocus({0.2, 0.5});
        QVERIFY(line->isHidden());
    }

    void windowSize()
    {
        test::WindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QCOMPARE(f.window->size(), QSize(560, 900));
        f.window->resize(300, 200);
        QCOMPARE(f.window->size(), QSize(520, 640));
        QCOMPARE(f.window->windowTitle(), u"Lumen Publish"_s);
        QVERIFY(!f.window->windowIcon().isNull());
    }

    void connectionChecks()
    {
        test::WindowFixture f(u"KEY"_s);
        // Shown without taking the focus, so only the first showing asks.
        f.window->setAttribute(Qt::WA_ShowWithoutActivating);
        f.window->show();
        QTRY_COMPARE(f.connectionChecks(), 1);
        f.window->hide();
        f.window->show();
        QTest::qWait(100);
        QCOMPARE(f.connectionChecks(), 1); // only the first showing counts

        // Each return to the application asks again.
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        QTRY_COMPARE(f.connectionChecks(), 2);
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
        Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
        QTRY_COMPARE(f.connectionChecks(), 3);

        // Opening the settings asks nothing; closing them, even by cancelling, asks again.
        f.store->setShowSettings(true);
        f.store->setShowSettings(true);
        QTest::qWait(50);
        QCOMPARE(f.connectionChecks(), 3);
        QVERIFY(f.window->sheets()->current());
        QTest::keyClick(f.window->sheets()->current(), Qt::Key_Escape);
        QVERIFY(!f.store->showSettings());
        QTRY_COMPARE(f.connectionChecks(), 4);
        // A false written again is no closing.
        f.store->setShowSettings(false);
        QTest::qWait(50);
        QCOMPARE(f.connectionChecks(), 4);
    }

    void customerBarFollowsTheStore()
    {
        test::WindowFixture f;
        CustomerBar *bar = f.window->mainView()->customerBar();
        QCOMPARE(bar->heading()->trailing(), u"1 gespeichert"_s); // the starter customer
        f.store->setProfiles({});
        QCOMPARE(bar->heading()->trailing(), u"0 gespeichert"_s);
        QCOMPARE(bar->picker()->count(), 0);

        const QList<Profile> list = customers({u"Café Nord"_s, u"Bäckerei Süd"_s, QString(200, u'W')});
        f.store->setProfiles(list);
        f.store->setCurrentID(list.at(1).id);
        QCOMPARE(bar->heading()->trailing(), u"3 gespeichert"_s);
        QCOMPARE(bar->picker()->count(), 3);
        QCOMPARE(bar->picker()->currentText(), u"Bäckerei Süd"_s);
        f.store->setCurrentID(std::nullopt);
        QCOMPARE(bar->picker()->currentIndex(), -1);
    }

    // A customer is chosen only by choosing an entry from the open list: keys that step through a
    // closed drop-down leave the customer (and the composer the user filled) alone.
    void pickerSelectsTheCustomerOnlyFromItsList_data()
    {
        QTest::addColumn<QKeyCombination>("opener");
        QTest::newRow("space") << QKeyCombination(Qt::Key_Space);
        QTest::newRow("return") << QKeyCombination(Qt::Key_Return);
        QTest::newRow("alt+down") << QKeyCombination(Qt::AltModifier, Qt::Key_Down);
    }

    void pickerSelectsTheCustomerOnlyFromItsList()
    {
        QFETCH(QKeyCombination, opener);
        test::WindowFixture f;
        const QList<Profile> list = customers({u"Café Nord"_s, u"Bäckerei Süd"_s, QString(200, u'W')});
        f.store->setProfiles(list);
        f.store->select(list.at(0).id);
        f.store->setCaption(u"Schon getippt"_s);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QComboBox *picker = f.window->mainView()->customerBar()->picker();
        picker->setFocus();
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_End, Qt::Key_PageDown, Qt::Key_B})
            QTest::keyClick(picker, key);
        QCOMPARE(f.store->currentID(), std::optional(list.at(0).id));
        QCOMPARE(f.store->caption(), u"Schon getippt"_s);
        QVERIFY(!picker->view()->isVisible());

        QTest::keyClick(picker, opener.key(), opener.keyboardModifiers());
        QTRY_VERIFY(picker->view()->isVisible());
        QTest::keyClick(picker->view(), Qt::Key_Down);
        QTest::keyClick(picker->view(), Qt::Key_Return);
        QTRY_VERIFY(!picker->view()->isVisible());
        QCOMPARE(f.store->currentID(), std::optional(list.at(1).id));
        QCOMPARE(f.store->status(), u"Kunde „Bäckerei Süd“ geladen."_s);
    }

    // A wheel turn over a value the user did not pick scrolls the column on; the date and the volumes
    // take it once the user has put the keyboard focus on them. The customer never changes by wheel.
    void wheelScrollsTheColumnInsteadOfChangingValues_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("takesItWhenFocused");
        QTest::newRow("customer picker") << u"customer"_s << false;
        QTest::newRow("planned date") << u"date"_s << true;
        QTest::newRow("music volume") << u"music"_s << true;
        QTest::newRow("original volume") << u"original"_s << true;
    }

    void wheelScrollsTheColumnInsteadOfChangingValues()
    {
        QFETCH(QString, control);
        QFETCH(bool, takesItWhenFocused);
        test::WindowFixture f;
        const QList<Profile> list = customers({u"Café Nord"_s, u"Bäckerei Süd"_s, u"Fennelhaus"_s});
        f.store->setProfiles(list);
        f.store->select(list.at(1).id);
        f.store->setMusic(MusicMode::own);
        f.store->setWhen(When::later);
        f.store->setCaption(u"Schon getippt"_s);
        f.window->resize(520, 640);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        MainView *view = f.window->mainView();
        QWidget *target = nullptr;
        if (control == u"customer"_s)
            target = view->customerBar()->picker();
        else if (control == u"date"_s)
            target = view->findChild<WhenSection *>()->picker();
        else
            target = view->findChildren<VolumeRow *>().value(control == u"music"_s ? 0 : 1)->slider();
        QVERIFY(target);
        const auto value = [&] {
            return QStringList{f.store->currentID()->toString(), f.store->caption(),
                               f.store->scheduleDate().toString(Qt::ISODateWithMs),
                               QString::number(f.store->musicVolume()), QString::number(f.store->originalVolume())};
        };
        QScrollBar *scroll = view->scrollArea()->verticalScrollBar();
        QVERIFY2(scroll->maximum() > 0, "the column does not scroll at this size");
        view->scrollArea()->ensureWidgetVisible(target);
        view->customerBar()->saveButton()->setFocus(); // the focus is elsewhere
        const QStringList before = value();
        const int position = scroll->value();
        const int towards = position < scroll->maximum() ? -1 : 1; // down while there is room
        turnWheel(target, towards);
        QCOMPARE(value(), before);
        QVERIFY2(scroll->value() != position, "the column did not scroll");

        // A storm over it changes nothing either.
        for (int i = 0; i < 20; ++i) {
            view->scrollArea()->ensureWidgetVisible(target);
            turnWheel(target, i % 2 ? 1 : -1);
        }
        QCOMPARE(value(), before);

        target->setFocus(Qt::TabFocusReason);
        view->scrollArea()->ensureWidgetVisible(target);
        turnWheel(target, 1);
        QCOMPARE(value() != before, takesItWhenFocused);
    }

    void customerButtons()
    {
        test::WindowFixture f;
        CustomerBar *bar = f.window->mainView()->customerBar();
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QCOMPARE(bar->saveButton()->toolTip(),
                 u"Kanäle, Text, Standort, Art, Format und Musik für diesen Kunden speichern"_s);
        QCOMPARE(bar->editButton()->accessibleName(), u"Name und Profil-Schlüssel ändern"_s);
        QCOMPARE(bar->deleteButton()->accessibleName(), u"Kunde löschen"_s);
        QCOMPARE(bar->importButton()->toolTip(),
                 u"Kunden aus einer Textdatei anlegen (Vorlage im Menü Datei)"_s);

        f.store->setCaption(u"neu"_s);
        QTest::mouseClick(bar->saveButton(), Qt::LeftButton);
        QCOMPARE(f.store->currentProfile()->caption, u"neu"_s);
        QTest::mouseClick(bar->newButton(), Qt::LeftButton);
        QVERIFY(f.store->showNewProfile());
        f.window->sheets()->dismissAll();
        QTest::mouseClick(bar->importButton(), Qt::LeftButton);
        QTRY_COMPARE(f.desktop.openPanels.size(), 1);
        QTest::mouseClick(bar->editButton(), Qt::LeftButton);
        QVERIFY(bar->showEdit());
        QCOMPARE(f.window->sheets()->current()->title(), u"Kunde bearbeiten"_s);
        f.window->sheets()->dismissAll();
        QVERIFY(!bar->showEdit());
        QTest::mouseClick(bar->deleteButton(), Qt::LeftButton);
        QVERIFY(f.store->showDelete());
        QTRY_VERIFY(bar->deleteAlert());
        bar->dismissDeleteAlert();
        QTRY_VERIFY(!f.store->showDelete());
    }

    void keyboardAlone()
    {
        test::WindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        CustomerBar *bar = f.window->mainView()->customerBar();
        // Tab walks every control in the order it is seen: top to bottom, left to right in a row.
        QWidget *logo = f.window->mainView()->headerBar()->findChild<QAbstractButton *>();
        QVERIFY(logo);
        logo->setFocus(Qt::TabFocusReason);
        QList<QWidget *> order{logo};
        for (int i = 0; i < 200; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            if (QApplication::focusWidget() == logo)
                break;
            order.append(QApplication::focusWidget());
        }
        QCOMPARE(QApplication::focusWidget(), logo); // round the whole window and back
        const QList<QWidget *> bar_{bar->picker(),    bar->saveButton(),   bar->editButton(),
                                    bar->newButton(), bar->importButton(), bar->deleteButton()};
        QCOMPARE(order.mid(1, 6), bar_);
        QCOMPARE(order.last()->accessibleName(), u"brightfin.studio"_s); // the footer's logo
        QWidget *content = f.window->mainView()->scrollArea()->widget();
        for (qsizetype i = 1; i + 1 < order.size(); ++i) {
            // Positions in the whole column, whatever part of it is scrolled into view.
            const auto at = [&](QWidget *w) {
                return content->isAncestorOf(w) ? w->mapTo(content, QPoint(0, 0)) + QPoint(0, 52)
                                                : w->mapTo(f.window.get(), QPoint(0, 0)) + QPoint(0, 100000);
            };
            const QPoint a = at(order.at(i));
            const QPoint b = at(order.at(i + 1));
            const bool sameRow = qAbs(a.y() - b.y()) <= 8;
            QVERIFY2(
                sameRow ? b.x() > a.x() : b.y() > a.y(),
                qPrintable(order.at(i)->accessibleName() + u" → "_s + order.at(i + 1)->accessibleName()));
        }

        // Space on a focused button presses it.
        bar->newButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(bar->newButton(), Qt::Key_Space);
        QVERIFY(f.store->showNewProfile());
    }

    void deleteConfirmation_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("currentKnown");
        QTest::newRow("cancel") << false << true;
        QTest::newRow("delete") << true << true;
        QTest::newRow("cancel, no current customer") << false << false;
    }

    void deleteConfirmation()
    {
        QFETCH(bool, confirm);
        QFETCH(bool, currentKnown);
        test::WindowFixture f;
        const QList<Profile> list = customers({u"Café Nord"_s, u"Bäckerei Süd"_s});
        f.store->setProfiles(list);
        f.store->setCurrentID(currentKnown ? list.at(1).id : QUuid::createUuid());
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));

        f.store->setShowDelete(true);
        QMessageBox *box = f.window->mainView()->customerBar()->deleteAlert();
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QCOMPARE(box->text(), u"Sind Sie sicher?"_s);
        QCOMPARE(box->informativeText(), currentKnown ? u"„Bäckerei Süd“ wird aus Lumen Publish entfernt."_s
                                                      : u"„“ wird aus Lumen Publish entfernt."_s);
        const QList<QAbstractButton *> buttons = box->buttons();
        QCOMPARE(buttons.size(), 2);
        QAbstractButton *cancel = nullptr;
        QAbstractButton *remove = nullptr;
        for (QAbstractButton *b : buttons) {
            if (b->text() == u"Abbrechen"_s)
                cancel = b;
            if (b->text() == u"Löschen"_s)
                remove = b;
        }
        QVERIFY(cancel && remove);
        QCOMPARE(box->buttonRole(cancel), QMessageBox::RejectRole);
        QCOMPARE(box->buttonRole(remove), QMessageBox::DestructiveRole);
        // Reads as safe: cancelling is the default and Return's target without the violet look of the
        // window's action, deleting wears the error colour, and they stand in this order.
        QCOMPARE(box->defaultButton(), cancel);
        QCOMPARE(cancel->property(LumenStyle::primaryProperty), QVariant(false));
        QCOMPARE(remove->property(LumenStyle::primaryProperty), QVariant(false));
        QVERIFY(!cancel->property(LumenStyle::destructiveProperty).toBool());
        QVERIFY(remove->property(LumenStyle::destructiveProperty).toBool());
        QVERIFY2(cancel->mapTo(box, QPoint()).x() < remove->mapTo(box, QPoint()).x(),
                 "„Abbrechen“ stands before „Löschen“");

        QTest::mouseClick(confirm ? remove : cancel, Qt::LeftButton);
        QTRY_VERIFY(!f.store->showDelete());
        QCOMPARE(f.store->profiles().size(), confirm ? 1 : 2);
        QTRY_VERIFY(!f.window->mainView()->customerBar()->deleteAlert());
    }

    // A question about the shown customer ends unanswered when another one becomes the current
    // (a colleague deleted it, the settings switched the history): it never acts on that other one.
    void aCustomerDialogEndsWhenAnotherIsChosen_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("delete") << u"delete"_s;
        QTest::newRow("edit") << u"edit"_s;
    }

    void aCustomerDialogEndsWhenAnotherIsChosen()
    {
        QFETCH(QString, dialog);
        test::WindowFixture f;
        const QList<Profile> list = customers({u"Café Nord"_s, u"Bäckerei Süd"_s});
        f.store->setProfiles(list);
        f.store->setCurrentID(list.at(1).id);
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        CustomerBar *bar = f.window->mainView()->customerBar();
        if (dialog == u"delete"_s) {
            f.store->setShowDelete(true);
            QVERIFY(bar->deleteAlert());
            QTRY_VERIFY(bar->deleteAlert()->isVisible());
        } else {
            bar->setShowEdit(true);
            QVERIFY(f.window->sheets()->isShowingSheet());
        }

        f.store->setCurrentID(list.at(0).id);
        QTRY_VERIFY(!bar->deleteAlert() && !f.window->sheets()->isShowingSheet());
        QVERIFY(!f.store->showDelete());
        QVERIFY(!bar->showEdit());
        QCOMPARE(f.store->profiles(), list);
    }

    void quittingEndsEverySheet()
    {
        test::WindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        f.store->setShowSettings(true);
        f.store->setShowNewProfile(true); // waits behind the settings
        f.store->setShowDelete(true);
        QVERIFY(f.window->sheets()->isShowingSheet());
        QVERIFY(f.window->close());
        QVERIFY(!f.store->showSettings());
        QVERIFY(!f.store->showNewProfile());
        QTRY_VERIFY(!f.store->showDelete());
        QVERIFY(!f.window->sheets()->isShowingSheet());
    }

    void unreadableCustomerFileStillOpens()
    {
        QFile file(ProfileFile::path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{ kein json");
        file.close();
        test::WindowFixture f;
        f.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
        QCOMPARE(f.window->mainView()->customerBar()->picker()->count(), 1); // the starter customer
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    Theme::apply(app);
    controls::installAccessibility();
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainwindow.moc"
