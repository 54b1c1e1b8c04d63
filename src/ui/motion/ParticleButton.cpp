/*
 * Turns input, window events and timers into a few stored values, from which the button's face and
 * the particle layer are drawn. Time enters through m_now: tick() and the spinner's timer copy it
 * into m_frameTime and m_spinnerTime, and drawing reads those copies, so a repaint between ticks
 * does not advance the animation. The events of the button and of its watched parents lead to
 * rehost(), placeLayer() and updateClock(), in that order where several are needed, because a
 * layer must have a host before it can be placed. The face is a cached picture, with spinner and
 * focus ring painted over it.
 */
#include "ParticleButton.h"

#include "Easing.h"
#include "ParticleLayer.h"
#include "ReducedMotion.h"
#include "ui/theme/LumenStyle.h"
#include "ui/theme/Theme.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>

#include <chrono>
#include <cmath>
#include <numbers>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

constexpr qreal spinnerSize = 16;
constexpr qreal contentSpacing = 8;
constexpr qreal horizontalPadding = 16;

QFont titleFont()
{
    return Theme::font(14, QFont::DemiBold);
}

// What screen readers see: a push button named by its title, busy and unavailable during a run.
class ParticleButtonAccessible final : public QAccessibleWidget
{
public:
    explicit ParticleButtonAccessible(ParticleButton *button)
        : QAccessibleWidget(button, QAccessible::Button)
    {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? button()->title() : name;
        }
        return QAccessibleWidget::text(kind);
    }

    // Starts from the widget's own state and only adds flags, so focus and visibility are still
    // reported by the base class.
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (button()->isBusy()) {
            state.busy = true;
            state.disabled = true;
        }
        if (button()->isDown())
            state.pressed = true;
        return state;
    }

    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        // Goes through click(), so an assistive tool gets the same burst and clicked() as a mouse
        // user, and nothing while the button is disabled.
        if (action == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(action);
    }

    QStringList keyBindingsForAction(const QString &action) const override
    {
        if (action == pressAction())
            return {u"Space"_s};
        return QAccessibleWidget::keyBindingsForAction(action);
    }

private:
    ParticleButton *button() const { return static_cast<ParticleButton *>(widget()); }
};

// Qt asks the factories for an object's class name and then for those of its base classes, so a
// subclass is matched here too. Null means "not mine" and lets Qt ask further.
QAccessibleInterface *accessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1StringView(ParticleButton::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new ParticleButtonAccessible(static_cast<ParticleButton *>(object));
    return nullptr;
}

// A scroll area has other children besides its viewport, such as its scroll bars, so having a
// scroll area as parent is not enough; the widget must also be the one viewport() returns.
bool isScrollViewport(const QWidget *widget)
{
    const auto *area = widget ? qobject_cast<const QAbstractScrollArea *>(widget->parentWidget()) : nullptr;
    return area && area->viewport() == widget;
}

} // namespace

ParticleButton::ParticleButton(QWidget *parent)
    : ParticleButton(QString(), parent)
{}

ParticleButton::ParticleButton(const QString &title, QWidget *parent)
    : QAbstractButton(parent)
    , m_title(title)
    , m_now(&ParticleButton::secondsSinceReferenceDate)
{
    // A static local is initialised once per process, so the factory is installed with the first
    // button and not again for later ones.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);

    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(ParticleFrame::buttonHeight));
    m_frameTime = m_now();
    m_reduceMotion = ReducedMotion::enabled();

    m_clock.setInterval(frameIntervalMs);
    connect(&m_clock, &QTimer::timeout, this, &ParticleButton::tick);
    m_spinnerClock.setInterval(spinnerIntervalMs);
    connect(&m_spinnerClock, &QTimer::timeout, this, [this] {
        m_spinnerTime = m_now();
        // Repaints just the spinner, with one pixel to spare on each side for antialiased edges,
        // instead of the whole button.
        update(spinnerRect().toAlignedRect().adjusted(-1, -1, 1, 1));
    });

    m_hoverAnimation.setDuration(hoverMs);
    m_hoverAnimation.setEasingCurve(Easing::easeOut());
    // Both widgets need a repaint: the rim is part of the button's face, while the shadow is drawn
    // on the layer.
    connect(&m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_hoverProgress = value.toReal();
        update();
        repaintLayer();
    });

    connect(this, &QAbstractButton::pressed, this, [this] { m_pressScale.setPressed(true); });
    connect(this, &QAbstractButton::released, this, [this] { m_pressScale.setPressed(false); });
    connect(&m_pressScale, &PressScale::changed, this, [this] {
        update();
        repaintLayer();
    });

    // The button is only the layer's first parent; rehost() moves it to the host. Without a host
    // it stays here, hidden.
    m_layer = new ParticleLayer(this);
    m_layer->hide();
    rehost();
}

