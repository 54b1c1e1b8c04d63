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

QAccessibleInterface *accessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1StringView(ParticleButton::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new ParticleButtonAccessible(static_cast<ParticleButton *>(object));
    return nullptr;
}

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
    , title_(title)
    , now_(&ParticleButton::secondsSinceReferenceDate)
{
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);

    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(ParticleFrame::buttonHeight));
    frameTime_ = now_();
    reduceMotion_ = ReducedMotion::enabled();

    clock_.setInterval(frameIntervalMs);
    connect(&clock_, &QTimer::timeout, this, &ParticleButton::tick);

    hoverAnimation_.setDuration(hoverMs);
    hoverAnimation_.setEasingCurve(Easing::easeOut());
    connect(&hoverAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        hoverProgress_ = value.toReal();
        update();
        repaintLayer();
    });

    connect(this, &QAbstractButton::pressed, this, [this] { pressScale_.setPressed(true); });
    connect(this, &QAbstractButton::released, this, [this] { pressScale_.setPressed(false); });
    connect(&pressScale_, &PressScale::changed, this, [this] {
        update();
        repaintLayer();
    });

    layer_ = new ParticleLayer(this);
    layer_->hide();
    rehost();
}

ParticleButton::~ParticleButton()
{
    for (const QPointer<QWidget> &widget : std::as_const(watched_))
        if (widget)
            widget->removeEventFilter(this);
    delete layer_.data();
}

