#include "PostType.h"

namespace lumen {

QString rawValue(PostType type)
{
    switch (type) {
    case PostType::post:
        return QStringLiteral("post");
    case PostType::story:
        return QStringLiteral("story");
    case PostType::reel:
        return QStringLiteral("reel");
    case PostType::job:
        return QStringLiteral("job");
    }
    Q_UNREACHABLE();
    return {};
}

QString displayName(PostType type)
{
    switch (type) {
    case PostType::post:
        return QStringLiteral("Beitrag");
    case PostType::story:
        return QStringLiteral("Story");
    case PostType::reel:
        return QStringLiteral("Reel / Short");
    case PostType::job:
        return QStringLiteral("Stellenanzeige");
    }
    Q_UNREACHABLE();
    return {};
}

QString pluralName(PostType type)
{
    switch (type) {
    case PostType::post:
        return QStringLiteral("Beiträge");
    case PostType::story:
        return QStringLiteral("Storys");
    case PostType::reel:
        return QStringLiteral("Reels");
    case PostType::job:
        return QStringLiteral("Stellenanzeigen");
    }
    Q_UNREACHABLE();
    return {};
}

} // namespace lumen
