#include "MusicMode.h"

namespace lumen {

QString rawValue(MusicMode mode)
{
    switch (mode) {
    case MusicMode::original:
        return QStringLiteral("original");
    case MusicMode::own:
        return QStringLiteral("own");
    case MusicMode::none:
        return QStringLiteral("none");
    }
    Q_UNREACHABLE();
    return {};
}

QString displayName(MusicMode mode)
{
    switch (mode) {
    case MusicMode::original:
        return QStringLiteral("Ton aus Video");
    case MusicMode::own:
        return QStringLiteral("Eigene Musik");
    case MusicMode::none:
        return QStringLiteral("Ohne Ton");
    }
    Q_UNREACHABLE();
    return {};
}

QString rawValue(When when)
{
    return when == When::now ? QStringLiteral("now") : QStringLiteral("later");
}

QString displayName(When when)
{
    return when == When::now ? QStringLiteral("Sofort") : QStringLiteral("Planen");
}

} // namespace lumen
