#pragma once

#include "model/Channel.h"
#include "ui/sheets/SheetFrame.h"

class QVBoxLayout;

namespace lumen {

class LumenCard;
class PublishStore;
class SheetScrollArea;
class WrappingLabel;

// What the post will look like, one card per target channel: its type, the words the channel gets
// (its own text or the main text; or why it gets none), how far they exceed the channel's limit, the
// first comment under the post where one is written, and the format.
class PreviewSheet final : public SheetFrame
{
    Q_OBJECT

public:
    static constexpr int maximumListHeight = 460;

    explicit PreviewSheet(PublishStore &store, QWidget *parent = nullptr);

    // The grey summary line of a channel's card, e.g. "Format 9:16 · Video · Standort @cafe · Eigene Musik".
    [[nodiscard]] static QString summary(const PublishStore &store, Channel channel);
    // The card's heading, e.g. "Instagram · Reel".
    [[nodiscard]] static QString heading(const PublishStore &store, Channel channel);
    // "12 Zeichen zu viel" when the caption exceeds the channel's limit; empty otherwise.
    [[nodiscard]] static QString excessText(const PublishStore &store, Channel channel);
    // Whether the channel gets no caption at all (stories on Instagram and Facebook).
    [[nodiscard]] static bool showsStoryNote(const PublishStore &store, Channel channel);
    // Whether the channel's card shows the first comment: one is written and the posting service
    // posts to the channel (a hand-off gets the words alone).
    [[nodiscard]] static bool showsFirstComment(const PublishStore &store, Channel channel);
    [[nodiscard]] static QString titleFor(const PublishStore &store);

    [[nodiscard]] QWidget *listWidget() const;

private:
    // One line of a card: what it says and which line it is (which also decides its look).
    struct Line
    {
        enum Kind { heading, title, storyNote, caption, excess, commentLabel, comment, summary } kind;
        QString text;
    };
    struct Card
    {
        Channel channel;
        LumenCard *widget;
        QList<Line> lines;
        QList<WrappingLabel *> labels;
    };

    // Brings the cards up to the store's targets, changing only what differs.
    void rebuild();
    [[nodiscard]] QList<Line> lines(Channel channel) const;
    [[nodiscard]] static WrappingLabel *makeLine(const Line &line);
    // Whether anything changed.
    bool showCard(Card &card, const QList<Line> &lines);

    PublishStore &m_store;
    SheetScrollArea *m_scroll;
    QList<Card> m_cards; // in target order, as shown
};

} // namespace lumen
