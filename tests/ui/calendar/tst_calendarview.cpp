// The calendar driven as a user drives it, over a real store and a real history in Berlin's time
// zone: the week of the change to summer time, the month, what a screen reader hears of the cards,
// moving a post with the keyboard and what the feed answers, and the way back to the composer.
#include "MemoryCredentialStore.h"
#include "RecordingDesktop.h"
#include "TestEnvironment.h"

#include "app/CalendarFeed.h"
#include "app/PublishStore.h"
#include "history/HistoryStore.h"
#include "model/Secrets.h"
#include "ui/calendar/CalendarCard.h"
#include "ui/calendar/CalendarDays.h"
#include "ui/calendar/CalendarPage.h"
#include "ui/calendar/CustomerColors.h"
#include "ui/calendar/MonthView.h"
#include "ui/calendar/WeekView.h"
#include "ui/history/HistorySheet.h"
#include "ui/sheets/SheetHost.h"
#include "ui/theme/Theme.h"
#include "ui/window/MainView.h"
#include "ui/window/MainWindow.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <ctime>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

QDateTime utc(int y, int m, int d, int h, int min)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
}

// The week of the change to summer time (Sunday 29 March 2026, 02:00 → 03:00), seen on its Wednesday.
const QDateTime now = utc(2026, 3, 25, 9, 0);

} // namespace

class TestCalendarView : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    test::RecordingDesktop desktop;
    QNetworkAccessManager network;
    std::shared_ptr<test::MemoryCredentialStore> credentials;
    std::unique_ptr<HistoryStore> history;
    std::unique_ptr<PublishStore> store;
    std::unique_ptr<MainWindow> window;
    QUuid cafe;
    QUuid baeckerei;

    // A recorded post: planned at `when` when that lies ahead, else sent then.
    HistoryEntry record(const QUuid &customer, const QString &name, const QDateTime &when, const QString &caption,
                        QList<Channel> channels = {Channel::instagram, Channel::facebook}, bool failedX = false)
    {
        HistoryEntry e;
        e.created = when > now ? now.addDays(-1) : when;
        e.customerId = customer;
        e.customerName = name;
        e.caption = caption;
        e.channels = channels;
        e.state = HistoryEntry::State::done;
        e.servicePostId = u"svc-"_s + QUuid::createUuid().toString(QUuid::Id128);
        e.idempotencyKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
        if (when > now)
            e.schedule = when;
        for (Channel c : channels)
            e.outcomes.append({rawValue(c), !(failedX && c == Channel::x), {}, {}, {}});
        [&] { QVERIFY(history->record(e)); }();
        return e;
    }

    CalendarPage *openCalendar()
    {
        window->showCalendar();
        return window->calendar();
    }

    QList<CalendarCard *> cardsNamed(CalendarView *view, const QString &customer) const
    {
        QList<CalendarCard *> found;
        for (CalendarCard *card : view->cards()) {
            if (card->post().customerName == customer)
                found.append(card);
        }
        return found;
    }

    CalendarCard *cardWithText(CalendarView *view, const QString &text) const
    {
        for (CalendarCard *card : view->cards()) {
            if (card->post().text == text)
                return card;
        }
        return nullptr;
    }

