#include "CropStage.h"

#include "CropOverlay.h"
#include "CropPickerButton.h"
#include "focus/CameraPath.h"
#include "media/CropRule.h"
#include "media/MediaProcessor.h"
#include "app/PublishStore.h"
#include "ui/controls/KeyboardFocus.h"
#include "ui/motion/Easing.h"
#include "ui/motion/ReducedMotion.h"
#include "ui/theme/LumenStyle.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/Theme.h"

#include <QAccessible>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVariantAnimation>
#include <QtConcurrent/QtConcurrentRun>
#include <QFutureWatcher>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

// The first dropped location that is a file on this machine; nothing when there is none.
QList<QUrl> localFiles(const QMimeData *mime)
{
    QList<QUrl> files;
    if (!mime || !mime->hasUrls())
        return files;
    for (const QUrl &url : mime->urls()) {
        if (url.isLocalFile())
            files.append(url);
    }
    return files;
}

} // namespace

QSizeF CropStage::frameSize(QSizeF available, Ratio ratio)
{
    return frameSizeForAspect(available, aspect(ratio));
}

QSizeF CropStage::frameSizeForAspect(QSizeF available, qreal aspect)
{
    const qreal w = available.width() - 2 * margin;
    const qreal h = available.height() - 2 * margin;
    QSizeF frame = w < h * aspect ? QSizeF(w, w / aspect) : QSizeF(h * aspect, h);
    return QSizeF(std::max(minimumSide, frame.width()), std::max(minimumSide, frame.height()));
}

QRectF CropStage::pictureRect(QSizeF frame, QSizeF picture, QPointF focus)
{
    const qreal scale = std::max(frame.width() / std::max<qreal>(1, picture.width()),
                                 frame.height() / std::max<qreal>(1, picture.height()));
    const QSizeF shown = picture * scale;
    const qreal excessX = std::max<qreal>(0, shown.width() - frame.width());
    const qreal excessY = std::max<qreal>(0, shown.height() - frame.height());
    const qreal x = (frame.width() - shown.width()) / 2 + (0.5 - focus.x()) * excessX;
    const qreal y = (frame.height() - shown.height()) / 2 + (0.5 - focus.y()) * excessY;
    return QRectF(QPointF(x, y), shown);
}

QPointF CropStage::dragFocus(QPointF start, QPointF translation, QSizeF excess)
{
    const qreal x = excess.width() > 0 ? start.x() - translation.x() / excess.width() : 0.5;
    const qreal y = excess.height() > 0 ? start.y() - translation.y() / excess.height() : 0.5;
    return QPointF(std::clamp<qreal>(x, 0, 1), std::clamp<qreal>(y, 0, 1));
}

QString CropStage::accessibleNameFor(QPointF focus)
{
    return u"Ausschnitt, Fokus %1 % / %2 %"_s.arg(qRound(focus.x() * 100)).arg(qRound(focus.y() * 100));
}

