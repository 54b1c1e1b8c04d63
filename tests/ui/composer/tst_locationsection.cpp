#include "SectionFixture.h"

#include "ui/composer/LocationSection.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;

class TestLocationSection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fieldIsBoundBothWays()
    {
        test::SectionFixture f;
        f.store->setLocation(u"@seestadt"_s);
        LocationSection section(*f.store);
        QLineEdit *field = section.field();
        QCOMPARE(field->placeholderText(), u"@seitenname des Ortes, z. B. @seestadt"_s);
        QCOMPARE(field->text(), u"@seestadt"_s);

        field->setCursorPosition(1);
        QTest::keyClicks(field, u"neue"_s);
        QCOMPARE(f.store->location(), u"@neueseestadt"_s);
        QCOMPARE(field->cursorPosition(), 5);

        f.store->setLocation(QString());
        QCOMPARE(field->text(), QString());
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    Theme::apply(app);
    TestLocationSection test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_locationsection.moc"