ParticleButton::~ParticleButton()
{
    for (const QPointer<QWidget> &widget : std::as_const(m_watched))
        if (widget)
            widget->removeEventFilter(this);
    // Once hosted, the layer is the host's child and would outlive the button, so it is deleted
    // here. If the host went first, the QPointer is null and the delete does nothing.
    delete m_layer.data();
}

void ParticleButton::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    // The preferred width depends on the title. The cached face needs no reset, since the title is
    // part of its key.
    updateGeometry();
    update();
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void ParticleButton::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    // Disabled while busy: Qt then drops presses, keys and click() before anything is emitted.
    setEnabled(!busy);
    // The spinner's time is otherwise refreshed only by its timer, so without this its first
    // picture would show the step at which the previous run ended.
    m_spinnerTime = m_now();
    updateSpinnerClock();
    updateGeometry();
    update();
    // These flags tell which states changed, not their new values, so they are set to true when a
    // run ends as well; the listener reads the values from state().
    QAccessible::State changed;
    changed.busy = true;
    changed.disabled = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void ParticleButton::setBurst(int burst)
{
    if (burst == m_burst)
        return;
    m_burst = burst;
    // Once set, m_everShown stays set. A change while the button is hidden again therefore still
    // records a start time, and if the button reappears within the burst's 1.4 s, the remainder is
    // seen.
    if (m_everShown)
        startBurst();
}

// Depends on stored state alone and not on the layer's geometry, so it also works without a host.
// Until that state changes, repeated calls give the same dots, which lets dotBounds() measure what
// the layer draws.
ParticleFrame ParticleButton::frame() const
{
    ParticleFrame::Input input;
    input.layerSize =
        QSizeF(width() + 2 * ParticleLayer::horizontalReach, height() + 2 * ParticleLayer::verticalReach);
    input.t = m_frameTime;
    input.hover = m_hovered;
    input.reduceMotion = m_reduceMotion;
    input.burstStart = m_burstStart;
    return ParticleFrame::compute(input);
}

QWidget *ParticleButton::particleLayer() const
{
    return m_host ? m_layer.data() : nullptr;
}

void ParticleButton::setClock(Clock now)
{
    // An empty function brings back the system clock. The frame time is read again at once, so
    // that a paused layer shows a frame of the new time source too.
    m_now = now ? std::move(now) : Clock(&ParticleButton::secondsSinceReferenceDate);
    m_frameTime = m_now();
    repaintLayer();
}

double ParticleButton::secondsSinceReferenceDate()
{
    // 2001-01-01 00:00 UTC is 978307200 s after the Unix epoch.
    using namespace std::chrono;
    // For example, a Unix time of 978307260 s gives 60.
    const double unix = duration<double>(system_clock::now().time_since_epoch()).count();
    return unix - 978307200.0;
}

QSize ParticleButton::sizeHint() const
{
    const QFontMetricsF metrics(titleFont());
    // A title 80.3 wide gives 112.3 with its padding, rounded up to 113 so that it is not elided
    // at its own preferred size. While busy, the spinner and its gap add 24, giving 137.
    qreal width = metrics.horizontalAdvance(m_title) + 2 * horizontalPadding;
    if (m_busy)
        width += spinnerSize + contentSpacing;
    return QSize(int(std::ceil(width)), int(ParticleFrame::buttonHeight));
}

