/*
 * Checks how the section for the posting time keeps its picker in step with the store, and which
 * moments it lets a user plan. The picker is compared with the store in UTC. Its lower limit comes
 * from earliestPlannable, which one table tests with fixed times, while the other tests run
 * against the real clock.
 */
#include "SectionFixture.h"

#include "ui/composer/WhenSection.h"
#include "ui/controls/Seg.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTimeEdit>
#include <QTime>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;

class TestWhenSection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pickerOnlyForLater()
    {
        test::SectionFixture f;
        WhenSection section(*f.store);
        QCOMPARE(section.seg()->options(), (QStringList{u"Sofort"_s, u"Planen"_s}));
        QVERIFY(!section.picker()->isVisibleTo(&section));
        QTest::mouseClick(section.seg()->optionButton(1), Qt::LeftButton);
        QCOMPARE(f.store->when(), When::later);
        QVERIFY(section.picker()->isVisibleTo(&section));
        QCOMPARE(section.picker()->displayFormat(), u"dd.MM.yyyy HH:mm"_s);
        QCOMPARE(section.picker()->locale().name(), u"de_DE"_s);
    }

    void pickerShowsAndWritesTheMoment()
    {
        test::SectionFixture f;
        f.store->setWhen(When::later);
        // Two days ahead is well above the picker's minimum, so the value is not raised to it. It
        // is stored before the section is built, which makes the picker load it at the start.
        const QDateTime planned = QDateTime::currentDateTimeUtc().addDays(2);
        f.store->setScheduleDate(planned);
        WhenSection section(*f.store);
        QDateTimeEdit *picker = section.picker();
        QCOMPARE(picker->dateTime().toUTC(), planned);
        // Holds only if the minimum is a whole minute. From 10:02:00, going back 60 s and asking
        // again gives 10:02:00; from 10:02:30 it would give 10:03:00.
        QCOMPARE(picker->minimumDateTime(), WhenSection::earliestPlannable(picker->minimumDateTime().addSecs(-60)));
        // One minute of distance plus rounding up to the next whole minute comes to less than two
        // minutes, or 120 s.
        QVERIFY(QDateTime::currentDateTime().secsTo(picker->minimumDateTime()) <= 120);

        const QDateTime later = picker->dateTime().addSecs(3600);
        // A change in the picker must reach the store as the same moment in UTC.
        picker->setDateTime(later);
        QCOMPARE(f.store->scheduleDate(), later.toUTC());
        QCOMPARE(f.store->scheduleDate().toMSecsSinceEpoch(), later.toMSecsSinceEpoch());

        // Nothing before now can be picked.
        picker->setDateTime(QDateTime::currentDateTime().addDays(-3));
        // The picker raises the value to its minimum, and the raised value is what reaches the
        // store. The 60 s leave room for time passing during the test.
        QVERIFY(f.store->scheduleDate() >= QDateTime::currentDateTimeUtc().addSecs(-60));
    }

    void earliestIsTheNextWholeMinuteAMinuteAway_data()
    {
        QTest::addColumn<QTime>("now");
        QTest::addColumn<QTime>("earliest");
        // Adding a minute gives 10:01:00, already whole, so nothing is rounded.
        QTest::newRow("on the minute") << QTime(10, 0, 0) << QTime(10, 1, 0);
        // A single millisecond is enough to round up: 10:01:00.001 becomes 10:02:00.
        QTest::newRow("just past it") << QTime(10, 0, 0, 1) << QTime(10, 2, 0);
        QTest::newRow("half a minute") << QTime(10, 0, 30) << QTime(10, 2, 0);
        QTest::newRow("just before the next") << QTime(10, 0, 59, 999) << QTime(10, 2, 0);
        QTest::newRow("over midnight") << QTime(23, 59, 30) << QTime(0, 1, 0);
    }

    void earliestIsTheNextWholeMinuteAMinuteAway()
    {
        QFETCH(QTime, now);
        QFETCH(QTime, earliest);
        const QDate day(2025, 3, 14);
        const QDateTime at(day, now);
        // The rows hold only times of day, so an earliest time smaller than now means the next
        // day: 23:59:30 plus a minute is 0:00:30, rounded up to 0:01.
        const QDateTime expected(earliest < now ? day.addDays(1) : day, earliest);
        QCOMPARE(WhenSection::earliestPlannable(at), expected);
    }

    // Choosing the earliest moment the picker offers never plans into the past-time warning.
    void earliestChoiceRaisesNoWarning()
    {
        test::SectionFixture f;
        f.store->setWhen(When::later);
        WhenSection section(*f.store);
        QDateTimeEdit *picker = section.picker();
        // Shown and focused, unlike in the other tests, so the picker is changed while it can hold
        // the focus as it does for a user.
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section));
        picker->setFocus();
        picker->setDateTime(QDateTime::currentDateTime().addDays(-1)); // held at the earliest value
        QCOMPARE(picker->dateTime(), picker->minimumDateTime());
        // The store must hold the raised value too, because its notes are checked next.
        QCOMPARE(f.store->scheduleDate(), picker->minimumDateTime().toUTC());
        // On failure the message lists all notes, joined into one line.
        QVERIFY2(!f.store->notes().contains(u"Der geplante Zeitpunkt liegt in der Vergangenheit."_s),
                 qPrintable(f.store->notes().join(u" | "_s)));
    }
};

int main(int argc, char *argv[])
{
    // Comes before the application object and the first fixture, so both start with the folders
    // already isolated.
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    Theme::apply(app);
    TestWhenSection test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_whensection.moc"
