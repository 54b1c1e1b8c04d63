#pragma once

#include "model/CalendarPost.h"
#include "model/Profile.h"

#include <QColor>
#include <QHash>
#include <QList>

namespace lumen {

// Each customer's colour in the calendar, from one fixed palette chosen so that the card's light text
// stays readable on every colour (at least 4.5 : 1) and the cards stand out from the window. A
// customer's colour follows from its id; customers of the store whose ids would share a colour take
// the next free one, in the order of their ids, so up to `palette().size()` customers each have
// their own.
class CustomerColors
{
public:
    CustomerColors() = default;
    explicit CustomerColors(const QList<Profile> &profiles);

    [[nodiscard]] QColor colorFor(const CalendarPost &post) const;
    [[nodiscard]] static const QList<QColor> &palette();
    // The contrast ratio of two colours, as the web's accessibility guidelines compute it.
    [[nodiscard]] static double contrast(const QColor &a, const QColor &b);

private:
    [[nodiscard]] static int slotOf(const QByteArray &identity);

    QHash<QUuid, int> m_assigned;
};

} // namespace lumen