CropStage::CropStage(PublishStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_picker(new CropPickerButton(this))
    , m_subjectButton(new QPushButton(this))
    , m_followButton(new QPushButton(this))
    , m_frameAnimation(new QVariantAnimation(this))
{
    // "Motiv finden": a small button in the frame's corner, named for screen readers and on hover.
    m_subjectButton->setIcon(Theme::symbol(Symbol::viewfinder, T::text));
    m_subjectButton->setIconSize(QSize(16, 16));
    m_subjectButton->setToolTip(u"Motiv finden"_s);
    m_subjectButton->setAccessibleName(u"Motiv finden"_s);
    m_subjectButton->setFocusPolicy(Qt::StrongFocus);
    Theme::setButtonLook(m_subjectButton, false);
    m_subjectButton->setFixedSize(32, 32);
    m_subjectButton->hide();
    connect(m_subjectButton, &QPushButton::clicked, this, [this] { m_store.findSubject(); });
    // "Motiv folgen": a switch beside it, for videos; it says so when there is nothing to follow.
    m_followButton->setIcon(Theme::symbol(Symbol::follow, T::text));
    m_followButton->setIconSize(QSize(16, 16));
    m_followButton->setCheckable(true);
    m_followButton->setAccessibleName(u"Motiv folgen"_s);
    m_followButton->setFocusPolicy(Qt::StrongFocus);
    Theme::setButtonLook(m_followButton, false);
    m_followButton->setFixedSize(32, 32);
    m_followButton->hide();
    connect(m_followButton, &QPushButton::clicked, this, [this](bool on) { m_store.setFollowing(on); });
    setFixedHeight(stageHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAcceptDrops(true);
    setMouseTracking(true);
    m_aspectFrom = m_aspectTo = aspect(store.ratio());

    m_frameAnimation->setDuration(animationMs);
    m_frameAnimation->setEasingCurve(Easing::cubicBezier(QPointF(0.42, 0), QPointF(0.58, 1)));
    m_frameAnimation->setStartValue(0.0);
    m_frameAnimation->setEndValue(1.0);
    connect(m_frameAnimation, &QVariantAnimation::valueChanged, this, [this] {
        placeControls();
        update();
    });

    // The last step is drawn with the stretched picture; the finished frame gets it scaled afresh.
    connect(m_frameAnimation, &QVariantAnimation::finished, this, [this] { update(); });
    connect(m_picker, &QAbstractButton::clicked, this, [this] { m_store.chooseMedia(); });
    connect(&m_store, &PublishStore::mediaChanged, this, &CropStage::mediaChanged);
    connect(&m_store, &PublishStore::focusChanged, this, &CropStage::syncState);
    connect(&m_store, &PublishStore::ratioChanged, this, &CropStage::ratioChanged);
    connect(&m_store, &PublishStore::followPathChanged, this, [this] {
        showMoment();
        syncState();
    });
    connect(&m_store, &PublishStore::changed, this, [this] {
        // The search running or not decides whether the buttons can be pressed.
        const bool idle = !m_store.findingSubject();
        if (m_subjectButton->isEnabled() != idle || m_followButton->isEnabled() != (idle && m_store.canFollow()))
            syncState();
    });
    connect(&m_store, &PublishStore::playheadChanged, this, [this] {
        showMoment();
        syncState();
    });
    syncState();
}

QSize CropStage::sizeHint() const
{
    return QSize(400, stageHeight);
}

QSize CropStage::minimumSizeHint() const
{
    return QSize(int(2 * margin + minimumSide), stageHeight);
}

bool CropStage::hasPicture() const
{
    const auto &media = m_store.media();
    return media && !media->preview.isNull();
}

qreal CropStage::shownAspect() const
{
    if (m_frameAnimation->state() != QAbstractAnimation::Running)
        return m_aspectTo;
    const qreal t = m_frameAnimation->currentValue().toReal();
    return m_aspectFrom + (m_aspectTo - m_aspectFrom) * t;
}

QRectF CropStage::frameRect() const
{
    const QSizeF frame = frameSizeForAspect(QSizeF(size()), shownAspect());
    return QRectF(QPointF(width() / 2.0 - frame.width() / 2, height() / 2.0 - frame.height() / 2), frame);
}

QRectF CropStage::pictureArea() const
{
    if (!hasPicture())
        return {};
    const QRectF frame = frameRect();
    return pictureRect(frame.size(), QSizeF(m_store.media()->preview.size()), m_store.shownFocus())
        .translated(frame.topLeft());
}

void CropStage::mediaChanged()
{
    const auto &media = m_store.media();
    if (!media || media->kind != MediaItem::Kind::video || m_momentFile != media->url) {
        m_moment = QImage();
        m_momentTime = -1;
    }
    // The scaled picture stays: it is made again only for another picture or size (see
    // scaledPicture), not when a description or a trim of the same medium changes.
    m_pressPosition.reset();
    m_dragStart.reset();
    syncState();
}

void CropStage::ratioChanged()
{
    const qreal target = aspect(m_store.ratio());
    if (qFuzzyCompare(target, m_aspectTo))
        return; // the store also announces unchanged values
    m_aspectFrom = shownAspect();
    m_aspectTo = target;
    m_frameAnimation->stop();
    if (isVisible() && !ReducedMotion::enabled())
        m_frameAnimation->start();
    placeControls();
    update();
}

// Who takes the keyboard and what screen readers hear depends on whether there is a picture.
void CropStage::syncState()
{
    const bool picture = hasPicture();
    m_picker->setVisible(!picture);
    m_subjectButton->setVisible(picture);
    const bool idle = !m_store.findingSubject();
    m_subjectButton->setEnabled(idle);
    const bool video = picture && m_store.media()->kind == MediaItem::Kind::video;
    m_followButton->setVisible(video);
    m_followButton->setEnabled(idle && m_store.canFollow());
    m_followButton->setChecked(m_store.following());
    // On, it wears the accent: the window moves by itself until it is switched off.
    if (m_followButton->property(LumenStyle::primaryProperty).toBool() != m_store.following())
        Theme::setButtonLook(m_followButton, m_store.following());
    const QString followTip = !video || m_store.canFollow() ? u"Motiv folgen"_s
                                                            : u"Motiv folgen – "_s + CameraPath::nothingToFollow();
    m_followButton->setToolTip(followTip);
    m_followButton->setAccessibleDescription(m_store.canFollow() ? QString() : CameraPath::nothingToFollow());
    placeControls();
    setFocusPolicy(picture ? Qt::StrongFocus : Qt::NoFocus);
    const QString name = picture ? accessibleNameFor(m_store.shownFocus()) : QString();
    if (name != accessibleName()) {
        setAccessibleName(name);
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
    if (!picture)
        unsetCursor();
    update();
}

void CropStage::setTargeted(bool targeted)
{
    if (m_targeted == targeted)
        return;
    m_targeted = targeted;
    update();
}

void CropStage::updateCursor(QPointF position)
{
    if (m_dragStart)
        setCursor(Qt::ClosedHandCursor);
    else if (hasPicture() && frameRect().contains(position))
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
}

const QImage &CropStage::shownPicture() const
{
    // The picture at the playhead, once there is one, while the window moves through the video.
    if (m_store.following() && !m_moment.isNull())
        return m_moment;
    return m_store.media()->preview;
}

const QPixmap &CropStage::scaledPicture(QSizeF displayed)
{
    const QImage &preview = shownPicture();
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (displayed * ratio).toSize().expandedTo(QSize(1, 1));
    if (m_scaled.isNull() || m_scaledSource != preview.cacheKey() || m_scaledSize != pixels) {
        m_scaled =
            QPixmap::fromImage(preview.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        m_scaled.setDevicePixelRatio(ratio);
        m_scaledSource = preview.cacheKey();
        m_scaledSize = pixels;
    }
    return m_scaled;
}

void CropStage::placeControls()
{
    const QRect frame = frameRect().toAlignedRect();
    m_picker->setGeometry(frame);
    m_subjectButton->move(frame.right() - m_subjectButton->width() - 7, frame.top() + 8);
    m_subjectButton->raise();
    // Beside the frame when the frame is too narrow for both in its corner.
    if (frame.width() >= 2 * m_subjectButton->width() + 24)
        m_followButton->move(m_subjectButton->x() - m_followButton->width() - 4, frame.top() + 8);
    else
        m_followButton->move(frame.right() + 8, frame.top() + 8);
    m_followButton->raise();
}

void CropStage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeControls();
}

void CropStage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF stage = QRectF(rect());
    if (m_targeted) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(T::well);
        painter.drawRoundedRect(stage, 12, 12);
        QPen dashed(T::purple2, 2);
        dashed.setDashPattern({3.0, 2.0}); // 6 on, 4 off in units of the pen width
        painter.setPen(dashed);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(stage.adjusted(1, 1, -1, -1), 11, 11);
    } else {
        Theme::fillAndStroke(painter, stage, 12, T::well, T::line);
    }

    const QRectF frame = frameRect();
    if (hasPicture() && !m_store.followPath().isEmpty())
        paintPath(painter);
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(frame, 6, 6);
    painter.setClipPath(clip);
    if (hasPicture())
        paintPicture(painter);
    else
        CropOverlay::paintPickerLabel(painter, frame);
    CropOverlay::paintThirds(painter, frame);
    CropOverlay::paintBadge(painter, frame, rawValue(m_store.ratio()));
    painter.restore();

    painter.setPen(QPen(Theme::withOpacity(T::purple2, 0.6), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 5.5, 5.5);

    if (m_keyboardFocus && hasFocus() && hasPicture())
        LumenStyle::drawFocusRing(painter, frame.adjusted(-3, -3, 3, 3), 8);
}

void CropStage::paintPicture(QPainter &painter)
{
    const QRectF area = pictureArea();
    if (m_frameAnimation->state() == QAbstractAnimation::Running && !m_scaled.isNull() &&
        m_scaledSource == shownPicture().cacheKey()) {
        // While the frame changes shape, stretch the last scaled picture rather than rescaling it
        // for every step; it is scaled once more for the frame the animation ends on.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(area, m_scaled, QRectF(m_scaled.rect()));
        return;
    }
    painter.drawPixmap(area.topLeft(), scaledPicture(area.size()));
}

void CropStage::paintPath(QPainter &painter)
{
    const QRectF area = pictureArea();
    const QRectF stage = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.save();
    QPainterPath inside;
    inside.addRoundedRect(stage, 11, 11);
    painter.setClipPath(inside);
    painter.setOpacity(0.22);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area, shownPicture());
    painter.setOpacity(1);

    // The window's middle over the posted part, in the picture as it lies now: the frame sits on the
    // point of the playhead, the rest shows where the window goes before and after.
    const MediaItem &media = *m_store.media();
    const double from = media.trim ? media.trim->start : 0;
    const double to = media.trim ? media.trim->end : media.duration;
    const FocusPath &path = m_store.followPath();
    const double picAspect = media.size.height() > 0 ? media.size.width() / media.size.height() : 1;
    const QSizeF share = windowShare(QSizeF(picAspect, 1), aspect(m_store.ratio()));
    const auto middleAt = [&](double t) {
        const QPointF f = path.at(t);
        return QPointF(area.left() + area.width() * (share.width() / 2 + f.x() * (1 - share.width())),
                       area.top() + area.height() * (share.height() / 2 + f.y() * (1 - share.height())));
    };
    QPainterPath trail;
    const int steps = 200;
    double previous = from;
    for (int i = 0; i <= steps; ++i) {
        const double t = from + (to - from) * i / steps;
        // A cut starts a new stretch of the line rather than drawing the jump.
        const bool jumps = std::any_of(path.keys.cbegin(), path.keys.cend(),
                                       [&](const FocusPath::Key &k) { return k.cut && k.time > previous && k.time <= t; });
        if (i == 0 || jumps)
            trail.moveTo(middleAt(t));
        else
            trail.lineTo(middleAt(t));
        previous = t;
    }
    painter.setPen(QPen(Theme::withOpacity(T::purple2, 0.85), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(trail);
    painter.setPen(Qt::NoPen);
    painter.setBrush(T::purple2);
    painter.drawEllipse(middleAt(m_store.playhead()), 4, 4);
    painter.restore();
}

void CropStage::showMoment()
{
    const auto &media = m_store.media();
    if (!media || media->kind != MediaItem::Kind::video || !m_store.following())
        return;
    const double at = m_store.playhead();
    if (m_momentLoading || std::abs(at - m_momentTime) < 1e-3)
        return;
    m_momentLoading = true;
    const QString file = media->url.toLocalFile();
    const QUrl url = media->url;
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, at, url] {
        watcher->deleteLater();
        m_momentLoading = false;
        const auto &media = m_store.media();
        if (!media || media->url != url)
            return;
        const QImage picture = watcher->result();
        if (!picture.isNull()) {
            m_moment = picture;
            m_momentTime = at;
            m_momentFile = url;
            update();
        }
        // The playhead moved on meanwhile: the picture for where it is now.
        if (std::abs(m_store.playhead() - at) >= 1e-3)
            showMoment();
    });
    // About the stage's size: the picture is shown some 250 pixels high and twice that on a sharp screen.
    watcher->setFuture(QtConcurrent::run([file, at] {
        QImage picture;
        MediaProcessor::stripFrames(file, 1, 720, [&](int, QImage frame) {
            picture = std::move(frame);
            return false;
        }, std::max(0.0, at - 0.01), at + 0.01);
        return picture;
    }));
}

void CropStage::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton &&
        pictureArea().intersected(frameRect()).contains(event->position())) {
        m_pressPosition = event->position();
        return;
    }
    QWidget::mousePressEvent(event);
}

