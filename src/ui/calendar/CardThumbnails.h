#pragma once

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QSet>

namespace lumen {

// Small pictures of the posts' first media for the calendar's cards, read off the main thread with
// the reader's own shrinking and kept small; a card asks and is repainted when `ready` says its file
// came in. Only local picture files are read; an address, a video or a file that is gone has none.
class CardThumbnails final : public QObject
{
    Q_OBJECT

public:
    static constexpr int side = 40; // device-independent pixels, at most

    explicit CardThumbnails(QObject *parent = nullptr);

    // The picture when it is read; starts reading it otherwise.
    [[nodiscard]] QPixmap picture(const QString &medium);

Q_SIGNALS:
    void ready(const QString &medium);

private:
    QHash<QString, QPixmap> m_done;
    QSet<QString> m_asked;
};

} // namespace lumen
