#pragma once

#include "model/Channel.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPlainTextEdit;

namespace lumen {

class CaptionWell;
class ElidedLabel;
class FirstCommentField;
class FlowLayout;
class NetworkTexts;
class PublishStore;
class SectionLabel;
class TabularLabel;

// The caption: the editor, its length, one counter per channel that limits it and, for YouTube,
// the title taken from the first line; below it each network's own text (NetworkTexts) and the first
// comment. While the networks have texts of their own, a network whose text is adapted is counted
// under its own text, not under the main text.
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
    // Brings the editor to `text` by replacing only the part that differs, as one step of its undo
    // history, so the cursor, the selection and the scroll position stay where they are. Cheap for
    // one typed character in a long text.
    static void replaceChangedPart(QPlainTextEdit &editor, const QString &text);
    // A caption editor on its well: the editor's own frame and background off, the caption's face,
    // Tab moving the focus on.
    [[nodiscard]] static CaptionWell *wellAround(QPlainTextEdit *editor);
    // One counter, "X 120 / 280", grey, in the error colour over the limit.
    [[nodiscard]] static TabularLabel *makeCounter(QWidget *parent = nullptr);
    static void showCount(QLabel *counter, Channel channel, qsizetype count, qsizetype limit);

    explicit CaptionSection(PublishStore &store, QWidget *parent = nullptr);

    [[nodiscard]] SectionLabel *heading() const { return m_heading; }
    [[nodiscard]] QPlainTextEdit *editor() const { return m_editor; }
    // The counters, in the order shown; none when no target has one.
    [[nodiscard]] const QList<QLabel *> &counters() const { return m_counters; }
    [[nodiscard]] QWidget *youtubeLine() const { return m_youtubeLine; }
    [[nodiscard]] ElidedLabel *youtubeTitle() const { return m_youtubeTitle; }
    [[nodiscard]] NetworkTexts *networkTexts() const { return m_networkTexts; }
    [[nodiscard]] FirstCommentField *firstComment() const { return m_firstComment; }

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
    NetworkTexts *m_networkTexts;
    FirstCommentField *m_firstComment;
    bool m_writing = false;
};

} // namespace lumen
