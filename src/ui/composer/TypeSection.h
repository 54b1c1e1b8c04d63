#pragma once

#include "model/Channel.h"
#include "model/PostType.h"

#include <QWidget>

class QLabel;

namespace lumen {

class PublishStore;
class Seg;

// The post type, and two lines on what each selected channel makes of it and which ones sit it out.
class TypeSection final : public QWidget
{
    Q_OBJECT

public:
    // "Instagram als Reel · TikTok als Video"; empty without targets.
    [[nodiscard]] static QString targetsLine(const QList<Channel> &targets, PostType type);
    // "Threads kann keine Storys und wird übersprungen"; empty when nothing is skipped.
    [[nodiscard]] static QString skippedLine(const QList<Channel> &skipped, PostType type);

    explicit TypeSection(PublishStore &store, QWidget *parent = nullptr);

    [[nodiscard]] Seg *seg() const { return m_seg; }
    [[nodiscard]] QLabel *targetsHint() const { return m_targets; }
    [[nodiscard]] QLabel *skippedHint() const { return m_skipped; }

private:
    void redraw();

    PublishStore &m_store;
    Seg *m_seg;
    QLabel *m_targets;
    QLabel *m_skipped;
};

} // namespace lumen
