#pragma once

#include "model/CalendarPost.h"
#include "ui/sheets/SheetFrame.h"

class QDateEdit;
class QTimeEdit;

namespace lumen {

// "Verschieben": a planned post's new day and time in two fields, in local time. The sheet only says
// where the post should go; whether it may is the feed's decision.
class MoveSheet final : public SheetFrame
{
    Q_OBJECT

public:
    explicit MoveSheet(const CalendarPost &post, QWidget *parent = nullptr);

    [[nodiscard]] QDateEdit *dateField() const { return m_date; }
    [[nodiscard]] QTimeEdit *timeField() const { return m_time; }
    // The chosen moment in UTC.
    [[nodiscard]] QDateTime chosen() const;
    [[nodiscard]] QWidget *initialFocus() const override;

Q_SIGNALS:
    void chosenMove(const lumen::CalendarPost &post, const QDateTime &whenUtc);

private:
    CalendarPost m_post;
    QDateEdit *m_date;
    QTimeEdit *m_time;
};

} // namespace lumen