QSize ParticleButton::minimumSizeHint() const
{
    // Room for the padding and the spinner only, 48 in all: the title may be elided away
    // completely.
    return QSize(int(2 * horizontalPadding + spinnerSize), int(ParticleFrame::buttonHeight));
}

// --- the layer's place ---------------------------------------------------------------------------

QWidget *ParticleButton::findHost() const
{
    // The content of the nearest scroll area (the layer scrolls with it and the viewport clips it) or
    // else the window.
    for (QWidget *widget = parentWidget(); widget; widget = widget->parentWidget()) {
        // The test looks at the parent, so the widget returned is the one inside the viewport, not
        // the viewport itself. A layer in the viewport would stay put while the content scrolls.
        if (widget->isWindow() || isScrollViewport(widget->parentWidget()))
            return widget;
    }
    return nullptr;
}

// Finds the host again and watches every parent up to it, because a move or a hide of any of them
// changes where the button appears. The old filters go first, as former parents may no longer be
// above the button.
void ParticleButton::rehost()
{
    for (const QPointer<QWidget> &widget : std::as_const(m_watched))
        if (widget)
            widget->removeEventFilter(this);
    m_watched.clear();

    m_host = findHost();
    // The layer may have been destroyed together with an earlier host; then there is nothing to
    // place.
    if (!m_layer)
        return;
    if (!m_host) {
        m_layer->hide();
        return;
    }
    for (QWidget *widget = parentWidget(); widget; widget = widget->parentWidget()) {
        widget->installEventFilter(this);
        m_watched.append(widget);
        if (widget == m_host)
            break;
    }
    // setParent() hides a widget, so placeLayer() has to follow to show the layer again. It is
    // skipped for an unchanged host to avoid that.
    if (m_layer->parentWidget() != m_host)
        m_layer->setParent(m_host);
    m_layer->raise();
    placeLayer();
}

void ParticleButton::placeLayer()
{
    if (!m_layer || !m_host)
        return;
    // Asks about visibility relative to the host, so the answer does not depend on whether the
    // host is on screen yet: the layer is made ready and appears together with it.
    if (!isVisibleTo(m_host)) {
        m_layer->hide();
        return;
    }
    // mapTo() requires the host to be a parent of the button at some level. findHost() picks it
    // from that chain, and rehost() renews it whenever the chain changes.
    m_layer->setGeometry(ParticleLayer::geometryFor(QRect(mapTo(m_host.data(), QPoint(0, 0)), size())));
    m_layer->show();
}

// Only listens: the events of the parents are passed on, not consumed.
bool ParticleButton::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        placeLayer();
        break;
    case QEvent::Show:
    case QEvent::Hide:
        placeLayer();
        updateClock();
        break;
    // A parent that moves to another place can bring a different window or scroll area, so the
    // host is looked up from scratch.
    case QEvent::ParentChange:
        rehost();
        updateClock();
        break;
    case QEvent::ChildAdded:
        // A widget added to the host later lies above the layer; put the layer back on top. Not in
        // a window, whose later children are sheets and popovers that belong above the dots.
        if (watched == m_host.data() && m_layer && !m_host->isWindow() &&
            static_cast<QChildEvent *>(event)->child() != m_layer.data())
            m_layer->raise();
        break;
    default:
        break;
    }
    return QAbstractButton::eventFilter(watched, event);
}

bool ParticleButton::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
        m_everShown = true;
        // Read before updateClock(), which uses it to decide whether the dots may move.
        m_reduceMotion = ReducedMotion::enabled();
        placeLayer();
        updateClock();
        updateSpinnerClock();
        break;
    case QEvent::Hide:
        placeLayer();
        updateClock();
        updateSpinnerClock();
        break;
    case QEvent::Move:
    case QEvent::Resize:
        placeLayer();
        break;
    case QEvent::ParentChange:
        rehost();
        updateClock();
        break;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ActivationChange:
        // Coming back to the window is when a changed desktop setting can matter.
        if (isActiveWindow())
            m_reduceMotion = ReducedMotion::enabled();
        // The spinner's clock is left out here, since it does not depend on which window is
        // active.
        updateClock();
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