void CropStage::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressPosition && (event->buttons() & Qt::LeftButton) && hasPicture()) {
        const QPointF translation = event->position() - *m_pressPosition;
        if (!m_dragStart && QLineF(QPointF(), translation).length() < dragThreshold)
            return;
        if (!m_dragStart)
            m_dragStart = m_store.shownFocus();
        const QRectF frame = frameRect();
        const QSizeF shown =
            pictureRect(frame.size(), QSizeF(m_store.media()->preview.size()), *m_dragStart).size();
        const QSizeF excess(std::max<qreal>(0, shown.width() - frame.width()),
                            std::max<qreal>(0, shown.height() - frame.height()));
        setCursor(Qt::ClosedHandCursor);
        moveFocus(dragFocus(*m_dragStart, translation, excess));
        return;
    }
    updateCursor(event->position());
}

void CropStage::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressPosition.reset();
    m_dragStart.reset();
    updateCursor(event->position());
}

void CropStage::leaveEvent(QEvent *event)
{
    if (!m_dragStart)
        unsetCursor();
    QWidget::leaveEvent(event);
}

// Keyboard users crop too: the arrows move the picture the way dragging does (→ moves it right,
// which shows more of its left side), by 1 % of the focus range, with Shift by 10 %.
void CropStage::keyPressEvent(QKeyEvent *event)
{
    if (!hasPicture()) {
        QWidget::keyPressEvent(event);
        return;
    }
    const qreal by = event->modifiers().testFlag(Qt::ShiftModifier) ? largeKeyStep : keyStep;
    QPointF step;
    switch (event->key()) {
    case Qt::Key_Left:
        step = QPointF(by, 0);
        break;
    case Qt::Key_Right:
        step = QPointF(-by, 0);
        break;
    case Qt::Key_Up:
        step = QPointF(0, by);
        break;
    case Qt::Key_Down:
        step = QPointF(0, -by);
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    const QPointF moved = m_store.shownFocus() + step;
    moveFocus(QPointF(std::clamp<qreal>(moved.x(), 0, 1), std::clamp<qreal>(moved.y(), 0, 1)));
}

// While the window follows a path, moving it moves the whole path; otherwise the one focus.
void CropStage::moveFocus(QPointF focus)
{
    if (!m_store.followPath().isEmpty())
        m_store.moveFollowPath(focus);
    else
        m_store.setFocus(focus);
}

void CropStage::focusInEvent(QFocusEvent *event)
{
    controls::noteFocusIn(m_keyboardFocus, event->reason());
    QWidget::focusInEvent(event);
    update();
}

void CropStage::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void CropStage::dragEnterEvent(QDragEnterEvent *event)
{
    if (!localFiles(event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
        setTargeted(true);
    } else {
        event->ignore();
    }
}

void CropStage::dragMoveEvent(QDragMoveEvent *event)
{
    if (!localFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void CropStage::dragLeaveEvent(QDragLeaveEvent *event)
{
    setTargeted(false);
    QWidget::dragLeaveEvent(event);
}

void CropStage::dropEvent(QDropEvent *event)
{
    setTargeted(false);
    const QList<QUrl> files = localFiles(event->mimeData());
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Whether a file is usable is the store's call; it reports unusable ones itself. Several dropped
    // become the post's media in their order.
    m_store.load(files);
}

} // namespace lumen
