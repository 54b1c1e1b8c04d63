#include "MoveSheet.h"

#include "CalendarDays.h"
#include "ui/controls/WrappingLabel.h"
#include "ui/theme/Theme.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimeEdit>

using namespace Qt::StringLiterals;

namespace lumen {

MoveSheet::MoveSheet(const CalendarPost &post, QWidget *parent)
    : SheetFrame(u"Kalender"_s, u"Verschieben"_s, parent)
    , m_post(post)
    , m_date(new QDateEdit)
    , m_time(new QTimeEdit)
{
    content()->addWidget(new WrappingLabel(CalendarDays::accessibleName(post), Theme::font(11), T::grey));
    const QDateTime local = post.when.toLocalTime();
    const QLocale german(QLocale::German, QLocale::Germany);
    m_date->setLocale(german);
    m_date->setDisplayFormat(u"dd.MM.yyyy"_s);
    m_date->setCalendarPopup(true);
    m_date->setDate(local.date());
    m_date->setAccessibleName(u"Neues Datum"_s);
    m_date->setFont(Theme::fieldFont());
    m_time->setLocale(german);
    m_time->setDisplayFormat(u"HH:mm"_s);
    m_time->setTime(local.time());
    m_time->setAccessibleName(u"Neue Uhrzeit"_s);
    m_time->setFont(Theme::fieldFont());
    auto *fields = new QHBoxLayout;
    fields->setSpacing(8);
    fields->addWidget(m_date);
    fields->addWidget(m_time);
    fields->addStretch();
    content()->addLayout(fields);

    auto *cancel = Theme::makeButton(u"Abbrechen"_s, false);
    auto *move = Theme::makeButton(u"Verschieben"_s, true);
    connect(cancel, &QPushButton::clicked, this, &SheetFrame::dismiss);
    connect(move, &QPushButton::clicked, this, [this] {
        const QDateTime when = chosen();
        const CalendarPost post = m_post;
        dismiss();
        if (when != post.when)
            Q_EMIT chosenMove(post, when);
    });
    addButtonRow({cancel, move});
}

QDateTime MoveSheet::chosen() const
{
    return CalendarDays::utcAt(m_date->date(), m_time->time());
}

QWidget *MoveSheet::initialFocus() const
{
    return m_date;
}

} // namespace lumen
