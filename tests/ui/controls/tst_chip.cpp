/*
 * Checks a chip twice over: its static colour function against a table with the four combinations
 * of on and not connected, then live widgets for tooltip, height, font weight, input and
 * accessibility. The data slot hands its rows to the slot named like it without the suffix, so
 * both have to agree on column names and types. A mouse click, the Space key and the accessible
 * actions end in the clicked signal, while the on state is expected to stay as setOn left it.
 */
#include "TestEnvironment.h"

#include "ui/controls/Chip.h"
#include "ui/theme/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;

class TestChip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void states_data()
    {
        // QFETCH in states() looks these columns up by name and type, so renaming or retyping one
        // here alone stops the test at run time.
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("notConnected");
        QTest::addColumn<QColor>("dot");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("border");
        QTest::addColumn<QString>("toolTip");

        // The opacities are part of what is checked, while the base colours follow the theme.
        const QColor activeFill = Theme::withOpacity(T::purple, 0.28);
        const QColor activeBorder = Theme::withOpacity(T::purple2, 0.5);
        const QColor inactiveBorder = Theme::withOpacity(Qt::white, 0.06);
        const QString notConnected = u"Instagram ist noch nicht verbunden"_s;

        QTest::newRow("off") << false << false << T::dim << T::grey << T::button << inactiveBorder
                             << QString();
        QTest::newRow("on") << true << false << T::purple2 << T::lavender << activeFill << activeBorder
                            << QString();
        QTest::newRow("off, not connected")
            << false << true << T::warn << T::grey << T::button << inactiveBorder << notConnected;
        // The warning dot wins; text, fill and border stay those of an active chip.
        QTest::newRow("on, not connected")
            << true << true << T::warn << T::lavender << activeFill << activeBorder << notConnected;
    }

    void states()
    {
        QFETCH(bool, on);
        QFETCH(bool, notConnected);
        QFETCH(QColor, dot);
        QFETCH(QColor, text);
        QFETCH(QColor, fill);
        QFETCH(QColor, border);
        QFETCH(QString, toolTip);

        // The colours come from a static call, so they are compared as plain values without
        // painting a widget.
        const Chip::Colors colors = Chip::colors(on, notConnected);
        QCOMPARE(colors.dot, dot);
        QCOMPARE(colors.text, text);
        QCOMPARE(colors.fill, fill);
        QCOMPARE(colors.border, border);

        Chip chip(u"Instagram"_s);
        chip.setOn(on);
        chip.setNotConnected(notConnected);
        // A null QString equals an empty one here, so the connected rows demand that the chip has
        // no tooltip.
        QCOMPARE(chip.toolTip(), toolTip);
        QCOMPARE(chip.sizeHint().height(), 26);
        // The weight follows the on state alone: "on, not connected" still expects DemiBold.
        QCOMPARE(chip.font().weight(), on ? QFont::DemiBold : QFont::Normal);
    }

    void clickReportsWithoutToggling()
    {
        Chip chip(u"TikTok"_s);
        // mouseClick without a position aims at the widget's centre, so the chip gets its natural
        // size first.
        chip.resize(chip.sizeHint());
        chip.show();
        QSignalSpy spy(&chip, &QAbstractButton::clicked);
        QTest::mouseClick(&chip, Qt::LeftButton);
        QTest::keyClick(&chip, Qt::Key_Space);
        QCOMPARE(spy.size(), 2);
        QVERIFY(!chip.isOn()); // the caller decides
    }

    void accessibility()
    {
        Chip chip(u"Instagram"_s);
        QSignalSpy spy(&chip, &QAbstractButton::clicked);
        // Fetched once and asked again after the setters, so the interface has to read the chip's
        // current state.
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&chip);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::CheckBox);
        QCOMPARE(iface->text(QAccessible::Name), u"Instagram"_s);
        QVERIFY(iface->state().checkable);
        QVERIFY(!iface->state().checked);
        QVERIFY(iface->text(QAccessible::Description).isEmpty());

        chip.setOn(true);
        chip.setNotConnected(true);
        QVERIFY(iface->state().checked);
        QCOMPARE(iface->text(QAccessible::Description), u"Instagram ist noch nicht verbunden"_s);

        QAccessibleActionInterface *actions = iface->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        // Both action names lead to the same signal: one emission after the press, a second after
        // the toggle.
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(spy.size(), 1);
        actions->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(spy.size(), 2);
        QVERIFY(chip.isOn()); // still what the caller set
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    // Takes the application object, so it comes after it and before the test builds widgets.
    Theme::apply(app);
    TestChip test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_chip.moc"