void ParticleButton::setTitle(const QString &title)
{
    if (title == title_)
        return;
    title_ = title;
    updateGeometry();
    update();
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void ParticleButton::setBusy(bool busy)
{
    if (busy == busy_)
        return;
    busy_ = busy;
    // Disabled while busy: Qt then drops presses, keys and click() before anything is emitted.
    setEnabled(!busy);
    updateGeometry();
    update();
    QAccessible::State changed;
    changed.busy = true;
    changed.disabled = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

void ParticleButton::setBurst(int burst)
{
    if (burst == burst_)
        return;
    burst_ = burst;
    if (everShown_)
        startBurst();
}

ParticleFrame ParticleButton::frame() const
{
    ParticleFrame::Input input;
    input.layerSize =
        QSizeF(width() + 2 * ParticleLayer::horizontalReach, height() + 2 * ParticleLayer::verticalReach);
    input.t = frameTime_;
    input.hover = hovered_;
    input.reduceMotion = reduceMotion_;
    input.burstStart = burstStart_;
    return ParticleFrame::compute(input);
}

QWidget *ParticleButton::particleLayer() const
{
    return host_ ? layer_.data() : nullptr;
}

void ParticleButton::setClock(Clock now)
{
    now_ = now ? std::move(now) : Clock(&ParticleButton::secondsSinceReferenceDate);
    frameTime_ = now_();
    repaintLayer();
}

double ParticleButton::secondsSinceReferenceDate()
{
    // 2001-01-01 00:00 UTC is 978307200 s after the Unix epoch.
    using namespace std::chrono;
    const double unix = duration<double>(system_clock::now().time_since_epoch()).count();
    return unix - 978307200.0;
}

QSize ParticleButton::sizeHint() const
{
    const QFontMetricsF metrics(titleFont());
    qreal width = metrics.horizontalAdvance(title_) + 2 * horizontalPadding;
    if (busy_)
        width += spinnerSize + contentSpacing;
    return QSize(int(std::ceil(width)), int(ParticleFrame::buttonHeight));
}

QSize ParticleButton::minimumSizeHint() const
{
    return QSize(int(2 * horizontalPadding + spinnerSize), int(ParticleFrame::buttonHeight));
}

// --- the layer's place ---------------------------------------------------------------------------

QWidget *ParticleButton::findHost() const
{
    // The content of the nearest scroll area (the layer scrolls with it and the viewport clips it) or
    // else the window.
    for (QWidget *widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (widget->isWindow() || isScrollViewport(widget->parentWidget()))
            return widget;
    }
    return nullptr;
}

void ParticleButton::rehost()
{
    for (const QPointer<QWidget> &widget : std::as_const(watched_))
        if (widget)
            widget->removeEventFilter(this);
    watched_.clear();

    host_ = findHost();
    if (!layer_)
        return;
    if (!host_) {
        layer_->hide();
        return;
    }
    for (QWidget *widget = parentWidget(); widget; widget = widget->parentWidget()) {
        widget->installEventFilter(this);
        watched_.append(widget);
        if (widget == host_)
            break;
    }
    if (layer_->parentWidget() != host_)
        layer_->setParent(host_);
    layer_->raise();
    placeLayer();
}

void ParticleButton::placeLayer()
{
    if (!layer_ || !host_)
        return;
    if (!isVisibleTo(host_)) {
        layer_->hide();
        return;
    }
    layer_->setGeometry(ParticleLayer::geometryFor(QRect(mapTo(host_.data(), QPoint(0, 0)), size())));
    layer_->show();
}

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
    case QEvent::ParentChange:
        rehost();
        updateClock();
        break;
    case QEvent::ChildAdded:
        // A widget added to the host later lies above the layer; put the layer back on top. Not in
        // a window, whose later children are sheets and popovers that belong above the dots.
        if (watched == host_.data() && layer_ && !host_->isWindow() &&
            static_cast<QChildEvent *>(event)->child() != layer_.data())
            layer_->raise();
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
        everShown_ = true;
        reduceMotion_ = ReducedMotion::enabled();
        placeLayer();
        updateClock();
        break;
    case QEvent::Hide:
        placeLayer();
        updateClock();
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
            reduceMotion_ = ReducedMotion::enabled();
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
    const bool run = layer_ && host_ && isVisible() && isActiveWindow() && !reduceMotion_;
    if (run == clock_.isActive())
        return;
    if (run) {
        frameTime_ = now_();
        clock_.start();
    } else {
        clock_.stop();
    }
    repaintLayer();
}

void ParticleButton::tick()
{
    frameTime_ = now_();
    // Rising dots move a few points a second and look the same at 20 frames; a burst flies at up to
    // 150 points a second and gets the full 30. Every frame costs a repaint of what lies under the
    // layer, so the calm rate is what an idle window spends.
    const double sinceBurst = frameTime_ - burstStart_;
    const bool bursting = sinceBurst >= 0 && sinceBurst < ParticleFrame::burstDuration;
    const int interval =
        bursting || hoverAnimation_.state() == QAbstractAnimation::Running ? frameIntervalMs : calmIntervalMs;
    if (clock_.interval() != interval)
        clock_.setInterval(interval);
    // Only where dots were and are: repainting the whole layer also repaints everything under it,
    // which costs more than the dots themselves. Two plain rectangles keep the clip simple.
    if (layer_ && layer_->isVisible()) {
        const QRect dots = dotBounds();
        layer_->update(QRegion(dots) + lastDots_);
        lastDots_ = dots;
    }
    if (busy_)
        update(); // the spinner turns with the same clock
}

QRect ParticleButton::dotBounds() const
{
    // A dot's glow reaches about three blur radii beyond its edge.
    constexpr qreal glow = 10;
    QRectF bounds;
    for (const ParticleDot &dot : frame()) {
        const qreal reach = dot.radius + glow;
        bounds |= QRectF(dot.center.x() - reach, dot.center.y() - reach, 2 * reach, 2 * reach);
    }
    return bounds.toAlignedRect();
}

void ParticleButton::repaintLayer()
{
    if (layer_ && layer_->isVisible())
        layer_->update();
}

// --- input ---------------------------------------------------------------------------------------

void ParticleButton::startBurst()
{
    burstStart_ = now_();
    if (clock_.isActive() && clock_.interval() != frameIntervalMs)
        clock_.start(frameIntervalMs);
    repaintLayer();
}

void ParticleButton::nextCheckState()
{
    startBurst();
    QAbstractButton::nextCheckState();
}

void ParticleButton::setHovered(bool hovered)
{
    if (hovered == hovered_)
        return;
    hovered_ = hovered; // the number of rising dots follows at once, border and shadow ease over
    hoverAnimation_.stop();
    hoverAnimation_.setStartValue(hoverProgress_);
    hoverAnimation_.setEndValue(hovered ? 1.0 : 0.0);
    hoverAnimation_.start();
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
    painter.setTransform(pressScale_.transform(bounds));
    if (pressScale_.scale() != 1)
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The dots repaint the button 30 times a second; the face itself changes only with its size,
    // title, busy state and hover, so it is drawn once into a picture and then only copied.
    painter.drawPixmap(bounds.topLeft(), face());

    if (busy_) {
        const QFontMetricsF metrics(titleFont());
        const qreal lead = spinnerSize + contentSpacing;
        const qreal room = std::max<qreal>(0, bounds.width() - 2 * horizontalPadding - lead);
        const qreal contentWidth =
            lead + metrics.horizontalAdvance(metrics.elidedText(title_, Qt::ElideRight, room));
        const qreal x = bounds.center().x() - contentWidth / 2;
        paintSpinner(painter, QRectF(x, bounds.center().y() - spinnerSize / 2, spinnerSize, spinnerSize));
    }

    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange))
        LumenStyle::drawFocusRing(painter, bounds, cornerRadius);
}

