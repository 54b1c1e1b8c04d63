#include "WheelGuard.h"

#include <QEvent>
#include <QWidget>

namespace lumen {

namespace {

class Filter final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        auto *control = static_cast<QWidget *>(watched);
        if (control->hasFocus())
            return false;
        // Handled here, but not accepted: the application hands the turn to the parent, which for
        // the column is its scroll area.
        event->ignore();
        return true;
    }
};

} // namespace

void WheelGuard::install(QWidget *control)
{
    control->installEventFilter(new Filter(control));
    // A wheel turn must not give it the focus either, or the next turn would be taken.
    if (control->focusPolicy() == Qt::WheelFocus)
        control->setFocusPolicy(Qt::StrongFocus);
}

} // namespace lumen
