#pragma once

#include "model/Ratio.h"

#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QImage>
#include <QUrl>
#include <QWidget>

#include <optional>

class QVariantAnimation;

class QPushButton;

namespace lumen {

class CropPickerButton;
class PublishStore;

// The preview panel of the format section: inside a frame of the chosen format it shows exactly the
// part of the picture that the export keeps, and dragging the picture (or the arrow keys) moves the
// store's focus. Without a preview the frame is one big button that opens the media picker; a file
// dropped anywhere on the stage is loaded.
//
// The stage keeps only view state (the drag in progress, a hovering drop, the frame animation and the
// scaled picture); the focus, the format and the medium are read from the store on every paint.
class CropStage final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int stageHeight = 250;
    static constexpr qreal margin = 10;
    static constexpr qreal minimumSide = 10;
    static constexpr int dragThreshold = 10;
    static constexpr qreal keyStep = 0.01;
    static constexpr qreal largeKeyStep = 0.1; // with Shift
    static constexpr int animationMs = 250;

    // The crop frame for the stage's available size: the format's shape, as large as fits inside a
    // margin of 10 on every side, no side below 10.
    [[nodiscard]] static QSizeF frameSize(QSizeF available, Ratio ratio);
    [[nodiscard]] static QSizeF frameSizeForAspect(QSizeF available, qreal aspect);
    // Where the picture goes, relative to the frame's top-left corner: it covers the frame and is
    // shifted by the focus within its excess, so focus 0 puts its left (top) edge on the frame's.
    [[nodiscard]] static QRectF pictureRect(QSizeF frame, QSizeF picture, QPointF focus);
    // The focus after dragging by `translation` from a drag that began at focus `start`; an axis
    // without excess is centred, and the result stays within 0…1.
    [[nodiscard]] static QPointF dragFocus(QPointF start, QPointF translation, QSizeF excess);
    // What a screen reader hears for the stage with a picture.
    [[nodiscard]] static QString accessibleNameFor(QPointF focus);

    explicit CropStage(PublishStore &store, QWidget *parent = nullptr);

    // The frame as currently drawn (it differs from frameSize() while it animates).
    [[nodiscard]] QRectF frameRect() const;
    [[nodiscard]] bool isTargeted() const { return m_targeted; }
    [[nodiscard]] bool hasPicture() const;
    // The picker button that fills the frame while there is no picture.
    [[nodiscard]] CropPickerButton *pickerButton() const { return m_picker; }
    [[nodiscard]] QPushButton *subjectButton() const { return m_subjectButton; }
    [[nodiscard]] QPushButton *followButton() const { return m_followButton; }
    // The video's picture at the playhead, once decoded; null before.
    [[nodiscard]] const QImage &momentPicture() const { return m_moment; }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The picker over the whole frame, the subject button in its top right corner.
    void placeControls();
    void mediaChanged();
    void ratioChanged();
    void syncState();
    void setTargeted(bool targeted);
    void updateCursor(QPointF position);
    [[nodiscard]] qreal shownAspect() const;
    [[nodiscard]] QRectF pictureArea() const; // the picture in stage coordinates
    [[nodiscard]] const QImage &shownPicture() const;
    [[nodiscard]] const QPixmap &scaledPicture(QSizeF displayed);
    void paintPicture(QPainter &painter);
    // While following: the whole picture faint around the frame and the window's way through it.
    void paintPath(QPainter &painter);
    // Decodes the video's picture at the playhead off the main thread; one at a time, the latest wins.
    void showMoment();
    void moveFocus(QPointF focus);

    PublishStore &m_store;
    CropPickerButton *m_picker;
    QPushButton *m_subjectButton;
    QPushButton *m_followButton;
    QVariantAnimation *m_frameAnimation;
    qreal m_aspectFrom = 1;
    qreal m_aspectTo = 1;

    std::optional<QPointF> m_pressPosition;
    std::optional<QPointF> m_dragStart;
    bool m_targeted = false;
    bool m_keyboardFocus = false; // the focus ring shows only for focus that came by keyboard

    // The picture scaled once for the current frame; dragging only moves it.
    QPixmap m_scaled;
    qint64 m_scaledSource = 0;
    QSize m_scaledSize;

    QImage m_moment;
    QUrl m_momentFile;
    double m_momentTime = -1;
    bool m_momentLoading = false;
};

} // namespace lumen
