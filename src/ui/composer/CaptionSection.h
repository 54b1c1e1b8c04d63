#pragma once

#include "model/Channel.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPlainTextEdit;

namespace lumen {

class ElidedLabel;
class FlowLayout;
class PublishStore;
class SectionLabel;

// The caption: the editor, its length, one counter per channel that limits it and, for YouTube,
// the title taken from the first line.
class CaptionSection final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int editorMinimumHeight = 110;

    // The channels that get a counter, in target order: Facebook and Indeed never limit in practice.
    [[nodiscard]] static QList<Channel> countedChannels(const QList<Channel> &targets);
    [[nodiscard]] static QString counterText(Channel channel, qsizetype count, qsizetype limit);
    // The editor's text exactly as typed or pasted: its paragraph breaks as "\n", nothing else changed.
    [[nodiscard]] static QString editorText(const QPlainTextEdit &editor);
    // The text the editor holds after being given `caption`.
    [[nodiscard]] static QString asEditorHolds(QString caption);

    explicit CaptionSection(PublishStore &store, QWidget *parent = nullptr);

    [[nodiscard]] SectionLabel *heading() const { return m_heading; }
    [[nodiscard]] QPlainTextEdit *editor() const { return m_editor; }
    // The counters, in the order shown; none when no target has one.
    [[nodiscard]] const QList<QLabel *> &counters() const { return m_counters; }
    [[nodiscard]] QWidget *youtubeLine() const { return m_youtubeLine; }
    [[nodiscard]] ElidedLabel *youtubeTitle() const { return m_youtubeTitle; }

private:
    void redraw();
    void rebuildCounters(const QList<Channel> &counted);

    PublishStore &m_store;
    SectionLabel *m_heading;
    QPlainTextEdit *m_editor;
    QWidget *m_counterArea;
    FlowLayout *m_counterFlow;
    QList<Channel> m_counterChannels; // which counters exist, so typing only updates their text
    QList<QLabel *> m_counters;
    QWidget *m_youtubeLine;
    ElidedLabel *m_youtubeTitle;
    bool m_writing = false;
};

} // namespace lumen
