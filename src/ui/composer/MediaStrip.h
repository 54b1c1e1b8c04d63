#pragma once

#include "MediaThumb.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QScrollArea;

namespace lumen {

// The composer's row of thumbnails over the media of one post (a carousel): one square per medium in
// the post's order, the selected one outlined in the accent, scrolling sideways when the row is wider
// than its place, followed by an add button.
//
// It knows nothing of the store. The owner sets the media and the selected one and answers the
// requests below by changing the post and calling `setItems`/`setSelected` again; the strip never
// reorders or removes anything by itself. It shows whatever it is given, also one medium or none;
// whether to show the strip at all is the owner's choice.
//
// Keyboard: Tab reaches the row on one thumbnail (the selected one; until the media change, the one
// the user left the row on) and then the add button; Left, Right, Home and End move the focus along
// the row; Space or Return selects; Alt+Left and Alt+Right move the focused medium one place; Delete
// or Backspace removes it. The focus is kept by index: after the owner's next `setItems` it is on the
// index the request pointed at (the moved medium's new place; the removed medium's place, or the last
// one).
//
// Mouse: a click selects; dragging a thumbnail along the row shows the place it would land as a bar in
// the gap, and the release asks for that move once (Escape calls the drag off).
class MediaStrip final : public QWidget
{
    Q_OBJECT

public:
    struct Item
    {
        QImage preview;
        QString name;
        bool isVideo = false;
        bool missing = false; // the file is gone or cannot be read: shown as damaged
    };

    explicit MediaStrip(QWidget *parent = nullptr);

    void setItems(const QList<Item> &items);
    [[nodiscard]] int count() const { return int(m_thumbs.size()); }
    // The medium being edited; -1 for none.
    void setSelected(int index);
    [[nodiscard]] int selected() const { return m_selected; }
    // The add button follows the row while this is true (the owner turns it off at the post's limit).
    void setCanAdd(bool canAdd);
    [[nodiscard]] bool canAdd() const { return m_canAdd; }

    [[nodiscard]] MediaThumb *thumb(int index) const;
    [[nodiscard]] QAbstractButton *addButton() const { return m_add; }
    [[nodiscard]] QScrollArea *scrollArea() const { return m_scroll; }
    // While a thumbnail is dragged: the index it would have if it were dropped now, or -1 where
    // dropping it would not move it (and while nothing is dragged).
    [[nodiscard]] int dropIndex() const;
    // Whether the bar that shows that place is up.
    [[nodiscard]] bool showsDropPlace() const;

    // The index a medium taken from `from` has after it is dropped into the gap before the thumbnail
    // `gap` (0 … count; count is behind the last).
    [[nodiscard]] static constexpr int indexAfterMove(int from, int gap)
    {
        return gap > from ? gap - 1 : gap;
    }

Q_SIGNALS:
    void selectRequested(int index);
    // `to` is the index the medium has after the move: the first of five put behind the fourth is (0, 3).
    void moveRequested(int from, int to);
    void removeRequested(int index);
    void addRequested();

private:
    void adopt(MediaThumb *thumb);
    void keepTabOrder();
    void setTabStop(int index);
    void stepFocus(int from, MediaThumb::Step step);
    void shift(int from, int delta);
    void requestRemoval(MediaThumb *thumb);
    void revealLater(int index);

    void startDrag(MediaThumb *thumb, QPoint pressedAt);
    void followDrag(MediaThumb *thumb, QPoint at);
    void finishDrag(bool dropped);
    void placeDropMarker();
    void scrollWhileDragging();

    QScrollArea *m_scroll;
    QWidget *m_row;
    QHBoxLayout *m_rowLayout;
    QAbstractButton *m_add;
    QLabel *m_ghost;
    QWidget *m_dropMarker;
    QList<MediaThumb *> m_thumbs;
    int m_selected = -1;
    int m_tabStop = 0; // the one thumbnail Tab stops at
    bool m_canAdd = true;
    // Where the focus goes at the next setItems, after a request made from a focused thumbnail.
    std::optional<int> m_focusAfter;
    bool m_focusAfterByKeyboard = false;

    int m_dragFrom = -1;
    int m_dropGap = -1;
    QPoint m_dragGrab;    // where in the thumbnail the pointer took it
    QPoint m_dragPointer; // the pointer, in the scroll area's viewport
    int m_scrollDirection = 0;
    QTimer m_autoScroll;
};

} // namespace lumen
