/*
 * Exercises a control that offers several options side by side: the index it reports, the look of
 * an option, the sharing of the width, keyboard travel and accessibility. A mouse click, the Space
 * key and an accessible press come out as the activated signal carrying the option's index, and
 * the selection stays where setSelectedIndex put it. A disabled option is still an enabled Qt
 * widget, so it is the control that has to refuse it.
 */
#include "TestEnvironment.h"

#include "ui/controls/Seg.h"
#include "ui/controls/SegOption.h"
#include "ui/theme/Theme.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

using namespace lumen;
using namespace Qt::StringLiterals;

using Indexes = QList<int>;

namespace {

// Four entries, so the valid indexes are 0 to 3; the pixel sums in optionsShareTheWidth depend on
// this count.
const QStringList ratios{u"9:16"_s, u"4:5"_s, u"1:1"_s, u"16:9"_s};

// The cast is unchecked and relies on a valid index and on the buttons being SegOption objects. It
// is needed for isSelected and showsFocusRing, which QAbstractButton does not have.
SegOption *optionOf(const Seg &seg, int index)
{
    return static_cast<SegOption *>(seg.optionButton(index));
}

} // namespace

class TestSeg : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clicks_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<Indexes>("disabled");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<int>("activated"); // -1: no signal

        QTest::newRow("enabled option") << 0 << Indexes{} << 2 << 2;
        // Clicking the current option is reported again rather than swallowed.
        QTest::newRow("already selected option") << 1 << Indexes{} << 1 << 1;
        QTest::newRow("disabled option") << 0 << Indexes{1, 2, 3} << 2 << -1;
        // Being disabled outweighs being selected: the click gives no signal, yet option 2 stays
        // selected.
        QTest::newRow("selected and disabled option") << 2 << Indexes{2} << 2 << -1;
    }

    void clicks()
    {
        QFETCH(int, selected);
        QFETCH(Indexes, disabled);
        QFETCH(int, clicked);
        QFETCH(int, activated);

        Seg seg;
        seg.setOptions(ratios);
        // Indexes refer to the options, so those are set before the selection and the disabling.
        seg.setSelectedIndex(selected);
        for (int index : disabled)
            seg.setOptionEnabled(index, false);
        seg.resize(seg.sizeHint());
        seg.show();

        QSignalSpy spy(&seg, &Seg::activated);
        QTest::mouseClick(seg.optionButton(clicked), Qt::LeftButton);
        // A failed comparison leaves the slot, so the first() below is never called on an empty
        // spy.
        QCOMPARE(spy.size(), activated < 0 ? 0 : 1);
        if (activated >= 0)
            QCOMPARE(spy.first().first().toInt(), activated);
        // The control selects nothing by itself: the caller writes the store, which calls back.
        QCOMPARE(seg.selectedIndex(), selected);
        // Looks at the options themselves too, so a stale mark on another one would show even with
        // the right stored index.
        for (int i = 0; i < seg.count(); ++i)
            QCOMPARE(optionOf(seg, i)->isSelected(), i == selected);
    }

    void look_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<bool>("semibold");
        QTest::addColumn<qreal>("opacity");

        const QColor clear(Qt::transparent);
        QTest::newRow("selected") << true << true << QColor(Qt::white) << T::segment << true << 1.0;
        QTest::newRow("not selected") << false << true << T::grey << clear << false << 1.0;
        QTest::newRow("disabled") << false << false << T::grey << clear << false << 0.35;
        // Disabled does not take the selected look away; it only dims it.
        QTest::newRow("selected and disabled")
            << true << false << QColor(Qt::white) << T::segment << true << 0.35;
    }

    void look()
    {
        QFETCH(bool, selected);
        QFETCH(bool, enabled);
        QFETCH(QColor, text);
        QFETCH(QColor, fill);
        QFETCH(bool, semibold);
        QFETCH(qreal, opacity);

        const Seg::OptionLook look = Seg::look(selected, enabled);
        QCOMPARE(look.text, text);
        // Colours compare by their channels, so two invisible fills with different RGB values
        // would be unequal. Any fill with alpha 0 is therefore turned into the one colour the
        // table uses.
        QCOMPARE(look.fill.alpha() == 0 ? QColor(Qt::transparent) : look.fill, fill);
        QCOMPARE(look.weight == QFont::DemiBold, semibold);
        QCOMPARE(look.opacity, opacity);

        // The real option shows the tooltip only when disabled, and stays an enabled widget so
        // the tooltip really appears.
        Seg seg;
        seg.setOptions(ratios);
        // Option 1 is the one examined; when it is not to be selected, option 0 takes the
        // selection.
        seg.setSelectedIndex(selected ? 1 : 0);
        seg.setOptionEnabled(1, enabled);
        seg.resize(seg.sizeHint());
        seg.show();
        QAbstractButton *option = seg.optionButton(1);
        QVERIFY(option->isEnabled());
        const QString tip = enabled ? QString() : u"Story und Reel sind immer 9:16"_s;
        QCOMPARE(option->toolTip(), tip);
        if (!enabled) {
            const QPoint centre = option->rect().center();
            // Sent straight to the option, so the test does not depend on hovering or its delay.
            // sendEvent returns after delivery and does not take ownership, which allows an event
            // on the stack.
            QHelpEvent help(QEvent::ToolTip, centre, option->mapToGlobal(centre));
            QApplication::sendEvent(option, &help);
            QTRY_COMPARE(QToolTip::text(), tip);
            QToolTip::hideText();
        }
    }

    void optionsShareTheWidth()
    {
        Seg seg;
        seg.setOptions(ratios);
        // 403 less the two edges of 2 and three gaps of 2 leaves 393 for four options, or 98.25
        // each. With whole pixels that means three of 98 and one of 99.
        seg.resize(403, seg.sizeHint().height());
        seg.show();
        QCOMPARE(seg.height(), 32);
        int x = 2;
        for (int i = 0; i < seg.count(); ++i) {
            const QRect g = seg.optionButton(i)->geometry();
            QCOMPARE(g.x(), x);
            QCOMPARE(g.y(), 2);
            QCOMPARE(g.height(), 28);
            QVERIFY2(g.width() == 98 || g.width() == 99, qPrintable(QString::number(g.width())));
            // Each option has to start exactly one gap after the one before, wherever the extra
            // pixel went.
            x += g.width() + 2;
        }
        // The loop added a gap after the last option too; without it the row ends at 401, leaving
        // the right edge of 2.
        QCOMPARE(x - 2, 403 - 2);
    }

    void keyboard()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *before = new QPushButton(u"Davor"_s);
        auto *seg = new Seg;
        layout->addWidget(before);
        layout->addWidget(seg);
        seg->setOptions(ratios);
        // The selected option is also the disabled one, so Tab cannot rest on the selection and is
        // expected at option 0.
        seg->setOptionEnabled(1, false);
        seg->setSelectedIndex(1);
        window.show();
        window.activateWindow();
        // Key focus is dependable only in an active window, so nothing is typed before that.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        before->setFocus(Qt::OtherFocusReason);

        QSignalSpy spy(seg, &Seg::activated);
        // Focus has to arrive by a real Tab key, since the ring depends on how it was gained.
        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), seg->optionButton(0));
        QVERIFY(optionOf(*seg, 0)->showsFocusRing());

        // The arrow moves past the disabled option; Space activates the focused one.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), seg->optionButton(2));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toInt(), 2);

        // Focus taken with the mouse shows no ring.
        QTest::mouseClick(seg->optionButton(3), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), seg->optionButton(3));
        QVERIFY(!optionOf(*seg, 3)->showsFocusRing());
        // The same click that took the focus also activated option 3.
        QCOMPARE(spy.size(), 2);
    }

    void accessibility()
    {
        Seg seg;
        seg.setOptions(ratios);
        seg.setSelectedIndex(0);
        seg.setOptionEnabled(2, false);
        QSignalSpy spy(&seg, &Seg::activated);

        // The interfaces belong to the single option buttons, and the control is never shown: the
        // state has to be right without a visible window.
        QAccessibleInterface *selected = QAccessible::queryAccessibleInterface(seg.optionButton(0));
        QVERIFY(selected);
        QCOMPARE(selected->role(), QAccessible::RadioButton);
        QCOMPARE(selected->text(QAccessible::Name), u"9:16"_s);
        QVERIFY(selected->state().checked);
        QVERIFY(!selected->state().disabled);

        QAccessibleInterface *other = QAccessible::queryAccessibleInterface(seg.optionButton(1));
        QVERIFY(!other->state().checked);
        QVERIFY(other->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        other->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toInt(), 1);

        QAccessibleInterface *disabled = QAccessible::queryAccessibleInterface(seg.optionButton(2));
        // Has to come from the control's own state, since look() demands that the button itself
        // stays enabled.
        QVERIFY(disabled->state().disabled);
        QCOMPARE(disabled->text(QAccessible::Description), u"Story und Reel sind immer 9:16"_s);
        // The count stays at the one press of option 1, so assistive tools cannot get round the
        // disabling either.
        disabled->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(spy.size(), 1);
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    Theme::apply(app);
    TestSeg test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_seg.moc"