// --- the clock -----------------------------------------------------------------------------------

void ParticleButton::updateClock()
{
    const bool run = m_layer && m_host && isVisible() && isActiveWindow() && !m_reduceMotion;
    // Callers may call this after any event: an unchanged answer leaves the timer alone, so its
    // current interval is not started over.
    if (run == m_clock.isActive())
        return;
    if (run) {
        // Resumes at the present moment instead of catching up. Dots are computed from the time
        // alone, so no missed steps have to be replayed.
        m_frameTime = m_now();
        m_clock.start();
    } else {
        m_clock.stop();
    }
    // Needed when stopping as well: if reduced motion was the reason, the rising dots have to
    // disappear, and no further tick would repaint them away.
    repaintLayer();
}

void ParticleButton::tick()
{
    m_frameTime = m_now();
    // Rising dots move a few points a second and look the same at 20 frames; a burst flies at up to
    // 150 points a second and gets the full 30. Every frame costs a repaint of what lies under the
    // layer, so the calm rate is what an idle window spends.
    const double sinceBurst = m_frameTime - m_burstStart;
    // Before the first burst the start is minus infinity, so the difference is infinite and fails
    // the upper limit.
    const bool bursting = sinceBurst >= 0 && sinceBurst < ParticleFrame::burstDuration;
    const int interval =
        bursting || m_hoverAnimation.state() == QAbstractAnimation::Running ? frameIntervalMs : calmIntervalMs;
    // Setting the interval of a running timer restarts it, so this is done only on a change of
    // rate.
    if (m_clock.interval() != interval)
        m_clock.setInterval(interval);
    // Only where dots were and are: repainting the whole layer also repaints everything under it,
    // which costs more than the dots themselves. Two plain rectangles keep the clip simple.
    if (m_layer && m_layer->isVisible()) {
        const QRect dots = dotBounds();
        m_layer->update(QRegion(dots) + m_lastDots);
        // Kept for the next tick, which must also clear the places the dots have left by then.
        m_lastDots = dots;
    }
}

void ParticleButton::updateSpinnerClock()
{
    // The spinner says that work goes on, so it turns for the whole run: also in a background window
    // and with reduced motion, which pause only the decoration.
    const bool run = m_busy && isVisible();
    if (run != m_spinnerClock.isActive()) {
        if (run)
            m_spinnerClock.start();
        else
            m_spinnerClock.stop();
    }
}

// Derived from the time rather than counted, so a late timer event skips steps instead of slowing
// the spinner. At 2.6 s, 2.6 × 12 = 31.2, floored to 31, leaves step 7.
int ParticleButton::spinnerStep() const
{
    constexpr int spokes = 12;
    return int(std::fmod(std::floor(m_spinnerTime * spokes), double(spokes)));
}

// Repeats the layout of face() for the busy state; the two must change together or the spinner
// drifts from the title. In a button 200 wide with a title of 96, the content is 24 + 96 = 120
// wide, so the spinner starts at 100 − 60 = 40 and the title at 64.
QRectF ParticleButton::spinnerRect() const
{
    const QRectF bounds(rect());
    const QFontMetricsF metrics(titleFont());
    const qreal lead = spinnerSize + contentSpacing;
    const qreal room = std::max<qreal>(0, bounds.width() - 2 * horizontalPadding - lead);
    const qreal contentWidth = lead + metrics.horizontalAdvance(metrics.elidedText(m_title, Qt::ElideRight, room));
    const qreal x = bounds.center().x() - contentWidth / 2;
    return QRectF(x, bounds.center().y() - spinnerSize / 2, spinnerSize, spinnerSize);
}

