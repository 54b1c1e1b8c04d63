// The composer's row of thumbnails: selecting, moving and removing media by keyboard and mouse, where
// the focus goes once the owner has answered, and what screen readers hear.
#include "TestEnvironment.h"

#include "ui/composer/MediaStrip.h"
#include "ui/composer/MediaThumb.h"
#include "ui/theme/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

QImage picture(QColor color)
{
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Five media: a video second, a missing file fourth.
QList<MediaStrip::Item> fiveMedia()
{
    QList<MediaStrip::Item> media;
    media.append({picture(Qt::red), u"a.jpg"_s, false, false});
    media.append({picture(Qt::green), u"b.mp4"_s, true, false});
    media.append({picture(Qt::blue), u"c.jpg"_s, false, false});
    media.append({QImage(), u"d.jpg"_s, false, true});
    media.append({picture(Qt::yellow), u"e.jpg"_s, false, false});
    return media;
}

// Everything the strip asked for, in one line: "select 2", "move 0 3", "remove 1", "add"; "" for nothing.
class Requests
{
public:
    explicit Requests(MediaStrip *strip)
        : m_select(strip, &MediaStrip::selectRequested)
        , m_move(strip, &MediaStrip::moveRequested)
        , m_remove(strip, &MediaStrip::removeRequested)
        , m_add(strip, &MediaStrip::addRequested)
    {}

    [[nodiscard]] QString asked() const
    {
        QStringList lines;
        for (auto [spy, what] : {std::pair{&m_select, u"select"_s}, std::pair{&m_move, u"move"_s},
                                 std::pair{&m_remove, u"remove"_s}, std::pair{&m_add, u"add"_s}}) {
            for (const QList<QVariant> &arguments : *spy) {
                QStringList words{what};
                for (const QVariant &argument : arguments)
                    words << QString::number(argument.toInt());
                lines << words.join(u' ');
            }
        }
        return lines.join(u"; "_s);
    }

private:
    QSignalSpy m_select;
    QSignalSpy m_move;
    QSignalSpy m_remove;
    QSignalSpy m_add;
};

} // namespace

class TestMediaStrip : public QObject
{
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    QLineEdit *before = nullptr;
    MediaStrip *strip = nullptr;
    // The owner's list, when a test plays the owner.
    QList<MediaStrip::Item> media;

    // Answers the requests as the medium card does: changes the list and hands it back.
    void actAsOwner()
    {
        connect(strip, &MediaStrip::moveRequested, strip, [this](int from, int to) {
            media.move(from, to);
            strip->setItems(media);
        });
        connect(strip, &MediaStrip::removeRequested, strip, [this](int index) {
            media.removeAt(index);
            strip->setItems(media);
        });
    }

    [[nodiscard]] int focusedThumb() const
    {
        for (int i = 0; i < strip->count(); ++i) {
            if (strip->thumb(i)->hasFocus())
                return i;
        }
        return -1;
    }

    // A point in the dragged thumbnail's coordinates over the row: just past the middle of thumbnail
    // `index` on the given side, in the gap's half of it.
    [[nodiscard]] QPoint beside(MediaThumb *dragged, int index, bool after) const
    {
        const QRect cell = strip->thumb(index)->geometry();
        const QPoint inRow(after ? cell.right() - 2 : cell.left() + 2, cell.center().y());
        return dragged->mapFrom(strip->thumb(index)->parentWidget(), inRow);
    }

private Q_SLOTS:
    void init()
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QHBoxLayout(window.get());
        before = new QLineEdit;
        strip = new MediaStrip;
        layout->addWidget(before);
        layout->addWidget(strip, 1);
        media = fiveMedia();
        strip->setItems(media);
        strip->setSelected(0);
        window->resize(560, 100);
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    void cleanup()
    {
        window.reset();
        strip = nullptr;
    }

