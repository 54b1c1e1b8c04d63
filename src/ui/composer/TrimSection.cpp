/*
 * Edits the posted range of a video and plays a preview of its playhead. The strip, the two time
 * fields and the button for the whole video all write to the PublishStore, whose signals lead to
 * redraw(), which sets every control from the stored medium. Playing is an animation that only
 * moves the store's playhead; the strip follows through playheadChanged. Since redraw() also
 * writes to the fields that report edits, it silences them meanwhile, and the play button is
 * silenced in the same way when the animation sets it.
 */
#include "TrimSection.h"

#include "FrameStrip.h"
#include "TrimHandle.h"

#include "app/PublishStore.h"
#include "ui/controls/SectionLabel.h"
#include "ui/controls/WheelGuard.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/Theme.h"

#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

// The field is made without a parent; the layout it is added to in the constructor gives it one.
QDoubleSpinBox *timeField(const QString &name)
{
    auto *field = new QDoubleSpinBox;
    field->setLocale(QLocale(QLocale::German, QLocale::Germany));
    field->setDecimals(2);
    field->setSingleStep(0.1);
    field->setSuffix(u" s"_s);
    field->setAccessibleName(name);
    // A typed time counts once it is complete (Return or leaving the field), not at every digit.
    field->setKeyboardTracking(false);
    field->setFont(Theme::font(11));
    WheelGuard::install(field);
    return field;
}

} // namespace

// Rounds to tenths before splitting off the minutes, so 59.96 becomes 60.0 and reads "1:00,0"
// instead of "0:60,0". The seconds are padded to four characters, and a negative time reads
// "0:00,0".
QString TrimSection::timeText(double seconds)
{
    const double tenths = std::round(std::max(0.0, seconds) * 10) / 10;
    const int minutes = int(tenths / 60);
    const double rest = tenths - minutes * 60;
    return QString::number(minutes) + u':' +
           QLocale(QLocale::German, QLocale::Germany).toString(rest, 'f', 1).rightJustified(4, u'0');
}

TrimSection::TrimSection(PublishStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_heading(new SectionLabel(u"Ausschnitt"_s))
    , m_strip(new FrameStrip)
    , m_startField(timeField(u"Anfang"_s))
    , m_endField(timeField(u"Ende"_s))
    , m_whole(Theme::makeButton(u"Ganzes Video"_s, false))
    , m_play(new QPushButton)
    , m_playing(new QVariantAnimation(this))
{
    m_play->setIcon(Theme::symbol(Symbol::play, T::text));
    m_play->setIconSize(QSize(14, 14));
    m_play->setCheckable(true);
    m_play->setToolTip(u"Vorschau abspielen"_s);
    m_play->setAccessibleName(u"Vorschau abspielen"_s);
    m_play->setFocusPolicy(Qt::StrongFocus);
    Theme::setButtonLook(m_play, false);
    m_play->setFixedSize(30, 26);
    m_playing->setEasingCurve(QEasingCurve::Linear);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(m_heading);
    column->addWidget(m_strip);
    auto *fields = new QHBoxLayout;
    fields->setSpacing(8);
    for (auto [label, field] : {std::pair{u"Anfang"_s, m_startField}, std::pair{u"Ende"_s, m_endField}}) {
        QLabel *text = Theme::makeLabel(label, Theme::font(11), T::grey);
        text->setBuddy(field);
        fields->addWidget(text);
        fields->addWidget(field);
    }
    fields->addStretch();
    fields->addWidget(m_whole);
    fields->addWidget(m_play);
    column->addLayout(fields);

    connect(m_strip, &FrameStrip::rangeEdited, this, [this](double start, double end) {
        m_store.setTrim(start, end);
    });
    // setTrim() takes both ends, so the one not edited comes from the store; without a trim the
    // range reaches to the video's end.
    connect(m_startField, &QDoubleSpinBox::valueChanged, this, [this](double start) {
        const std::optional<MediaItem> &media = m_store.media();
        if (media)
            m_store.setTrim(start, media->trim ? media->trim->end : media->duration);
    });
    // The mirror case: without a trim the range starts at 0.
    connect(m_endField, &QDoubleSpinBox::valueChanged, this, [this](double end) {
        const std::optional<MediaItem> &media = m_store.media();
        if (media)
            m_store.setTrim(media->trim ? media->trim->start : 0, end);
    });
    connect(m_whole, &QPushButton::clicked, this, [this] {
        if (const std::optional<MediaItem> &media = m_store.media())
            m_store.setTrim(0, media->duration);
    });
    connect(m_strip, &FrameStrip::playheadEdited, this, [this](double seconds) {
        // Stopped first, or the animation's next step would overwrite the position the user just
        // chose.
        m_playing->stop();
        m_store.setPlayhead(seconds);
    });
    // Played in real time from the playhead (from the start once it reached the end) to the end.
    connect(m_play, &QPushButton::toggled, this, [this](bool on) {
        const std::optional<MediaItem> &media = m_store.media();
        if (!on || !media) {
            m_playing->stop();
            return;
        }
        const double start = media->trim ? media->trim->start : 0;
        const double end = media->trim ? media->trim->end : media->duration;
        double from = m_store.playhead();
        // Within 0.05 s of the end counts as played through. For a range from 2 to 10, a playhead
        // at 9.97 starts again at 2, while one at 5 goes on from there.
        if (from < start || from >= end - 0.05)
            from = start;
        m_playing->setStartValue(from);
        m_playing->setEndValue(end);
        // Milliseconds for the seconds left, so 5 to 10 takes 5000 and the linear curve keeps real
        // time. A tiny rest is raised to 1 ms.
        m_playing->setDuration(std::max(1, int(std::lround((end - from) * 1000))));
        m_playing->start();
    });
    connect(m_playing, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_store.setPlayhead(value.toDouble()); });
    // Every way of stopping ends up here, be it the end of the range, a moved playhead or
    // redraw(), so the button's look is kept in this one place.
    connect(m_playing, &QVariantAnimation::stateChanged, this, [this](QAbstractAnimation::State state) {
        // setChecked() would otherwise emit toggled() and run the start and stop handler again
        // from inside the state change.
        const QSignalBlocker quiet(m_play);
        m_play->setChecked(state == QAbstractAnimation::Running);
        m_play->setIcon(Theme::symbol(state == QAbstractAnimation::Running ? Symbol::pause : Symbol::play, T::text));
        m_play->setAccessibleName(state == QAbstractAnimation::Running ? u"Vorschau anhalten"_s
                                                                        : u"Vorschau abspielen"_s);
        m_play->setToolTip(m_play->accessibleName());
    });
    connect(&m_store, &PublishStore::mediaChanged, this, &TrimSection::redraw);
    connect(&m_store, &PublishStore::followPathChanged, this, &TrimSection::redraw);
    connect(&m_store, &PublishStore::playheadChanged, this, [this] {
        // The button is shown only while a follow path exists. Without this check a playhead
        // change would put a playhead back on the strip after redraw() had passed none.
        if (m_play->isVisible())
            m_strip->setPlayhead(m_store.playhead());
    });
    redraw();
}

