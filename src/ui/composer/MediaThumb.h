#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QPixmap>

namespace lumen {

// One medium in the composer's row of thumbnails (`MediaStrip`): its preview cut to a rounded square,
// a play mark on a video, a warning over a file that is missing or damaged, the accent outline while
// it is the selected medium, and a small remove control while the pointer is over it or it has the
// focus.
//
// The thumbnail keeps only what the strip sets and reports what the user did: a click, Space or Return
// is `clicked()` (select), the other keys and a drag along the row are the signals below, which the
// strip turns into requests to its owner. Screen readers see a list item named by the strip ("Medium 2
// von 5: name"), selected while it is the selected medium, with the remove control as a push button.
class MediaThumb final : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int side = 56;  // the picture
    static constexpr int margin = 4; // room for the focus ring around it; two margins are the gap
    static constexpr int cell = side + 2 * margin;
    static constexpr int radius = 6; // as the frame strip's and the crop frame's corners

    enum class Step { previous, next, first, last };

    explicit MediaThumb(QWidget *parent = nullptr);

    void setMedium(const QImage &preview, const QString &name, bool isVideo, bool missing);
    [[nodiscard]] QString name() const { return m_name; }
    [[nodiscard]] bool isVideo() const { return m_video; }
    [[nodiscard]] bool isMissing() const { return m_missing; }

    // Its place in the row, which names it for screen readers.
    void setPlace(int index, int count);
    [[nodiscard]] int index() const { return m_index; }

    void setSelected(bool selected);
    [[nodiscard]] bool isSelected() const { return m_selected; }

    // While a drag carries it along the row, it is drawn faintly where it was.
    void setLifted(bool lifted);
    [[nodiscard]] bool isLifted() const { return m_lifted; }

    [[nodiscard]] QAbstractButton *removeButton() const { return m_remove; }
    [[nodiscard]] bool showsFocusRing() const;
    // Gives it the focus and shows the ring if the keyboard moved it there.
    void takeFocus(bool byKeyboard);

    // The texts screen readers hear, in one place.
    [[nodiscard]] static QString accessibleNameFor(int index, int count, const QString &name);
    [[nodiscard]] static QString removeNameFor(const QString &name);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

Q_SIGNALS:
    // Arrows, Home and End: the focus should go to another thumbnail.
    void stepRequested(lumen::MediaThumb::Step step);
    // Alt+Left (-1) and Alt+Right (+1): this medium should move one place.
    void shiftRequested(int delta);
    // Delete, Backspace or the remove control.
    void removeRequested();
    void focusEntered();
    // A drag along the row: it starts once the pointer has moved far enough from the press, moves
    // with the pointer (a point in this thumbnail's coordinates) and ends on release, or is called off
    // with Escape (dropped false).
    void dragStarted(QPoint pressedAt);
    void dragMoved(QPoint at);
    void dragEnded(bool dropped);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    [[nodiscard]] QRectF pictureRect() const;
    [[nodiscard]] const QPixmap &picture(qreal devicePixelRatio);
    [[nodiscard]] bool handlesKey(const QKeyEvent *event) const;
    void showRemoveWhenWanted();
    void paintPlayMark(QPainter &painter, const QRectF &frame) const;
    void paintWarning(QPainter &painter, const QRectF &frame) const;

    QAbstractButton *m_remove;
    QImage m_preview;
    QPixmap m_picture; // the preview cut and scaled for the screen, made when first painted
    qreal m_pictureRatio = 0;
    QString m_name;
    int m_index = 0;
    int m_count = 0;
    bool m_video = false;
    bool m_missing = false;
    bool m_selected = false;
    bool m_lifted = false;
    bool m_hovered = false;
    bool m_keyboardFocus = false;
    // The left button is held on it (set on press, so moves are read without trusting buttons()).
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_cancelled = false; // Escape called the drag off before the release
    QPoint m_pressedAt;
};

} // namespace lumen
