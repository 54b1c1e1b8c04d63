#pragma once

#include <QString>
#include <QUuid>

namespace lumen {

// The outcome of publishing to one channel.
struct PostResult
{
    QUuid id = QUuid::createUuid();
    QString channel; // the channel's display name
    bool ok = false;
    QString detail;

    friend bool operator==(const PostResult &, const PostResult &) = default;
};

} // namespace lumen