const QPixmap &ParticleButton::face() const
{
    const qreal dpr = devicePixelRatioF();
    // Hover changes the rim over 0.2 s; twenty steps are finer than the eye can tell.
    const int hoverStep = int(std::lround(hoverProgress_ * 20));
    const FaceKey key{size(), dpr, title_, busy_, hoverStep};
    if (!face_.isNull() && key == faceKey_)
        return face_;
    faceKey_ = key;
    face_ = QPixmap((QSizeF(size()) * dpr).toSize());
    face_.setDevicePixelRatio(dpr);
    face_.fill(Qt::transparent);

    QPainter painter(&face_);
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
    const qreal edgeRadius = cornerRadius - 0.5;
    QLinearGradient sheen(bounds.topLeft(), QPointF(bounds.left(), bounds.center().y()));
    sheen.setColorAt(0, Theme::withOpacity(Qt::white, 0.35));
    sheen.setColorAt(1, Theme::withOpacity(Qt::white, 0));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(sheen), 1));
    painter.drawRoundedRect(edge, edgeRadius, edgeRadius);
    painter.setPen(QPen(Theme::withOpacity(ParticleFrame::light, 0.35 + 0.15 * hoverStep / 20.0), 1));
    painter.drawRoundedRect(edge, edgeRadius, edgeRadius);

    const QFont font = titleFont();
    const QFontMetricsF metrics(font);
    const qreal lead = busy_ ? spinnerSize + contentSpacing : 0;
    const qreal room = std::max<qreal>(0, bounds.width() - 2 * horizontalPadding - lead);
    const QString shown = metrics.elidedText(title_, Qt::ElideRight, room);
    const qreal contentWidth = lead + metrics.horizontalAdvance(shown);
    const qreal x = bounds.center().x() - contentWidth / 2 + lead;
    painter.setFont(font);
    painter.setPen(QColor(Qt::white));
    painter.drawText(QRectF(x, bounds.top(), contentWidth - lead + 1, bounds.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    return face_;
}

void ParticleButton::paintSpinner(QPainter &painter, const QRectF &rect) const
{
    // Twelve spokes; the brightest one moves on twelve steps a second, the rest trail off behind it.
    constexpr int spokes = 12;
    const int lead = int(std::fmod(std::floor(frameTime_ * spokes), double(spokes)));
    const qreal outer = rect.width() / 2;
    const qreal inner = outer * 0.45;
    painter.save();
    painter.translate(rect.center());
    for (int i = 0; i < spokes; ++i) {
        const int behind = ((lead - i) % spokes + spokes) % spokes;
        painter.setPen(QPen(Theme::withOpacity(Qt::white, 1.0 - 0.7 * behind / (spokes - 1)), 1.6,
                            Qt::SolidLine, Qt::RoundCap));
        const qreal angle = 2 * std::numbers::pi * i / spokes - std::numbers::pi / 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter.drawLine(direction * inner, direction * (outer - 0.8));
    }
    painter.restore();
}

} // namespace lumen
