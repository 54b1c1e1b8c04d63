#include "SectionFixture.h"

#include "ui/composer/WhenSection.h"
#include "ui/controls/Seg.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTimeEdit>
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
        const QDateTime planned = QDateTime::currentDateTimeUtc().addDays(2);
        f.store->setScheduleDate(planned);
        WhenSection section(*f.store);
        QDateTimeEdit *picker = section.picker();
        QCOMPARE(picker->dateTime().toUTC(), planned);
        QVERIFY(picker->minimumDateTime() <= QDateTime::currentDateTime());
        QVERIFY(picker->minimumDateTime().secsTo(QDateTime::currentDateTime()) < 60);

        const QDateTime later = picker->dateTime().addSecs(3600);
        picker->setDateTime(later);
        QCOMPARE(f.store->scheduleDate(), later.toUTC());
        QCOMPARE(f.store->scheduleDate().toMSecsSinceEpoch(), later.toMSecsSinceEpoch());

        // Nothing before now can be picked.
        picker->setDateTime(QDateTime::currentDateTime().addDays(-3));
        QVERIFY(f.store->scheduleDate() >= QDateTime::currentDateTimeUtc().addSecs(-60));
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    Theme::apply(app);
    TestWhenSection test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_whensection.moc"
