#include "CaptionSection.h"

#include "CaptionWell.h"
#include "FirstCommentField.h"
#include "NetworkTexts.h"
#include "app/PublishStore.h"
#include "model/TextLength.h"
#include "ui/controls/ElidedLabel.h"
#include "ui/controls/FlowLayout.h"
#include "ui/controls/SectionLabel.h"
#include "ui/controls/TabularLabel.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextDocument>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumen {

QList<Channel> CaptionSection::countedChannels(const QList<Channel> &targets)
{
    QList<Channel> counted;
    for (Channel channel : targets) {
        if (channel != Channel::facebook && channel != Channel::indeed)
            counted.append(channel);
    }
    return counted;
}

QString CaptionSection::editorText(const QPlainTextEdit &editor)
{
    // toPlainText() would turn no-break spaces into spaces and line separators into line feeds; the
    // post must carry what was typed or pasted. Only the document's own block breaks become "\n".
    QString text = editor.document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

QString CaptionSection::asEditorHolds(QString caption)
{
    // The editor keeps every line break as a block break, so a customer's "\r\n" comes back as "\n";
    // such a caption is the same text and must not be set again on every change of the store.
    caption.replace(u"\r\n"_s, u"\n"_s);
    caption.replace(u'\r', u'\n');
    caption.replace(QChar::ParagraphSeparator, u'\n');
    return caption;
}

void CaptionSection::replaceChangedPart(QPlainTextEdit &editor, const QString &text)
{
    const QString current = editorText(editor);
    const qsizetype shorter = std::min(current.size(), text.size());
    qsizetype head = 0;
    while (head < shorter && current.at(head) == text.at(head))
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && current.at(current.size() - 1 - tail) == text.at(text.size() - 1 - tail))
        ++tail;
    if (head == current.size() && head == text.size())
        return;
    // Never cut between the halves of a character outside the basic plane.
    if (head > 0 && current.at(head - 1).isHighSurrogate())
        --head;
    if (tail > 0 && current.at(current.size() - tail).isLowSurrogate())
        --tail;
    QTextCursor part(editor.document());
    part.beginEditBlock();
    part.setPosition(int(head));
    part.setPosition(int(current.size() - tail), QTextCursor::KeepAnchor);
    part.insertText(text.mid(head, text.size() - tail - head));
    part.endEditBlock();
}

CaptionWell *CaptionSection::wellAround(QPlainTextEdit *editor)
{
    // The editor sits on the well: its own frame and background are off so the well shows through.
    auto *well = new CaptionWell;
    auto *wellLayout = new QVBoxLayout(well);
    wellLayout->setContentsMargins(0, 0, 0, 0);
    editor->setFrameShape(QFrame::NoFrame);
    editor->viewport()->setAutoFillBackground(false);
    editor->setBackgroundVisible(false);
    QPalette clear = editor->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    editor->setPalette(clear);
    editor->setFont(Theme::font(12));
    editor->setTabChangesFocus(true);
    wellLayout->addWidget(editor);
    return well;
}

QString CaptionSection::counterText(Channel channel, qsizetype count, qsizetype limit)
{
    return displayName(channel) + u" "_s + QString::number(count) + u" / "_s + QString::number(limit);
}

TabularLabel *CaptionSection::makeCounter(QWidget *parent)
{
    auto *counter = new TabularLabel(parent);
    counter->setFont(Theme::noteFont());
    Theme::setTextColor(counter, T::grey);
    return counter;
}

void CaptionSection::showCount(QLabel *counter, Channel channel, qsizetype count, qsizetype limit)
{
    Theme::setTextInPlace(counter, counterText(channel, count, limit));
    Theme::setTextColor(counter, count > limit ? T::error : T::grey);
}

