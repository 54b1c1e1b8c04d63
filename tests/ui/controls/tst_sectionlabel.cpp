/*
 * Checks which texts a section heading shows with and without a trailing note, and how far a card
 * insets its content. The heading is judged by its child labels, so the title goes in as "Kanäle"
 * and is expected in capitals.
 */
#include "TestEnvironment.h"

#include "ui/controls/LumenCard.h"
#include "ui/controls/SectionLabel.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

// Searches the children without regard to visibility, so a label that is merely hidden would still
// be listed. The list keeps the order found, which puts the title before the note.
QStringList texts(const QWidget &widget)
{
    QStringList result;
    for (const QLabel *label : widget.findChildren<QLabel *>())
        result.append(label->text());
    return result;
}

} // namespace

class TestSectionLabel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void trailing_data()
    {
        QTest::addColumn<QString>("trailing");
        QTest::addColumn<QStringList>("shown");

        // An empty note is no label at all, not an empty one.
        QTest::newRow("no note") << QString() << QStringList{u"KANÄLE"_s};
        QTest::newRow("note") << u"3 von 7"_s << QStringList{u"KANÄLE"_s, u"3 von 7"_s};
    }

    void trailing()
    {
        QFETCH(QString, trailing);
        QFETCH(QStringList, shown);

        SectionLabel label(u"Kanäle"_s, trailing);
        QCOMPARE(texts(label), shown);
        QCOMPARE(label.trailing(), trailing);

        // Changing the note afterwards gives the same result as building with it.
        SectionLabel changed(u"Kanäle"_s, trailing.isEmpty() ? u"vorher"_s : QString());
        // Starts from the opposite state: "vorher" has to disappear in the row without a note, and
        // a missing label has to appear in the other.
        changed.setTrailing(trailing);
        QCOMPARE(texts(changed), shown);
    }

    void cardPadding()
    {
        LumenCard card(true);
        auto *layout = new QVBoxLayout(&card);
        auto *content = new QWidget;
        content->setFixedSize(50, 20);
        layout->addWidget(content, 0, Qt::AlignLeft | Qt::AlignTop);
        card.resize(300, 100);
        card.show();
        // The position settles once events run, hence the retry. Top left alignment makes it equal
        // the padding.
        QTRY_COMPARE(content->pos(), QPoint(12, 12));
        QCOMPARE(card.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    Theme::apply(app);
    TestSectionLabel test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_sectionlabel.moc"
