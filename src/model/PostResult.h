#pragma once

#include <QString>
#include <QUuid>

namespace lumen {

// The outcome of publishing to one channel.
struct PostResult
{
    // What an unanswered request means for each of its channels.
    static constexpr QStringView unclearText = u"Unterbrochen – ob der Beitrag ankam, ist unklar.";

    QUuid id = QUuid::createUuid();
    QString channel; // the channel's display name
    bool ok = false;
    QString detail;
    // For a channel of the posting service: the network's id of the post and the service's id of the
    // whole post (the one its lookup and delete take); empty when the answer gave none.
    QString postId = {};
    QString servicePostId = {};
    // The request went out and no answer came: the post may be online. Not ok, and not refused either.
    bool unclear = false;

    friend bool operator==(const PostResult &, const PostResult &) = default;
};

} // namespace lumen
