/*
 * Draws a video as a row of small pictures and turns mouse and key input into a trimmed range and
 * a playhead time. setVideo starts a background decode whose pictures are queued back to the
 * strip's own thread, stored by index and painted. Times are seconds here but whole milliseconds
 * in the handles. A moved handle is clamped, applied and then announced, whereas a playhead move
 * is just announced and shows after setPlayhead. Call setVideo before setRange, because ranges are
 * clamped to the duration, which starts at 0.
 */
#include "FrameStrip.h"

#include "TrimHandle.h"

#include "media/MediaProcessor.h"
#include "model/TrimRange.h"
#include "ui/theme/LumenStyle.h"
#include "ui/theme/Theme.h"

#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

constexpr int handleWidth = 14;

} // namespace

FrameStrip::FrameStrip(QWidget *parent)
    : QWidget(parent)
    , m_start(new TrimHandle(TrimHandle::Side::start, this))
    , m_end(new TrimHandle(TrimHandle::Side::end, this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    for (TrimHandle *handle : {m_start, m_end}) {
        // Keys and drags both change the handle's value; the strip holds the ends apart from there.
        connect(handle, &QAbstractSlider::valueChanged, this, [this, handle] { handleMoved(handle); });
        // The drag position becomes a slider value, so the drag continues through valueChanged and
        // handleMoved like a key press. 1.2346 s is set as 1235.
        connect(handle, &TrimHandle::draggedTo, this,
                [handle, this](int x) { handle->setValue(int(std::lround(timeAt(x) * 1000))); });
    }
}

FrameStrip::~FrameStrip()
{
    // The decoding thread finishes its current picture and stops before the strip goes away.
    if (m_cancel)
        m_cancel->store(true);
    m_loading.waitForFinished();
}

QSize FrameStrip::sizeHint() const
{
    return {320, stripHeight};
}

QSize FrameStrip::minimumSizeHint() const
{
    return {120, stripHeight};
}

// Half a handle is left free on both sides so that a handle centred on either end stays inside the
// widget. A strip 374 wide has a track from x 7 with width 360.
QRect FrameStrip::track() const
{
    return rect().adjusted(handleWidth / 2, 0, -handleWidth / 2, 0);
}

// Positions beyond the track give 0 or the full duration. With a track at 7, 360 wide, and a 20 s
// video, x 187 gives 180 / 360 * 20 = 10 s. Without a track width or a duration the result is 0,
// which also avoids dividing by zero.
double FrameStrip::timeAt(int x) const
{
    const QRect t = track();
    if (t.width() <= 0 || m_duration <= 0)
        return 0;
    return std::clamp(double(x - t.left()) / t.width(), 0.0, 1.0) * m_duration;
}

int FrameStrip::xOf(double seconds) const
{
    const QRect t = track();
    if (m_duration <= 0)
        return t.left();
    return t.left() + int(std::lround(std::clamp(seconds / m_duration, 0.0, 1.0) * t.width()));
}

int FrameStrip::picturesLoaded() const
{
    return int(std::count_if(m_pictures.cbegin(), m_pictures.cend(), [](const QImage &p) { return !p.isNull(); }));
}

void FrameStrip::setVideo(const QString &file, double duration)
{
    if (m_cancel)
        m_cancel->store(true);
    m_duration = std::max(0.0, duration);
    // Starts with null pictures, which painting and picturesLoaded skip until the real ones
    // arrive.
    m_pictures = QList<QImage>(pictures);
    const int generation = ++m_generation;
    // Each decode gets its own flag, shared with its thread. Resetting the old flag instead would
    // let the cancelled decode carry on.
    m_cancel = std::make_shared<std::atomic_bool>(false);
    const int milliseconds = int(std::lround(m_duration * 1000));
    for (TrimHandle *handle : {m_start, m_end}) {
        // A new slider range can change the handle's value; unblocked, that would reach
        // handleMoved and be reported as a user's edit.
        const QSignalBlocker quiet(handle);
        handle->setRange(0, milliseconds);
    }
    setRange(0, m_duration);
    // Pictures of twice the strip's height, for sharp drawing on high-density screens.
    const int box = 2 * stripHeight * 16 / 9;
    QPointer<FrameStrip> self(this);
    m_loading = QtConcurrent::run([self, file, generation, cancel = m_cancel, box] {
        MediaProcessor::stripFrames(file, pictures, box, [&](int index, QImage picture) {
            if (cancel->load())
                return false;
            // Queued to the strip itself: an event for a strip that is gone is dropped with it, and the
            // destructor waits for this thread, so the pointer is valid while it posts.
            QMetaObject::invokeMethod(
                self.data(),
                [self, generation, index, picture = std::move(picture)] {
                    // Pictures already queued when another video is set still arrive here; their
                    // older generation number keeps them out of the new strip.
                    if (!self || self->m_generation != generation || index >= self->m_pictures.size())
                        return;
                    self->m_pictures[index] = picture;
                    self->update();
                    Q_EMIT self->pictureArrived(index);
                },
                Qt::QueuedConnection);
            return !cancel->load();
        });
    });
    update();
}

void FrameStrip::setRange(double start, double end)
{
    // The start is clamped first and then bounds the end, so the range can be empty but never
    // reversed: with 10 s of video, 4 and 2 become 4 and 4.
    m_from = std::clamp(start, 0.0, m_duration);
    m_to = std::clamp(end, m_from, m_duration);
    for (auto [handle, value] : {std::pair{m_start, m_from}, std::pair{m_end, m_to}}) {
        const QSignalBlocker quiet(handle);
        handle->setValue(int(std::lround(value * 1000)));
    }
    placeHandles();
    update();
}

void FrameStrip::handleMoved(TrimHandle *handle)
{
    const double value = handle->value() / 1000.0;
    // The ends keep one frame between them: the start stops before the end and the end after the start.
    const double gap = TrimRange::minimumLength;
    double start = m_from;
    double end = m_to;
    // For a video shorter than the gap, max and min keep each clamp's lower bound from passing its
    // upper one, which std::clamp requires.
    if (handle == m_start)
        start = std::clamp(value, 0.0, std::max(0.0, m_to - gap));
    else
        end = std::clamp(value, std::min(m_duration, m_from + gap), m_duration);
    // Writes the clamped value back to the handle, so one pushed past its limit returns to it
    // before listeners hear of the edit.
    setRange(start, end);
    Q_EMIT rangeEdited(start, end);
}

void FrameStrip::setPlayhead(std::optional<double> seconds)
{
    m_playhead = seconds;
    // Taken by Tab only: a click on the strip moves the playhead without drawing a focus ring.
    setFocusPolicy(seconds ? Qt::TabFocus : Qt::NoFocus);
    setAccessibleName(seconds ? u"Wiedergabeposition"_s : QString());
    // Read aloud in German: a decimal comma ("12,5 s").
    setAccessibleDescription(seconds ? QLocale(QLocale::German, QLocale::Germany).toString(*seconds, 'f', 1) + u" s"_s
                                     : QString());
    update();
}

void FrameStrip::mousePressEvent(QMouseEvent *event)
{
    if (m_playhead && event->button() == Qt::LeftButton) {
        Q_EMIT playheadEdited(timeAt(event->position().toPoint().x()));
        return;
    }
    QWidget::mousePressEvent(event);
}

void FrameStrip::mouseMoveEvent(QMouseEvent *event)
{
    if (m_playhead && (event->buttons() & Qt::LeftButton)) {
        Q_EMIT playheadEdited(timeAt(event->position().toPoint().x()));
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void FrameStrip::keyPressEvent(QKeyEvent *event)
{
    const double by = event->modifiers().testFlag(Qt::ShiftModifier) ? largePlayheadStep : playheadStep;
    if (m_playhead && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        const double moved = *m_playhead + (event->key() == Qt::Key_Left ? -by : by);
        Q_EMIT playheadEdited(std::clamp(moved, 0.0, m_duration));
        return;
    }
    QWidget::keyPressEvent(event);
}

void FrameStrip::placeHandles()
{
    // xOf gives the handle's middle. On a strip 374 wide the outermost handles cover x 0 to 13 and
    // 360 to 373, exactly inside the widget.
    for (auto [handle, value] : {std::pair{m_start, m_from}, std::pair{m_end, m_to}})
        handle->setGeometry(xOf(value) - handleWidth / 2, 0, handleWidth, height());
}

void FrameStrip::resizeEvent(QResizeEvent *)
{
    placeHandles();
}

void FrameStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect t = track();
    QPainterPath shape;
    shape.addRoundedRect(QRectF(t), 6, 6);
    painter.fillPath(shape, T::well);
    painter.save();
    painter.setClipPath(shape);
    // Each picture fills its share of the strip, cut to it around its middle.
    const double slot = double(t.width()) / pictures;
    for (int i = 0; i < m_pictures.size(); ++i) {
        const QImage &picture = m_pictures.at(i);
        if (picture.isNull())
            continue;
        // The extra half pixel makes neighbours overlap, so rounding leaves no seam between them.
        const QRectF target(t.left() + i * slot, t.top(), slot + 0.5, t.height());
        // The larger scale makes the picture cover its slot, and the surplus is cut equally from
        // both sides. For a 170 by 96 picture in a 30.5 by 48 target the scale is 0.5, so a source
        // part 61 by 96 is taken from x 54.5.
        const double scale = std::max(target.width() / picture.width(), target.height() / picture.height());
        const QSizeF shown(target.width() / scale, target.height() / scale);
        const QRectF source((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2,
                            shown.width(), shown.height());
        painter.drawImage(target, picture, source);
    }
    // Outside the range the strip is dimmed; the range itself has a frame in the accent.
    const int left = xOf(m_from);
    const int right = xOf(m_to);
    painter.fillRect(QRect(t.left(), t.top(), left - t.left(), t.height()), Theme::withOpacity(T::well, 0.72));
    // xOf of the full duration is one past t.right(), so the added 1 gives width 0 when nothing is
    // cut off the end.
    painter.fillRect(QRect(right, t.top(), t.right() - right + 1, t.height()), Theme::withOpacity(T::well, 0.72));
    // The rounded clip ends here, so that the range frame, playhead and focus ring are not cut by
    // it.
    painter.restore();
    painter.setPen(QPen(T::lavender, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(left, t.top() + 1, right - left, t.height() - 2));
    if (m_playhead) {
        const double x = xOf(*m_playhead);
        painter.setPen(QPen(T::text, 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(x, t.top() + 3), QPointF(x, t.bottom() - 3));
        if (hasFocus())
            LumenStyle::drawFocusRing(painter, QRectF(t).adjusted(-2, -2, 2, 2), 8);
    }
}

} // namespace lumen
