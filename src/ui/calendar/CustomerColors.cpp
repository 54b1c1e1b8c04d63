#include "CustomerColors.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace lumen {

namespace {

double luminance(const QColor &c)
{
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

} // namespace

const QList<QColor> &CustomerColors::palette()
{
    // Deep, saturated and far apart in hue; each keeps light text above 4.5 : 1.
    static const QList<QColor> colors{
        QColor(108, 74, 214), // violet
        QColor(32, 104, 196), // blue
        QColor(14, 116, 108), // teal
        QColor(46, 118, 52),  // green
        QColor(168, 78, 20),  // rust
        QColor(184, 50, 72),  // red
        QColor(150, 52, 134), // magenta
        QColor(82, 96, 112),  // slate
    };
    return colors;
}

double CustomerColors::contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

int CustomerColors::slotOf(const QByteArray &identity)
{
    // FNV-1a: the same customer has the same colour in every run and on every machine.
    quint32 hash = 2166136261u;
    for (const char byte : identity) {
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    return int(hash % quint32(palette().size()));
}

CustomerColors::CustomerColors(const QList<Profile> &profiles)
{
    QList<QUuid> ids;
    for (const Profile &p : profiles)
        ids.append(p.id);
    std::sort(ids.begin(), ids.end(), [](const QUuid &a, const QUuid &b) { return a.toRfc4122() < b.toRfc4122(); });
    QSet<int> taken;
    const int size = int(palette().size());
    for (const QUuid &id : ids) {
        int slot = slotOf(id.toRfc4122());
        for (int i = 0; i < size && taken.contains(slot); ++i)
            slot = (slot + 1) % size;
        taken.insert(slot);
        m_assigned.insert(id, slot);
    }
}

QColor CustomerColors::colorFor(const CalendarPost &post) const
{
    if (post.customerId) {
        if (const auto it = m_assigned.constFind(*post.customerId); it != m_assigned.cend())
            return palette().at(*it);
        return palette().at(slotOf(post.customerId->toRfc4122()));
    }
    // A post made elsewhere is known by the customer's name only.
    return palette().at(slotOf(post.customerName.toUtf8()));
}

} // namespace lumen