void TrimSection::redraw()
{
    const std::optional<MediaItem> &media = m_store.media();
    const bool video = media && media->kind == MediaItem::Kind::video && media->duration > 0;
    if (!video) {
        hide();
        // Forgotten so that the same file is handed to the strip again if it comes back later.
        m_video.clear();
        return;
    }
    // Shown only once it has its place in the column; before that it would become a window of its own.
    if (parentWidget())
        show();
    // Other redraws of the same file, such as after a new trim, do not load it into the strip
    // again.
    if (media->url != m_video) {
        m_video = media->url;
        m_strip->setVideo(media->url.toLocalFile(), media->duration);
    }
    const double start = media->trim ? media->trim->start : 0;
    const double end = media->trim ? media->trim->end : media->duration;
    m_strip->setRange(start, end);
    for (auto [field, value] : {std::pair{m_startField, start}, std::pair{m_endField, end}}) {
        // Without this, setting a value would come back as an edit: the field rounds 1.234 to 1.23
        // and would store that as the new trim.
        const QSignalBlocker quiet(field);
        // The range goes first, because setValue() clamps to it: an end at 120 s would be cut to
        // the spin box's default maximum of 99.99.
        field->setRange(0, media->duration);
        field->setValue(value);
    }
    m_strip->startHandle()->setAccessibleDescription(timeText(start));
    m_strip->endHandle()->setAccessibleDescription(timeText(end));
    // A trim from 5 to 20 in a video of 75 seconds reads "0:15,0 von 1:15,0".
    m_heading->setTrailing(media->trim ? timeText(end - start) + u" von "_s + timeText(media->duration)
                                       : timeText(media->duration));
    m_whole->setVisible(media->trim.has_value());
    // The playhead and playing belong to a window that follows the subject: there the moment matters.
    const bool moving = !m_store.followPath().isEmpty();
    m_play->setVisible(moving);
    // With the button hidden, the user could no longer stop a running preview.
    if (!moving)
        m_playing->stop();
    m_strip->setPlayhead(moving ? std::optional(m_store.playhead()) : std::nullopt);
}

} // namespace lumen
