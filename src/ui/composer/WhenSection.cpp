#include "WhenSection.h"

#include "CaseIndex.h"
#include "app/PublishStore.h"
#include "ui/controls/SectionLabel.h"
#include "ui/controls/Seg.h"
#include "ui/controls/WheelGuard.h"
#include "ui/theme/Theme.h"

#include <QDateTimeEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumen {

WhenSection::WhenSection(PublishStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_seg(new Seg)
    , m_picker(new QDateTimeEdit)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new SectionLabel(u"Zeitpunkt"_s));
    m_seg->setOptions(caseLabels<When>(&displayName));
    m_seg->setAccessibleName(u"Zeitpunkt"_s);
    column->addWidget(m_seg); // segments share the whole width

    // The user plans in wall-clock time; the store keeps the moment itself.
    m_picker->setTimeSpec(Qt::LocalTime);
    m_picker->setLocale(QLocale(QLocale::German, QLocale::Germany));
    m_picker->setDisplayFormat(u"dd.MM.yyyy HH:mm"_s);
    m_picker->setCalendarPopup(true);
    m_picker->setFont(Theme::fieldFont());
    m_picker->setAccessibleName(u"Geplanter Zeitpunkt"_s);
    WheelGuard::install(m_picker);
    column->addWidget(m_picker, 0, Qt::AlignLeft);

    connect(m_seg, &Seg::activated, this, [this](int index) { m_store.setWhen(caseAt<When>(index)); });
    connect(m_picker, &QDateTimeEdit::dateTimeChanged, this,
            [this](const QDateTime &moment) { m_store.setScheduleDate(moment.toUTC()); });
    connect(&m_store, &PublishStore::changed, this, &WhenSection::redraw);
    redraw();
}

QDateTime WhenSection::earliestPlannable(const QDateTime &now)
{
    // The picker shows minutes only. A minute that is at least 60 s away passes the notes' check
    // of a past moment, so choosing the earliest value never raises that warning.
    const QDateTime soon = now.addSecs(60);
    const QTime time = soon.time();
    const QDateTime wholeMinute = soon.addMSecs(-(time.second() * 1000 + time.msec()));
    return wholeMinute < soon ? wholeMinute.addSecs(60) : wholeMinute;
}

void WhenSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    redraw();
}

void WhenSection::redraw()
{
    const bool later = m_store.when() == When::later;
    m_seg->setSelectedIndex(caseIndex(m_store.when()));
    m_picker->setVisible(later);
    if (!later)
        return;
    // Nothing before the moment the picker is drawn can be chosen. A schedule that has become past
    // meanwhile is shown at that moment but stays in the store; the notes point it out.
    const QSignalBlocker quiet(m_picker);
    m_picker->setMinimumDateTime(earliestPlannable(QDateTime::currentDateTime()));
    const QDateTime shown = m_store.scheduleDate().toLocalTime();
    if (m_picker->dateTime() != shown)
        m_picker->setDateTime(shown);
}

} // namespace lumen
