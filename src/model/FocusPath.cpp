#include "FocusPath.h"

#include <QJsonObject>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace lumen {

QPointF FocusPath::at(double time) const
{
    if (keys.isEmpty())
        return {0.5, 0.5};
    // The first key after `time`: the one before it holds or leads towards it.
    const auto after = std::upper_bound(keys.cbegin(), keys.cend(), time,
                                        [](double t, const Key &key) { return t < key.time; });
    if (after == keys.cbegin())
        return after->focus;
    const Key &before = *(after - 1);
    if (after == keys.cend() || after->cut)
        return before.focus;
    const double span = after->time - before.time;
    const double share = span > 0 ? (time - before.time) / span : 1;
    return before.focus + (after->focus - before.focus) * share;
}

FocusPath FocusPath::offsetBy(QPointF offset) const
{
    FocusPath moved = *this;
    for (Key &key : moved.keys) {
        key.focus = {std::clamp(key.focus.x() + offset.x(), 0.0, 1.0),
                     std::clamp(key.focus.y() + offset.y(), 0.0, 1.0)};
    }
    return moved;
}

QJsonArray FocusPath::toJson() const
{
    const auto rounded = [](double v) { return std::round(v * 1e6) / 1e6; };
    QJsonArray list;
    for (const Key &key : keys) {
        QJsonObject entry{{u"t"_s, rounded(key.time)}, {u"x"_s, rounded(key.focus.x())}, {u"y"_s, rounded(key.focus.y())}};
        if (key.cut)
            entry.insert(u"cut"_s, true);
        list.append(entry);
    }
    return list;
}

} // namespace lumen
