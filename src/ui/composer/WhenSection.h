#pragma once

#include <QWidget>

class QDateTime;
class QDateTimeEdit;

namespace lumen {

class PublishStore;
class Seg;

// Publish now or at a planned moment; the picker appears only for a planned one.
class WhenSection final : public QWidget
{
    Q_OBJECT

public:
    explicit WhenSection(PublishStore &store, QWidget *parent = nullptr);

    // The earliest moment the picker offers when drawn at `now`: the next whole minute that is at
    // least 60 seconds away.
    [[nodiscard]] static QDateTime earliestPlannable(const QDateTime &now);

    [[nodiscard]] Seg *seg() const { return m_seg; }
    [[nodiscard]] QDateTimeEdit *picker() const { return m_picker; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void redraw();

    PublishStore &m_store;
    Seg *m_seg;
    QDateTimeEdit *m_picker;
};

} // namespace lumen