    void keys_data()
    {
        QTest::addColumn<int>("focused");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("asked");
        const Qt::KeyboardModifiers none;
        QTest::newRow("Alt+Right moves it one later")
            << 1 << int(Qt::Key_Right) << Qt::KeyboardModifiers(Qt::AltModifier) << u"move 1 2"_s;
        QTest::newRow("Alt+Left moves it one earlier")
            << 1 << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::AltModifier) << u"move 1 0"_s;
        QTest::newRow("Alt+Left at the first does nothing")
            << 0 << int(Qt::Key_Left) << Qt::KeyboardModifiers(Qt::AltModifier) << QString();
        QTest::newRow("Alt+Right at the last does nothing")
            << 4 << int(Qt::Key_Right) << Qt::KeyboardModifiers(Qt::AltModifier) << QString();
        QTest::newRow("Delete removes") << 2 << int(Qt::Key_Delete) << none << u"remove 2"_s;
        QTest::newRow("Backspace removes") << 3 << int(Qt::Key_Backspace) << none << u"remove 3"_s;
        QTest::newRow("Space selects") << 3 << int(Qt::Key_Space) << none << u"select 3"_s;
        QTest::newRow("Return selects") << 4 << int(Qt::Key_Return) << none << u"select 4"_s;
        QTest::newRow("Enter selects")
            << 1 << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << u"select 1"_s;
        QTest::newRow("an arrow only moves the focus") << 2 << int(Qt::Key_Right) << none << QString();
    }

    void keys()
    {
        QFETCH(int, focused);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, asked);
        Requests requests(strip);
        strip->thumb(focused)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(strip->thumb(focused), Qt::Key(key), modifiers);
        QCOMPARE(requests.asked(), asked);
    }

    void arrowsMoveTheFocus_data()
    {
        QTest::addColumn<int>("focused");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("focusedAfter");
        QTest::newRow("Right") << 1 << int(Qt::Key_Right) << 2;
        QTest::newRow("Left") << 1 << int(Qt::Key_Left) << 0;
        QTest::newRow("Left at the first stays") << 0 << int(Qt::Key_Left) << 0;
        QTest::newRow("Right at the last stays") << 4 << int(Qt::Key_Right) << 4;
        QTest::newRow("Home") << 3 << int(Qt::Key_Home) << 0;
        QTest::newRow("End") << 1 << int(Qt::Key_End) << 4;
    }

    void arrowsMoveTheFocus()
    {
        QFETCH(int, focused);
        QFETCH(int, key);
        QFETCH(int, focusedAfter);
        strip->thumb(focused)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(strip->thumb(focused), Qt::Key(key));
        QCOMPARE(focusedThumb(), focusedAfter);
        QVERIFY(strip->thumb(focusedAfter)->showsFocusRing());
        QCOMPARE(strip->selected(), 0); // the focus moves, the selection stays
    }

    // The owner answers a request and hands the list back: the focus is on the index the request
    // pointed at, still with its ring.
    void focusStaysByIndex_data()
    {
        QTest::addColumn<int>("focused");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("focusedAfter");
        QTest::addColumn<QString>("name");
        const auto alt = Qt::KeyboardModifiers(Qt::AltModifier);
        QTest::newRow("moved later") << 1 << int(Qt::Key_Right) << alt << 2 << u"Medium 3 von 5: b.mp4"_s;
        QTest::newRow("moved earlier") << 3 << int(Qt::Key_Left) << alt << 2 << u"Medium 3 von 5: d.jpg"_s;
        QTest::newRow("removed: the next one")
            << 2 << int(Qt::Key_Delete) << Qt::KeyboardModifiers() << 2 << u"Medium 3 von 4: d.jpg"_s;
        QTest::newRow("removed the last: the new last")
            << 4 << int(Qt::Key_Delete) << Qt::KeyboardModifiers() << 3 << u"Medium 4 von 4: d.jpg"_s;
    }

    void focusStaysByIndex()
    {
        QFETCH(int, focused);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, focusedAfter);
        QFETCH(QString, name);
        actAsOwner();
        strip->thumb(focused)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(strip->thumb(focused), Qt::Key(key), modifiers);
        QCOMPARE(focusedThumb(), focusedAfter);
        QCOMPARE(strip->thumb(focusedAfter)->accessibleName(), name);
        QVERIFY(strip->thumb(focusedAfter)->showsFocusRing());
    }

    void removingTheLastMediumLeavesTheFocusOnTheAddButton()
    {
        actAsOwner();
        media = {fiveMedia().first()};
        strip->setItems(media);
        strip->thumb(0)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(strip->thumb(0), Qt::Key_Delete);
        QCOMPARE(strip->count(), 0);
        QVERIFY(strip->addButton()->hasFocus());
    }

    void tabStopsOnceInTheRow()
    {
        strip->setSelected(2);
        before->setFocus(Qt::TabFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(focusedThumb(), 2); // the selected medium
        QVERIFY(strip->thumb(2)->showsFocusRing());
        QTest::keyClick(strip->thumb(2), Qt::Key_Right);
        QCOMPARE(focusedThumb(), 3);
        QTest::keyClick(strip->thumb(3), Qt::Key_Tab);
        QVERIFY(strip->addButton()->hasFocus());
        QTest::keyClick(strip->addButton(), Qt::Key_Backtab);
        QCOMPARE(focusedThumb(), 3); // back where the user left the row
    }

    void screenReaders()
    {
        strip->setSelected(1);
        const QList<MediaStrip::Item> five = fiveMedia();
        for (int i = 0; i < 5; ++i) {
            QAccessibleInterface *item = QAccessible::queryAccessibleInterface(strip->thumb(i));
            QVERIFY(item);
            QCOMPARE(item->role(), QAccessible::ListItem);
            QCOMPARE(item->text(QAccessible::Name), u"Medium %1 von 5: %2"_s.arg(i + 1).arg(five.at(i).name));
            QVERIFY(item->state().focusable);
            QVERIFY(item->state().selectable);
            QCOMPARE(item->state().selected, i == 1);
            QAccessibleInterface *remove =
                QAccessible::queryAccessibleInterface(strip->thumb(i)->removeButton());
            QVERIFY(remove);
            QCOMPARE(remove->role(), QAccessible::Button);
            QCOMPARE(remove->text(QAccessible::Name), u"„%1“ entfernen"_s.arg(five.at(i).name));
            QCOMPARE(item->parent()->role(), QAccessible::List);
        }
        QCOMPARE(QAccessible::queryAccessibleInterface(strip->thumb(1))->text(QAccessible::Description),
                 u"Video"_s);
        QCOMPARE(QAccessible::queryAccessibleInterface(strip->thumb(3))->text(QAccessible::Description),
                 u"Bild, Datei fehlt oder ist beschädigt"_s);
        QAccessibleInterface *add = QAccessible::queryAccessibleInterface(strip->addButton());
        QCOMPARE(add->role(), QAccessible::Button);
        QCOMPARE(add->text(QAccessible::Name), u"Medien hinzufügen …"_s);

        // Their actions do what the keys and clicks do (Qt's push buttons click a moment later).
        Requests requests(strip);
        QAccessibleInterface *third = QAccessible::queryAccessibleInterface(strip->thumb(2));
        third->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QAccessible::queryAccessibleInterface(strip->thumb(4)->removeButton())
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        add->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(requests.asked(), u"select 2; remove 4; add"_s);
    }

    // A thumbnail dragged along the row lands in the gap the pointer is in; "to" is its index after the move.
    void dragMoves_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("beside");
        QTest::addColumn<bool>("after");
        QTest::addColumn<int>("to");
        QTest::newRow("the first past the fourth") << 0 << 3 << true << 3;
        QTest::newRow("the last before the first") << 4 << 0 << false << 0;
        QTest::newRow("the third past the first") << 2 << 0 << true << 1;
        QTest::newRow("the second past the last") << 1 << 4 << true << 4;
        QTest::newRow("to the gap it came from") << 2 << 1 << true << -1;
        QTest::newRow("along itself") << 2 << 2 << true << -1;
    }

    void dragMoves()
    {
        QFETCH(int, from);
        QFETCH(int, beside);
        QFETCH(bool, after);
        QFETCH(int, to);
        Requests requests(strip);
        MediaThumb *dragged = strip->thumb(from);
        const QPoint target = this->beside(dragged, beside, after);
        QTest::mousePress(dragged, Qt::LeftButton, {}, dragged->rect().center());
        QTest::mouseMove(dragged, (dragged->rect().center() + target) / 2);
        QTest::mouseMove(dragged, target);
        // While dragging, the strip shows where it would land (nothing where it would not move).
        QCOMPARE(strip->dropIndex(), to);
        QCOMPARE(strip->showsDropPlace(), to >= 0);
        QVERIFY(dragged->isLifted());
        QTest::mouseRelease(dragged, Qt::LeftButton, {}, target);
        QCOMPARE(requests.asked(), to >= 0 ? u"move %1 %2"_s.arg(from).arg(to) : QString());
        QVERIFY(!strip->showsDropPlace());
        QVERIFY(!dragged->isLifted());
    }

    void escapeCallsTheDragOff()
    {
        Requests requests(strip);
        MediaThumb *dragged = strip->thumb(0);
        const QPoint target = beside(dragged, 3, true);
        QTest::mousePress(dragged, Qt::LeftButton, {}, dragged->rect().center());
        QTest::mouseMove(dragged, target);
        QCOMPARE(strip->dropIndex(), 3);
        QTest::keyClick(dragged, Qt::Key_Escape);
        QVERIFY(!strip->showsDropPlace());
        QTest::mouseMove(dragged, dragged->rect().center());
        QTest::mouseRelease(dragged, Qt::LeftButton, {}, dragged->rect().center());
        QCOMPARE(requests.asked(), QString());
    }

    void theDraggedMediumKeepsTheFocus()
    {
        actAsOwner();
        MediaThumb *dragged = strip->thumb(0);
        const QPoint target = beside(dragged, 3, true);
        QTest::mousePress(dragged, Qt::LeftButton, {}, dragged->rect().center());
        QTest::mouseMove(dragged, target);
        QTest::mouseRelease(dragged, Qt::LeftButton, {}, target);
        QCOMPARE(focusedThumb(), 3);
        QCOMPARE(strip->thumb(3)->name(), u"a.jpg"_s);
        QVERIFY(!strip->thumb(3)->showsFocusRing()); // the mouse put it there
    }

    void clickSelects_data()
    {
        QTest::addColumn<int>("jitter"); // how far the pointer slips between press and release
        QTest::newRow("still") << 0;
        QTest::newRow("a slip shorter than a drag") << QApplication::startDragDistance() / 2;
    }

    void clickSelects()
    {
        QFETCH(int, jitter);
        Requests requests(strip);
        MediaThumb *thumb = strip->thumb(2);
        const QPoint at = thumb->rect().center();
        QTest::mousePress(thumb, Qt::LeftButton, {}, at);
        QTest::mouseMove(thumb, at + QPoint(jitter, 0));
        QTest::mouseRelease(thumb, Qt::LeftButton, {}, at + QPoint(jitter, 0));
        QCOMPARE(requests.asked(), u"select 2"_s);
    }

    void removeControlOnFocusAndHover()
    {
        Requests requests(strip);
        MediaThumb *thumb = strip->thumb(1);
        QVERIFY(!thumb->removeButton()->isVisible());
        thumb->setFocus(Qt::TabFocusReason);
        QVERIFY(thumb->removeButton()->isVisible());
        QTest::mouseClick(thumb->removeButton(), Qt::LeftButton);
        QCOMPARE(requests.asked(), u"remove 1"_s);
        before->setFocus();
        QVERIFY(!thumb->removeButton()->isVisible());
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), thumb->mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(thumb, &enter);
        QVERIFY(thumb->removeButton()->isVisible());
    }

    void addButton()
    {
        Requests requests(strip);
        QTest::mouseClick(strip->addButton(), Qt::LeftButton);
        QCOMPARE(requests.asked(), u"add"_s);
        strip->setCanAdd(false);
        QVERIFY(!strip->addButton()->isVisible());
    }

    // 35 media do not fit: the row scrolls, and the focused thumbnail is scrolled into view.
    void aLongRowScrolls()
    {
        QList<MediaStrip::Item> many;
        for (int i = 0; i < 35; ++i)
            many.append(
                {picture(QColor::fromHsv(i * 10, 160, 200)), u"bild-%1.jpg"_s.arg(i + 1), false, false});
        const int heightBefore = strip->height();
        strip->setItems(many);
        QScrollBar *bar = strip->scrollArea()->horizontalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        QTRY_VERIFY(strip->height() > heightBefore); // room for the scroll bar under the row
        QCOMPARE(strip->addButton()->mapTo(window.get(), QPoint(0, 0)).x() + strip->addButton()->width() <=
                     window->width(),
                 true);
        strip->thumb(0)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(strip->thumb(0), Qt::Key_End);
        QTRY_COMPARE(bar->value(), bar->maximum());
        QCOMPARE(strip->thumb(34)->accessibleName(), u"Medium 35 von 35: bild-35.jpg"_s);
    }
};

int main(int argc, char *argv[])
{
    lumen::test::isolateFolders();
    QApplication app(argc, argv);
    Theme::apply(app);
    TestMediaStrip test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mediastrip.moc"