private Q_SLOTS:
    void init()
    {
        test::resetUserState();
        credentials = std::make_shared<test::MemoryCredentialStore>(); // no key: the feed's quiet note
        Secrets::install(credentials);
        history = std::make_unique<HistoryStore>(
            folder.filePath(u"verlauf-%1.sqlite3"_s.arg(QUuid::createUuid().toString(QUuid::Id128))));
        PublishStore::Services services{&desktop, &network};
        services.addresses.apiRoot = QUrl(u"http://127.0.0.1:9/api"_s);
        services.clock = [] { return now; };
        services.history = history.get();
        store = std::make_unique<PublishStore>(services);
        store->addProfile(u"Café Nord"_s, QString());
        cafe = store->currentID().value();
        store->addProfile(u"Bäckerei Süd"_s, QString());
        baeckerei = store->currentID().value();
        window = std::make_unique<MainWindow>(*store);
        window->resize(900, 900);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    void cleanup()
    {
        window.reset();
        store.reset();
        history.reset();
    }

    void weekTitles_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("title");
        QTest::newRow("one month") << QDate(2026, 12, 17) << u"KW 51 · 14.–20. Dezember 2026"_s;
        QTest::newRow("two months") << QDate(2026, 7, 29) << u"KW 31 · 27. Juli – 2. August 2026"_s;
        QTest::newRow("two years") << QDate(2027, 1, 1) << u"KW 53 · 28.12.2026 – 3.1.2027"_s;
        QTest::newRow("sunday is the week's last day") << QDate(2026, 3, 29) << u"KW 13 · 23.–29. März 2026"_s;
    }

    void weekTitles()
    {
        QFETCH(QDate, day);
        QFETCH(QString, title);
        QCOMPARE(CalendarDays::weekTitle(CalendarDays::mondayOf(day)), title);
        CalendarPage *page = openCalendar();
        page->showDay(day);
        QCOMPARE(page->title()->text(), title);
    }

    void menuItemOpensAndEscapeCloses()
    {
        QAction *item = nullptr;
        QList<QKeySequence> others;
        for (QAction *menu : window->menuBar()->actions()) {
            for (QAction *action : menu->menu()->actions()) {
                if (action->text() == u"Kalender"_s)
                    item = action;
                else
                    others += action->shortcuts();
            }
        }
        QVERIFY(item);
        QCOMPARE(item->shortcut(), QKeySequence(u"Ctrl+Shift+K"_s));
        QVERIFY(!others.contains(item->shortcut()));
        // Not a text field's own key either.
        for (auto key : {QKeySequence::DeleteEndOfLine, QKeySequence::Cut, QKeySequence::Copy, QKeySequence::Paste})
            QVERIFY(!QKeySequence::keyBindings(key).contains(item->shortcut()));
        item->trigger();
        QVERIFY(window->calendar());
        QVERIFY(window->calendar()->isVisible());
        QVERIFY(!window->mainView()->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!window->calendar());
        QVERIFY(window->mainView()->isVisible());
        // "Schließen" too.
        item->trigger();
        QPushButton *close = nullptr;
        for (QPushButton *b : window->calendar()->findChildren<QPushButton *>())
            close = b->text() == u"Schließen"_s ? b : close;
        QVERIFY(close);
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!window->calendar());
    }

    void spanIsLocalDaysInUtc()
    {
        CalendarPage *page = openCalendar();
        // Monday 23 March 00:00 CET to Monday 30 March 00:00 CEST: 167 hours.
        QCOMPARE(page->feed().from(), utc(2026, 3, 22, 23, 0));
        QCOMPARE(page->feed().to(), utc(2026, 3, 29, 22, 0));
        page->setMode(CalendarPage::Mode::month);
        QCOMPARE(page->title()->text(), u"März 2026"_s);
        // The grid from Monday 23 February to Sunday 5 April.
        QCOMPARE(page->feed().from(), utc(2026, 2, 22, 23, 0));
        QCOMPARE(page->feed().to(), utc(2026, 4, 5, 22, 0));
        QCOMPARE(page->note(), u"Ohne API-Schlüssel zeigt der Kalender nur die Beiträge dieses Rechners."_s);
    }

    void cardsAtTheirLocalHour_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QDate>("shownDay");
        QTest::addColumn<int>("column");
        QTest::addColumn<QTime>("local");
        QTest::newRow("winter time, sent") << utc(2026, 3, 23, 17, 0) << QDate(2026, 3, 23) << 0 << QTime(18, 0);
        QTest::newRow("winter time, planned") << utc(2026, 3, 27, 17, 0) << QDate(2026, 3, 23) << 4 << QTime(18, 0);
        QTest::newRow("just before the change") << utc(2026, 3, 29, 0, 30) << QDate(2026, 3, 23) << 6 << QTime(1, 30);
        QTest::newRow("just after the change") << utc(2026, 3, 29, 1, 15) << QDate(2026, 3, 23) << 6 << QTime(3, 15);
        QTest::newRow("summer time") << utc(2026, 3, 29, 16, 0) << QDate(2026, 3, 23) << 6 << QTime(18, 0);
        QTest::newRow("next week, summer time") << utc(2026, 3, 30, 16, 0) << QDate(2026, 3, 30) << 0 << QTime(18, 0);
        // A day starts at its local midnight, whichever side of the change it lies.
        QTest::newRow("midnight, winter time") << utc(2026, 3, 22, 23, 0) << QDate(2026, 3, 23) << 0 << QTime(0, 0);
        QTest::newRow("late on the Sunday of the change")
            << utc(2026, 3, 29, 21, 0) << QDate(2026, 3, 23) << 6 << QTime(23, 0);
        QTest::newRow("midnight, summer time") << utc(2026, 3, 29, 22, 0) << QDate(2026, 3, 30) << 0 << QTime(0, 0);
        QTest::newRow("back to winter time") << utc(2026, 10, 25, 17, 0) << QDate(2026, 10, 19) << 6 << QTime(18, 0);
        QTest::newRow("the hour twice, first") << utc(2026, 10, 25, 0, 30) << QDate(2026, 10, 19) << 6 << QTime(2, 30);
        QTest::newRow("the hour twice, second") << utc(2026, 10, 25, 1, 30) << QDate(2026, 10, 19) << 6 << QTime(2, 30);
    }

    void cardsAtTheirLocalHour()
    {
        QFETCH(QDateTime, when);
        QFETCH(QDate, shownDay);
        QFETCH(int, column);
        QFETCH(QTime, local);
        record(cafe, u"Café Nord"_s, when, u"Herbstmarkt"_s);
        CalendarPage *page = openCalendar();
        page->showDay(shownDay);
        WeekView *week = page->weekView();
        QCOMPARE(week->cards().size(), 1);
        CalendarCard *card = week->cards().constFirst();
        QCOMPARE(card->post().when, when);
        QCOMPARE(card->geometry().top(), WeekView::yOf(local));
        QVERIFY(week->dayColumn(column).contains(card->geometry().center()));
        QVERIFY(card->accessibleName().contains(CalendarDays::weekdayShort(shownDay.addDays(column)) + u' ' +
                                                local.toString(u"HH:mm"_s)));
    }

    void accessibleNames_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QList<Channel>>("channels");
        QTest::addColumn<bool>("failedX");
        QTest::addColumn<QString>("name");
        QTest::newRow("planned") << utc(2026, 3, 26, 17, 0) << QList{Channel::instagram, Channel::facebook} << false
                                 << u"Café Nord, Do 18:00, geplant: Instagram, Facebook"_s;
        QTest::newRow("sent") << utc(2026, 3, 24, 7, 30) << QList{Channel::linkedin} << false
                              << u"Café Nord, Di 08:30, gesendet: LinkedIn"_s;
        QTest::newRow("failed") << utc(2026, 3, 23, 11, 5) << QList{Channel::instagram, Channel::x} << true
                                << u"Café Nord, Mo 12:05, fehlgeschlagen: Instagram, X"_s;
        QTest::newRow("summer time") << utc(2026, 3, 29, 16, 0) << QList{Channel::threads} << false
                                     << u"Café Nord, So 18:00, geplant: Threads"_s;
    }

    void accessibleNames()
    {
        QFETCH(QDateTime, when);
        QFETCH(QList<Channel>, channels);
        QFETCH(bool, failedX);
        QFETCH(QString, name);
        record(cafe, u"Café Nord"_s, when, u"Text"_s, channels, failedX);
        CalendarPage *page = openCalendar();
        QCOMPARE(page->weekView()->cards().size(), 1);
        CalendarCard *card = page->weekView()->cards().constFirst();
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(card);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        QVERIFY(accessible->state().focusable);
        QCOMPARE(accessible->role(), QAccessible::Button);
    }

    void tabAndArrowsMoveBetweenCards()
    {
        record(cafe, u"Café Nord"_s, utc(2026, 3, 26, 9, 0), u"Erster"_s);
        record(baeckerei, u"Bäckerei Süd"_s, utc(2026, 3, 26, 14, 0), u"Zweiter"_s);
        record(cafe, u"Café Nord"_s, utc(2026, 3, 27, 8, 0), u"Dritter"_s);
        CalendarPage *page = openCalendar();
        const QList<CalendarCard *> cards = page->weekView()->cards();
        QCOMPARE(cards.size(), 3);
        cards.at(0)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(cards.at(0), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), cards.at(1));
        QTest::keyClick(cards.at(1), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), cards.at(2));
        QTest::keyClick(cards.at(2), Qt::Key_Left);
        QCOMPARE(QApplication::focusWidget(), cards.at(1));
    }

    void keyboardMove_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QDateTime>("target");
        QTest::newRow("a day later") << utc(2026, 3, 26, 17, 0) << QList<int>{Qt::Key_Right} << utc(2026, 3, 27, 17, 0);
        QTest::newRow("half an hour earlier") << utc(2026, 3, 26, 17, 0) << QList<int>{Qt::Key_Up, Qt::Key_Up}
                                              << utc(2026, 3, 26, 16, 30);
        QTest::newRow("a day back, a quarter later")
            << utc(2026, 3, 27, 17, 0) << QList<int>{Qt::Key_Left, Qt::Key_Down} << utc(2026, 3, 26, 17, 15);
        // Friday 18:00 in winter time to Monday 18:00 in summer time: an hour less in UTC.
        QTest::newRow("over the change to summer time")
            << utc(2026, 3, 27, 17, 0) << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Right}
            << utc(2026, 3, 30, 16, 0);
    }

    void keyboardMove()
    {
        QFETCH(QDateTime, when);
        QFETCH(QList<int>, keys);
        QFETCH(QDateTime, target);
        const HistoryEntry entry = record(cafe, u"Café Nord"_s, when, u"Verschiebbar"_s);
        CalendarPage *page = openCalendar();
        WeekView *week = page->weekView();
        QSignalSpy asked(week, &CalendarView::moveRequested);
        CalendarCard *card = week->cards().constFirst();
        QVERIFY(card->post().movable());
        card->setFocus(Qt::TabFocusReason);
        for (int key : keys)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);
        auto *moving = qobject_cast<CalendarCard *>(QApplication::focusWidget());
        QVERIFY(moving);
        QCOMPARE(moving->pending(), std::optional(target));
        QVERIFY(moving->accessibleDescription().startsWith(u"Wird verschoben auf "_s));
        QCOMPARE(asked.count(), 0);
        QTest::keyClick(moving, Qt::Key_Return);
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.at(0).at(0).value<CalendarPost>().entryId, std::optional(entry.id));
        QCOMPARE(asked.at(0).at(1).toDateTime(), target);
        // Without a key the feed refuses: the sentence in the status line, the card where it was.
        QTRY_VERIFY(!page->status().isEmpty());
        QCOMPARE(page->status(), u"Posting-Dienst noch nicht verbunden (Einstellungen › API-Schlüssel)."_s);
        CalendarCard *after = week->cards().constFirst();
        QCOMPARE(after->post().when, when);
        QVERIFY(!after->pending());
        QVERIFY(!after->waiting());
    }

    void dragToAnotherDayAndTime()
    {
        record(cafe, u"Café Nord"_s, utc(2026, 3, 26, 9, 0), u"Zum Ziehen"_s);
        CalendarPage *page = openCalendar();
        WeekView *week = page->weekView();
        QSignalSpy asked(week, &CalendarView::moveRequested);
        CalendarCard *card = week->cards().constFirst();
        const QPoint grip(5, 5);
        const auto send = [&](QEvent::Type type, const QPoint &inView, Qt::MouseButtons buttons) {
            const QPoint local = card->mapFrom(week, inView);
            QMouseEvent event(type, local, card->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(card, &event);
        };
        const QPoint start = card->mapTo(week, grip);
        // Friday, a little after 14:00: snapped to 14:00 local, 13:00 UTC.
        const QPoint drop(week->dayColumn(4).center().x(), WeekView::yOf(QTime(14, 0)) + grip.y() + 3);
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        send(QEvent::MouseMove, (start + drop) / 2, Qt::LeftButton);
        send(QEvent::MouseMove, drop, Qt::LeftButton);
        QCOMPARE(week->cards().constFirst()->pending(), std::optional(utc(2026, 3, 27, 13, 0)));
        send(QEvent::MouseButtonRelease, drop, Qt::NoButton);
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.at(0).at(1).toDateTime(), utc(2026, 3, 27, 13, 0));
        // Refused without a key: back where it was.
        QTRY_VERIFY(!page->status().isEmpty());
        QCOMPARE(week->cards().constFirst()->geometry().top(), WeekView::yOf(QTime(10, 0)));
    }

    void escapeCancelsAndThePastIsRefused()
    {
        record(cafe, u"Café Nord"_s, utc(2026, 3, 26, 8, 0), u"Morgen früh"_s);
        CalendarPage *page = openCalendar();
        WeekView *week = page->weekView();
        QSignalSpy asked(week, &CalendarView::moveRequested);
        CalendarCard *card = week->cards().constFirst();
        card->setFocus(Qt::TabFocusReason);
        QTest::keyClick(card, Qt::Key_Right, Qt::AltModifier);
        QVERIFY(week->cards().constFirst()->pending());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!week->cards().constFirst()->pending());
        QVERIFY(window->calendar()); // the first Escape only ends the move
        QCOMPARE(asked.count(), 0);
        // Two days back is yesterday: the feed's own sentence.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::AltModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(asked.count(), 1);
        QTRY_COMPARE(page->status(),
                     u"Der Zeitpunkt liegt in der Vergangenheit – der Posting-Dienst würde sofort veröffentlichen."_s);
        QCOMPARE(week->cards().constFirst()->post().when, utc(2026, 3, 26, 8, 0));
    }

    void aSentPostDoesNotMove()
    {
        record(cafe, u"Café Nord"_s, utc(2026, 3, 24, 8, 0), u"Schon draußen"_s);
        CalendarPage *page = openCalendar();
        CalendarCard *card = page->weekView()->cards().constFirst();
        QVERIFY(!card->post().movable());
        card->setFocus(Qt::TabFocusReason);
        QTest::keyClick(card, Qt::Key_Right, Qt::AltModifier);
        QVERIFY(!page->weekView()->cards().constFirst()->pending());
    }

    void sameCustomerWithinAnHour()
    {
        record(cafe, u"Café Nord"_s, utc(2026, 3, 26, 9, 0), u"Eins"_s);
        record(cafe, u"Café Nord"_s, utc(2026, 3, 26, 9, 40), u"Zwei"_s);
        record(baeckerei, u"Bäckerei Süd"_s, utc(2026, 3, 26, 9, 20), u"Andere"_s);
        record(cafe, u"Café Nord"_s, utc(2026, 3, 26, 12, 0), u"Später"_s);
        CalendarPage *page = openCalendar();
        WeekView *week = page->weekView();
        for (const QString &text : {u"Eins"_s, u"Zwei"_s}) {
            CalendarCard *card = cardWithText(week, text);
            QVERIFY(card);
            QVERIFY(card->crowded());
            QVERIFY(card->accessibleDescription().contains(
                u"Weniger als eine Stunde neben einem anderen Beitrag desselben Kunden"_s));
        }
        QVERIFY(!cardWithText(week, u"Andere"_s)->crowded());
        QVERIFY(!cardWithText(week, u"Später"_s)->crowded());
    }

    void twoPostsAtTheSameMinuteAndAnEmptyDay()
    {
        record(cafe, u"Café Nord"_s, utc(2026, 3, 26, 17, 0), u"Café"_s);
        record(baeckerei, u"Bäckerei Süd"_s, utc(2026, 3, 26, 17, 0), u"Bäckerei"_s);
        CalendarPage *page = openCalendar();
        WeekView *week = page->weekView();
        CalendarCard *first = cardWithText(week, u"Café"_s);
        CalendarCard *second = cardWithText(week, u"Bäckerei"_s);
        QVERIFY(first && second);
        QVERIFY(first->isVisible() && second->isVisible());
        QVERIFY(!first->geometry().intersects(second->geometry()));
        QCOMPARE(first->geometry().top(), second->geometry().top());
        // Different customers, different colours; the same minute is no crowding.
        QVERIFY(!first->crowded());
        // Monday has nothing.
        for (CalendarCard *card : week->cards())
            QVERIFY(!week->dayColumn(0).intersects(card->geometry()));
        page->setMode(CalendarPage::Mode::month);
        MonthView *month = page->monthView();
        QCOMPARE(month->cards().size(), 2);
        const QRect thursday = month->dayCell(int(month->firstDay().daysTo(QDate(2026, 3, 26))));
        const QRect monday = month->dayCell(int(month->firstDay().daysTo(QDate(2026, 3, 23))));
        for (CalendarCard *card : month->cards()) {
            QVERIFY(thursday.contains(card->geometry().center()));
            QVERIFY(!monday.intersects(card->geometry()));
        }
        page->step(1); // April: nothing there
        QVERIFY(month->cards().isEmpty());
        QCOMPARE(page->title()->text(), u"April 2026"_s);
    }

    void monthCountsWhatDoesNotFit()
    {
        for (int i = 0; i < 12; ++i)
            record(i % 2 ? cafe : baeckerei, i % 2 ? u"Café Nord"_s : u"Bäckerei Süd"_s, utc(2026, 3, 27, 6 + i, 0),
                   u"Beitrag %1"_s.arg(i));
        CalendarPage *page = openCalendar();
        page->setMode(CalendarPage::Mode::month);
        MonthView *month = page->monthView();
        const QDate friday(2026, 3, 27);
        QVERIFY(month->hiddenOn(friday) > 0);
        QCOMPARE(month->cards().size() + month->hiddenOn(friday), 12);
    }

    void colorsKeepTextReadable()
    {
        for (const QColor &color : CustomerColors::palette()) {
            QVERIFY2(CustomerColors::contrast(color, T::text) >= 4.5, qPrintable(color.name()));
            // A sent post's darker card too.
            QVERIFY(CustomerColors::contrast(color.darker(125), T::text) >= 4.5);
            // And the card stands out from the window.
            QVERIFY(CustomerColors::contrast(color, T::window) >= 1.6);
        }
        const CustomerColors colors(store->profiles());
        CalendarPost a;
        a.customerId = cafe;
        CalendarPost b;
        b.customerId = baeckerei;
        QVERIFY(colors.colorFor(a) != colors.colorFor(b));
    }

    void openingShowsTheHistoryDetails()
    {
        const HistoryEntry entry = record(cafe, u"Café Nord"_s, utc(2026, 3, 26, 17, 0), u"Details bitte"_s);
        CalendarPage *page = openCalendar();
        CalendarCard *card = page->weekView()->cards().constFirst();
        card->setFocus(Qt::TabFocusReason);
        QTest::keyClick(card, Qt::Key_Return);
        auto *sheet = qobject_cast<HistorySheet *>(window->sheets()->current());
        QVERIFY(sheet);
        QVERIFY(sheet->opened());
        QCOMPARE(sheet->opened()->id, entry.id);
        sheet->dismiss();
        QVERIFY(window->calendar());
    }

    void newPostInAnEmptySlot()
    {
        CalendarPage *page = openCalendar();
        page->setCustomer(cafe);
        WeekView *week = page->weekView();
        week->setFocus(Qt::TabFocusReason);
        week->setSlot(QDateTime(QDate(2026, 3, 27), QTime(10, 0), Qt::LocalTime));
        QTest::keyClick(week, Qt::Key_Down); // half an hour later
        QTest::keyClick(week, Qt::Key_Return);
        QVERIFY(!window->calendar());
        QCOMPARE(store->currentID(), std::optional(cafe));
        QCOMPARE(store->when(), When::later);
        QCOMPARE(store->scheduleDate(), utc(2026, 3, 27, 9, 30));
    }

    void aSlotInThePastStartsNothing()
    {
        CalendarPage *page = openCalendar();
        page->newPostAt(utc(2026, 3, 24, 9, 0));
        QVERIFY(window->calendar());
        QVERIFY(!page->status().isEmpty());
        QCOMPARE(store->when(), When::now);
    }

    void customerFilter()
    {
        record(cafe, u"Café Nord"_s, utc(2026, 3, 26, 9, 0), u"Café"_s);
        record(baeckerei, u"Bäckerei Süd"_s, utc(2026, 3, 26, 14, 0), u"Bäckerei"_s);
        CalendarPage *page = openCalendar();
        QCOMPARE(page->customers()->itemText(0), u"Alle Kunden"_s);
        QCOMPARE(page->weekView()->cards().size(), 2);
        page->setCustomer(baeckerei);
        QCOMPARE(page->weekView()->cards().size(), 1);
        QCOMPARE(page->weekView()->cards().constFirst()->post().text, u"Bäckerei"_s);
        page->setCustomer(std::nullopt);
        QCOMPARE(page->weekView()->cards().size(), 2);
    }
};

int main(int argc, char *argv[])
{
    // A fixed time zone with a change to summer time, before anything reads the local time.
    qputenv("TZ", "Europe/Berlin");
    tzset();
    test::isolateFolders();
    QApplication app(argc, argv);
    Theme::apply(app);
    TestCalendarView test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_calendarview.moc"