CaptionSection::CaptionSection(PublishStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_heading(new SectionLabel(u"Text"_s))
    , m_editor(new QPlainTextEdit)
    , m_counterArea(new QWidget)
    , m_counterFlow(new FlowLayout(m_counterArea, 12))
    , m_youtubeLine(new QWidget)
    , m_youtubeTitle(new ElidedLabel(Qt::ElideRight))
    , m_networkTexts(new NetworkTexts(store))
    , m_firstComment(new FirstCommentField(store))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(m_heading);

    CaptionWell *well = wellAround(m_editor);
    m_editor->setAccessibleName(u"Text"_s);
    well->setMinimumHeight(editorMinimumHeight);
    column->addWidget(well);

    m_counterFlow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_counterArea);

    auto *youtubeRow = new QHBoxLayout(m_youtubeLine);
    youtubeRow->setContentsMargins(0, 0, 0, 0);
    youtubeRow->setSpacing(0);
    youtubeRow->addWidget(Theme::makeLabel(u"YouTube-Titel (erste Zeile): "_s, Theme::noteFont(), T::grey));
    // One line: a long title ends in "…" at the section's edge instead of widening the column.
    m_youtubeTitle->setFont(Theme::noteFont());
    Theme::setTextColor(m_youtubeTitle, T::text);
    m_youtubeTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    youtubeRow->addWidget(m_youtubeTitle, 1);
    column->addWidget(m_youtubeLine);
    column->addWidget(m_networkTexts);
    column->addWidget(m_firstComment);
    // Main text, the networks' texts, then the comment under the post, whatever was made first.
    m_networkTexts->setFocusAfter(m_firstComment->editor());

    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] {
        m_writing = true;
        m_store.setCaption(editorText(*m_editor));
        m_writing = false;
    });
    connect(&m_store, &PublishStore::changed, this, &CaptionSection::redraw);
    redraw();
}

void CaptionSection::rebuildCounters(const QList<Channel> &counted)
{
    qDeleteAll(m_counters);
    m_counters.clear();
    m_counterChannels = counted;
    for (qsizetype i = 0; i < counted.size(); ++i) {
        TabularLabel *counter = makeCounter(m_counterArea);
        m_counterFlow->addWidget(counter);
        m_counters.append(counter);
    }
}

void CaptionSection::redraw()
{
    const QString &caption = m_store.caption();
    // Only a change from elsewhere (a customer, a reset) replaces the editor's text; the user's own
    // typing is already there, and replacing it would lose the selection. The replacement is one
    // step of the editor's undo history, so Ctrl+Z brings back what a customer's text replaced.
    if (!m_writing && editorText(*m_editor) != asEditorHolds(caption)) {
        const QSignalBlocker quiet(m_editor);
        const int cursor = m_editor->textCursor().position();
        QTextCursor all(m_editor->document());
        all.beginEditBlock();
        all.select(QTextCursor::Document);
        all.insertText(caption);
        all.endEditBlock();
        QTextCursor restored = m_editor->textCursor();
        restored.setPosition(std::min(cursor, m_editor->document()->characterCount() - 1));
        m_editor->setTextCursor(restored);
    }

    const qsizetype count = m_store.captionCounts().graphemes;
    m_heading->setTrailing(QString::number(count) + u" Zeichen"_s);

    const QList<Channel> targets = m_store.targets();
    // An adapted text has its counter under itself; here only what the main text goes to.
    QList<Channel> counted = countedChannels(targets);
    counted.removeIf([this](Channel channel) { return m_store.isAdapted(channel); });
    if (counted != m_counterChannels)
        rebuildCounters(counted);
    // Each network's own count: X weighs, TikTok counts code units, YouTube and Threads bytes.
    for (qsizetype i = 0; i < counted.size(); ++i) {
        const PublishStore::TextCount own = m_store.textCount(counted.at(i));
        showCount(m_counters.at(i), counted.at(i), own.count, own.limit);
    }
    m_counterArea->setVisible(!counted.isEmpty());

    const bool youtube = targets.contains(Channel::youtube);
    m_youtubeLine->setVisible(youtube);
    if (youtube)
        m_youtubeTitle->setText(m_store.youtubeTitle());
}

} // namespace lumen
