/*
 * Checks a wrapping layout first through its static functions, measure for the total size and
 * place for the child rectangles, and then through real widgets. The tables spell out their
 * results with a spacing of 8. The widget slot takes its expected values from the static functions
 * instead, so it proves that the layout agrees with them, while the wrapping rule itself is pinned
 * down by the tables.
 */
#include "TestEnvironment.h"

#include "ui/controls/FlowLayout.h"
#include "ui/theme/Theme.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <optional>

using namespace lumen;

using Sizes = QList<QSize>;
using Rects = QList<QRect>;

class TestFlowLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void measure_data()
    {
        QTest::addColumn<Sizes>("sizes");
        QTest::addColumn<int>("available"); // -1: the width is left open
        QTest::addColumn<QSize>("expected");
        const int open = -1;

        QTest::newRow("no children, open width") << Sizes{} << open << QSize(0, 0);
        // The answer is the room the rows take, not the width offered, so 120 still gives a width
        // of 0.
        QTest::newRow("no children, given width") << Sizes{} << 120 << QSize(0, 0);
        // One row: the widths plus the spacing between them, none after the last.
        QTest::newRow("open width is a single row")
            << Sizes{{40, 20}, {60, 26}, {30, 10}} << open << QSize(40 + 8 + 60 + 8 + 30, 26);
        // The first two fill 6000 + 8 + 3992 = 10000 exactly and stay together; the third would
        // end at 10009 and starts a second row, giving 12 + 8 + 14 = 34 in height.
        QTest::newRow("open width wraps only past 10000")
            << Sizes{{6000, 10}, {3992, 12}, {1, 14}} << open << QSize(6000 + 8 + 3992, 12 + 8 + 14);
        // 40 + 8 + 60 = 108, so a row may end exactly on the limit. With 107 in the next case the
        // second child moves down and the width drops to 60, that of the widest row.
        QTest::newRow("exact fit stays in the row") << Sizes{{40, 20}, {60, 20}} << 108 << QSize(108, 20);
        QTest::newRow("one pixel short wraps") << Sizes{{40, 20}, {60, 20}} << 107 << QSize(60, 20 + 8 + 20);
        // A child wider than the width sits alone and is not shrunk; the answer keeps to the width.
        QTest::newRow("wider child alone, next on a new row")
            << Sizes{{150, 20}, {30, 10}} << 100 << QSize(100, 20 + 8 + 10);
        // The 120 wide child leaves the first row because 50 + 8 + 120 exceeds 100. It is too wide
        // for its new row as well but stays there, so no empty row appears.
        QTest::newRow("first child of a row never wraps")
            << Sizes{{50, 10}, {120, 30}, {20, 10}} << 100 << QSize(100, 10 + 8 + 30 + 8 + 10);
        // 30 + 8 + 30 = 68 fits into 70, a third child would need 106. The second row starts below
        // the 40 high child, not below the last one.
        QTest::newRow("a row is as tall as its tallest child")
            << Sizes{{30, 10}, {30, 40}, {30, 20}} << 70 << QSize(68, 40 + 8 + 20);
    }

    void measure()
    {
        QFETCH(Sizes, sizes);
        QFETCH(int, available);
        QFETCH(QSize, expected);
        // Only a negative number means an open width; 0 would be passed on as a real limit.
        const std::optional<int> width = available < 0 ? std::nullopt : std::optional(available);
        QCOMPARE(FlowLayout::measure(sizes, width, 8), expected);
    }

    void place_data()
    {
        QTest::addColumn<Sizes>("sizes");
        QTest::addColumn<QRect>("bounds");
        QTest::addColumn<Rects>("expected");

        QTest::newRow("no children") << Sizes{} << QRect(0, 0, 100, 100) << Rects{};
        // The second child starts at 10 + 40 + 8 = 58, and both keep the top edge of 5.
        QTest::newRow("one row from the bounds' corner")
            << Sizes{{40, 20}, {60, 26}} << QRect(10, 5, 300, 100) << Rects{{10, 5, 40, 20}, {58, 5, 60, 26}};
        // The limit counts from the left edge of the bounds: 58 + 60 = 118 = 10 + 108.
        QTest::newRow("exact fit at the right edge")
            << Sizes{{40, 20}, {60, 20}} << QRect(10, 0, 108, 50) << Rects{{10, 0, 40, 20}, {58, 0, 60, 20}};
        // Here the child keeps its 150 pixels, whereas measure caps its answer at the width of
        // 100.
        QTest::newRow("wider child alone, overflowing; next on a new row")
            << Sizes{{150, 20}, {30, 10}} << QRect(0, 0, 100, 50) << Rects{{0, 0, 150, 20}, {0, 28, 30, 10}};
        QTest::newRow("first child of a row never wraps")
            << Sizes{{50, 10}, {120, 30}, {20, 10}} << QRect(0, 0, 100, 100)
            << Rects{{0, 0, 50, 10}, {0, 18, 120, 30}, {0, 56, 20, 10}};
        QTest::newRow("items top-aligned, rows as tall as the tallest")
            << Sizes{{30, 10}, {30, 40}, {30, 20}} << QRect(0, 0, 70, 100)
            << Rects{{0, 0, 30, 10}, {38, 0, 30, 40}, {0, 48, 30, 20}};
    }

    void place()
    {
        QFETCH(Sizes, sizes);
        QFETCH(QRect, bounds);
        QFETCH(Rects, expected);
        QCOMPARE(FlowLayout::place(sizes, bounds, 8), expected);
    }

    // The layout offers real widgets what `place` says, skips hidden ones, and asks for the height
    // `measure` gives.
    void placesRealWidgets()
    {
        QWidget container;
        // Spacing and margins differ from each other, so a mixed-up side shows. Left and right add
        // up to 8, top and bottom to 10, the numbers used in the checks below.
        auto *layout = new FlowLayout(&container, 6);
        layout->setContentsMargins(3, 4, 5, 6);
        const Sizes sizes{{70, 20}, {90, 26}, {40, 20}, {120, 30}, {50, 22}};
        QList<QWidget *> children;
        for (const QSize &size : sizes) {
            auto *child = new QWidget(&container);
            child->setFixedSize(size);
            layout->addWidget(child);
            children.append(child);
            if (children.size() == 2) {
                // A hidden child between them takes no room.
                auto *hidden = new QWidget(&container);
                // Wider than the whole container, so counting it by mistake would push the later
                // children down.
                hidden->setFixedSize(500, 500);
                hidden->hide();
                layout->addWidget(hidden);
            }
        }

        container.resize(200, 300);
        container.show();
        // Forces the layout pass now, so the geometries can be read without waiting for the event
        // loop.
        layout->activate();

        // Leaves 192 pixels of width: 70 + 6 + 90 = 166 fits, 40 more would need 212. The children
        // therefore form rows of two, two and one, at y = 4, 36 and 72.
        const QRect bounds = container.rect().marginsRemoved(QMargins(3, 4, 5, 6));
        const Rects expected = FlowLayout::place(sizes, bounds, 6);
        for (qsizetype i = 0; i < children.size(); ++i)
            QCOMPARE(children[i]->geometry(), expected[i]);

        QVERIFY(layout->hasHeightForWidth());
        // Rows of 26, 30 and 22 with two gaps of 6 make 90, and the margins bring it to 100.
        QCOMPARE(layout->heightForWidth(200), FlowLayout::measure(sizes, 200 - 8, 6).height() + 10);
        QCOMPARE(container.heightForWidth(200), layout->heightForWidth(200));
        QCOMPARE(layout->sizeHint(), FlowLayout::measure(sizes, std::nullopt, 6) + QSize(8, 10));
        // The widest and the tallest child decide, here the same one; anything narrower would cut
        // it off.
        QCOMPARE(layout->minimumSize(), QSize(120 + 8, 30 + 10));
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    Theme::apply(app);
    TestFlowLayout test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_flowlayout.moc"