QRect ParticleButton::dotBounds() const
{
    // A dot's glow reaches about three blur radii beyond its edge.
    constexpr qreal glow = 10;
    QRectF bounds;
    // Uniting with the initial null rectangle yields the other one, so the first dot sets the
    // bounds, and a frame without dots gives an empty rectangle. A dot of radius 1.2 centred at x
    // = 50 reaches 11.2 each way, from 38.8 to 61.2, widened to whole pixels 38 to 62.
    for (const ParticleDot &dot : frame()) {
        const qreal reach = dot.radius + glow;
        bounds |= QRectF(dot.center.x() - reach, dot.center.y() - reach, 2 * reach, 2 * reach);
    }
    return bounds.toAlignedRect();
}

// Updates the entire layer, for changes that also affect the shadow or the number of dots and so
// reach beyond the dots' rectangle.
void ParticleButton::repaintLayer()
{
    if (m_layer && m_layer->isVisible())
        m_layer->update();
}

// --- input ---------------------------------------------------------------------------------------

void ParticleButton::startBurst()
{
    // Usually later than m_frameTime, which makes the burst's age negative until the next tick;
    // its dots appear from that tick on.
    m_burstStart = m_now();
    // At the calm rate the first burst frame could be up to 50 ms away, so the fast rate starts
    // now. A stopped clock is not started here; that is left to updateClock().
    if (m_clock.isActive() && m_clock.interval() != frameIntervalMs)
        m_clock.start(frameIntervalMs);
    repaintLayer();
}

void ParticleButton::nextCheckState()
{
    startBurst();
    QAbstractButton::nextCheckState();
}

void ParticleButton::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered; // the number of rising dots follows at once, border and shadow ease over
    m_hoverAnimation.stop();
    // Starts from the progress reached so far, so the rim does not jump when the pointer turns
    // back: leaving at 0.4 eases from 0.4 to 0.
    m_hoverAnimation.setStartValue(m_hoverProgress);
    m_hoverAnimation.setEndValue(hovered ? 1.0 : 0.0);
    m_hoverAnimation.start();
    // The number of dots has changed already, and with a paused clock no tick would show it.
    repaintLayer();
}

