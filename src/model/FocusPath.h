#pragma once

#include <QJsonArray>
#include <QList>
#include <QPointF>

namespace lumen {

// A focus that changes over a video's time: keys of (seconds of the source, focus as the crop rule
// reads it), in time order, joined by straight lines; a key marked as a cut is jumped to at its time
// instead of being reached gradually. Before the first key the first holds, after the last the last.
struct FocusPath
{
    struct Key
    {
        double time = 0;
        QPointF focus{0.5, 0.5};
        bool cut = false;

        friend bool operator==(const Key &, const Key &) = default;
    };

    QList<Key> keys;

    [[nodiscard]] bool isEmpty() const { return keys.isEmpty(); }
    // The focus at `time`; the centre for an empty path.
    [[nodiscard]] QPointF at(double time) const;
    // The same path moved by `offset`, each key held to 0…1.
    [[nodiscard]] FocusPath offsetBy(QPointF offset) const;
    // [{"t": seconds, "x": …, "y": …, "cut": true only where it jumps}, …] with six decimals.
    [[nodiscard]] QJsonArray toJson() const;

    friend bool operator==(const FocusPath &, const FocusPath &) = default;
};

} // namespace lumen
