#pragma once

#include "model/Channel.h"

#include <QWidget>

class QCheckBox;
class QComboBox;

namespace lumen {

class PublishStore;

// "Optionen": each chosen network's own choices for the post (see PostOptions), one compact row per
// network that has any for this post — YouTube's visibility and made-for-kids mark, TikTok's
// visibility (photo posts only, as the posting service documents it) and closed comments, and
// whether an Instagram reel shows in the feed too. Hidden while no row applies. The controls are made
// once and shown or hidden, so the keyboard focus stays where it is when the post changes.
class OptionsSection final : public QWidget
{
    Q_OBJECT

public:
    explicit OptionsSection(PublishStore &store, QWidget *parent = nullptr);

    // The row of a network, shown while the network has options for this post.
    [[nodiscard]] QWidget *row(Channel channel) const;
    [[nodiscard]] QComboBox *youtubeVisibility() const { return m_youtubeVisibility; }
    [[nodiscard]] QCheckBox *madeForKids() const { return m_madeForKids; }
    // The visibility alone hides with photos gone: TikTok takes it for photo posts only.
    [[nodiscard]] QWidget *tiktokVisibilityGroup() const { return m_tiktokVisibilityGroup; }
    [[nodiscard]] QComboBox *tiktokVisibility() const { return m_tiktokVisibility; }
    [[nodiscard]] QCheckBox *tiktokCommentsOff() const { return m_tiktokCommentsOff; }
    [[nodiscard]] QCheckBox *reelInFeed() const { return m_reelInFeed; }

private:
    void redraw();

    PublishStore &m_store;
    QWidget *m_youtube;
    QWidget *m_tiktok;
    QWidget *m_instagram;
    QComboBox *m_youtubeVisibility;
    QCheckBox *m_madeForKids;
    QWidget *m_tiktokVisibilityGroup;
    QComboBox *m_tiktokVisibility;
    QCheckBox *m_tiktokCommentsOff;
    QCheckBox *m_reelInFeed;
};

} // namespace lumen