void ParticleButton::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void ParticleButton::leaveEvent(QEvent *event)
{
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void ParticleButton::keyPressEvent(QKeyEvent *event)
{
    // Makes Return and Enter click the button, with animateClick() showing it pressed for a
    // moment. Auto-repeat is excluded, so holding the key down clicks once.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// --- drawing -------------------------------------------------------------------------------------

void ParticleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    // Set before anything is drawn, so face, spinner and focus ring shrink together on a press.
    painter.setTransform(m_pressScale.transform(bounds));
    if (m_pressScale.scale() != 1)
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The dots repaint the button 30 times a second; the face itself changes only with its size,
    // title, busy state and hover, so it is drawn once into a picture and then only copied.
    painter.drawPixmap(bounds.topLeft(), face());

    if (m_busy)
        paintSpinner(painter, spinnerRect());

    // Qt sets this attribute on the window when the keyboard moves the focus, so a click with the
    // mouse alone does not bring up the ring.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange))
        LumenStyle::drawFocusRing(painter, bounds, cornerRadius);
}

// Returns the cached picture as long as everything it was drawn from is unchanged. Anything new
// that affects the drawing must be added to FaceKey, or an outdated face stays on screen.
const QPixmap &ParticleButton::face() const
{
    const qreal dpr = devicePixelRatioF();
    // Hover changes the rim over 0.2 s; twenty steps are finer than the eye can tell.
    const int hoverStep = int(std::lround(m_hoverProgress * 20));
    const FaceKey key{size(), dpr, m_title, m_busy, hoverStep};
    if (!m_face.isNull() && key == m_faceKey)
        return m_face;
    m_faceKey = key;
    // Sized in device pixels: 200 × 44 at a ratio of 1.5 becomes 300 × 66. With the ratio set on
    // the pixmap, the drawing below still uses the button's own coordinates.
    m_face = QPixmap((QSizeF(size()) * dpr).toSize());
    m_face.setDevicePixelRatio(dpr);
    // A new pixmap has undefined content, and the corners outside the rounded shape are never
    // painted over.
    m_face.fill(Qt::transparent);

    QPainter painter(&m_face);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(QPointF(0, 0), QSizeF(size()));
    QLinearGradient fill(bounds.topLeft(), bounds.bottomLeft());
    fill.setColorAt(0, ParticleFrame::mid);
    fill.setColorAt(1, ParticleFrame::deep);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(bounds, cornerRadius, cornerRadius);

    // Two 1-px lines inside the edge: a sheen fading out towards the middle, and the light rim.
    const QRectF edge = bounds.adjusted(0.5, 0.5, -0.5, -0.5);
    // The half-pixel inset keeps a line of width 1 fully inside the edge; taking the same half off
    // the radius keeps its corners parallel to the outer ones.
    const qreal edgeRadius = cornerRadius - 0.5;
    QLinearGradient sheen(bounds.topLeft(), QPointF(bounds.left(), bounds.center().y()));
    sheen.setColorAt(0, Theme::withOpacity(Qt::white, 0.35));
    sheen.setColorAt(1, Theme::withOpacity(Qt::white, 0));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(sheen), 1));
    painter.drawRoundedRect(edge, edgeRadius, edgeRadius);
    // The rim's opacity goes from 0.35 at rest to 0.5 under the pointer; step 10 gives 0.425.
    painter.setPen(QPen(Theme::withOpacity(ParticleFrame::light, 0.35 + 0.15 * hoverStep / 20.0), 1));
    painter.drawRoundedRect(edge, edgeRadius, edgeRadius);

    const QFont font = titleFont();
    const QFontMetricsF metrics(font);
    const qreal lead = m_busy ? spinnerSize + contentSpacing : 0;
    // Clamped because a busy button at its minimum width of 48 would leave 48 − 32 − 24 = −8.
    const qreal room = std::max<qreal>(0, bounds.width() - 2 * horizontalPadding - lead);
    const QString shown = metrics.elidedText(m_title, Qt::ElideRight, room);
    const qreal contentWidth = lead + metrics.horizontalAdvance(shown);
    const qreal x = bounds.center().x() - contentWidth / 2 + lead;
    painter.setFont(font);
    painter.setPen(QColor(Qt::white));
    // The extra pixel keeps rounding from cutting off the last glyph. No mnemonic flag is passed,
    // so an '&' in the title is drawn as it is.
    painter.drawText(QRectF(x, bounds.top(), contentWidth - lead + 1, bounds.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    return m_face;
}

void ParticleButton::paintSpinner(QPainter &painter, const QRectF &rect) const
{
    // Twelve spokes; the brightest one moves on twelve steps a second, the rest trail off behind it.
    constexpr int spokes = 12;
    const int lead = spinnerStep();
    const qreal outer = rect.width() / 2;
    const qreal inner = outer * 0.45;
    painter.save();
    painter.translate(rect.center());
    for (int i = 0; i < spokes; ++i) {
        // The remainder of a negative number is negative in C++, hence the second step: with lead
        // 2 and spoke 5, −3 becomes 9, nine steps behind.
        const int behind = ((lead - i) % spokes + spokes) % spokes;
        // Opacity falls evenly from 1 for the leading spoke to 0.3 for the one eleven steps
        // behind.
        painter.setPen(QPen(Theme::withOpacity(Qt::white, 1.0 - 0.7 * behind / (spokes - 1)), 1.6,
                            Qt::SolidLine, Qt::RoundCap));
        // The quarter turn puts spoke 0 at the top; as y points down, higher indices follow
        // clockwise, with spoke 3 at the right.
        const qreal angle = 2 * std::numbers::pi * i / spokes - std::numbers::pi / 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        // The round cap adds half the pen width, 0.8, so the line ends that much earlier and its
        // tip just touches the spinner's edge.
        painter.drawLine(direction * inner, direction * (outer - 0.8));
    }
    painter.restore();
}

} // namespace lumen
