#include "PreviewSheet.h"

#include "SheetScrollArea.h"

#include "app/PublishStore.h"
#include "model/TextLength.h"
#include "ui/controls/LumenCard.h"
#include "ui/controls/WrappingLabel.h"
#include "ui/theme/Theme.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

const QString separator = u" · "_s;

} // namespace

PreviewSheet::PreviewSheet(PublishStore &store, QWidget *parent)
    : SheetFrame(u"Vorschau"_s, titleFor(store), parent)
    , m_store(store)
    , m_scroll(new SheetScrollArea(maximumListHeight))
{
    auto *list = new QWidget;
    list->setAutoFillBackground(false);
    auto *stack = new QVBoxLayout(list);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->setAlignment(Qt::AlignTop);
    m_scroll->setContent(list);
    content()->addWidget(m_scroll);
    auto *done = Theme::makeButton(u"Fertig"_s, true);
    connect(done, &QPushButton::clicked, this, &SheetFrame::dismiss);
    addButtonRow({done});
    connect(&m_store, &PublishStore::changed, this, &PreviewSheet::rebuild);
    rebuild();
}

QString PreviewSheet::titleFor(const PublishStore &store)
{
    if (const Profile *current = store.currentProfile())
        return current->name;
    return u"So sieht dein Beitrag aus"_s;
}

QString PreviewSheet::heading(const PublishStore &store, Channel channel)
{
    return displayName(channel) + separator + label(channel, store.postType()).value_or(QString());
}

bool PreviewSheet::showsStoryNote(const PublishStore &store, Channel channel)
{
    return store.postType() == PostType::story &&
           (channel == Channel::instagram || channel == Channel::facebook);
}

bool PreviewSheet::showsFirstComment(const PublishStore &store, Channel channel)
{
    // Only where the network takes one: the preview shows what each network will get.
    return !store.firstComment().trimmed().isEmpty() &&
           store.limits().takes(Measure::firstComment, channel, store.postType());
}

QString PreviewSheet::excessText(const PublishStore &store, Channel channel)
{
    const qsizetype excess = store.textCount(channel).excess();
    if (excess <= 0)
        return {};
    return QString::number(excess) + u" Zeichen zu viel"_s;
}

QString PreviewSheet::summary(const PublishStore &store, Channel channel)
{
    QStringList parts{u"Format "_s + rawValue(store.ratio())};
    const QList<MediaItem> &all = store.mediaList();
    const std::optional<MediaItem> &media = store.media();
    const bool video = Composition::kindsOf(all).video;
    // Every network gets every medium of the post.
    if (!all.isEmpty())
        parts.append(Composition::countText(all));
    // What is posted of a trimmed video is the range: the networks see its length.
    if (all.size() == 1 && video && media->trim)
        parts.append(u"Ausschnitt "_s + lengthText(std::round(media->trim->length() * 10) / 10));
    if (channel == Channel::instagram && !store.location().isEmpty())
        parts.append(u"Standort "_s + store.location());
    if (video)
        parts.append(displayName(store.music()));
    return parts.join(separator);
}

QWidget *PreviewSheet::listWidget() const
{
    return m_scroll->widget();
}

QList<PreviewSheet::Line> PreviewSheet::lines(Channel channel) const
{
    QList<Line> lines{{Line::heading, heading(m_store, channel)}};
    if (channel == Channel::youtube)
        lines.append({Line::title, m_store.youtubeTitle()});
    if (showsStoryNote(m_store, channel))
        lines.append({Line::storyNote, u"Storys haben keinen Text – nur Bild oder Video."_s});
    else
        lines.append({Line::caption, m_store.textFor(channel)});
    if (const QString excess = excessText(m_store, channel); !excess.isEmpty())
        lines.append({Line::excess, excess});
    if (showsFirstComment(m_store, channel)) {
        lines.append({Line::commentLabel, u"Erster Kommentar"_s});
        lines.append({Line::comment, m_store.firstComment()});
    }
    lines.append({Line::summary, summary(m_store, channel)});
    return lines;
}

WrappingLabel *PreviewSheet::makeLine(const Line &line)
{
    switch (line.kind) {
    case Line::heading:
        return new WrappingLabel(line.text, Theme::font(11, QFont::DemiBold), T::lavender);
    case Line::title:
        return new WrappingLabel(line.text, Theme::font(12, QFont::DemiBold), T::text);
    case Line::storyNote:
        return new WrappingLabel(line.text, Theme::font(11), T::grey);
    case Line::caption: {
        auto *caption = new WrappingLabel(line.text, Theme::font(12), T::text);
        caption->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        caption->setObjectName(u"caption"_s);
        return caption;
    }
    case Line::excess:
        return new WrappingLabel(line.text, Theme::font(10), T::error);
    case Line::commentLabel: {
        auto *label = new WrappingLabel(line.text, Theme::font(10, QFont::DemiBold), T::grey);
        // A little air between the post's words and what goes under them.
        label->setContentsMargins(0, 6, 0, 0);
        return label;
    }
    case Line::comment: {
        auto *comment = new WrappingLabel(line.text, Theme::font(11), T::text);
        comment->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        comment->setObjectName(u"firstComment"_s);
        return comment;
    }
    case Line::summary:
        break;
    }
    return new WrappingLabel(line.text, Theme::font(10), T::grey);
}

bool PreviewSheet::showCard(Card &card, const QList<Line> &lines)
{
    if (std::equal(lines.cbegin(), lines.cend(), card.lines.cbegin(), card.lines.cend(),
                   [](const Line &a, const Line &b) { return a.kind == b.kind && a.text == b.text; }))
        return false;
    const bool sameLines = std::equal(lines.cbegin(), lines.cend(), card.lines.cbegin(), card.lines.cend(),
                                      [](const Line &a, const Line &b) { return a.kind == b.kind; });
    if (sameLines) {
        // The same lines: only texts change, and a label given its own text again does nothing, so a
        // selection in the caption and the keyboard focus stay where they are.
        for (qsizetype i = 0; i < lines.size(); ++i)
            card.labels.at(i)->setFullText(lines.at(i).text);
        card.lines = lines;
        return true;
    }
    auto *layout = static_cast<QVBoxLayout *>(card.widget->layout());
    for (WrappingLabel *label : std::as_const(card.labels)) {
        keepFocusFrom(label);
        delete label;
    }
    card.labels.clear();
    for (const Line &line : lines) {
        WrappingLabel *label = makeLine(line);
        layout->addWidget(label);
        card.labels.append(label);
    }
    card.lines = lines;
    return true;
}

void PreviewSheet::rebuild()
{
    setTitle(titleFor(m_store));
    const QList<Channel> targets = m_store.targets();
    bool changed = false;
    // Cards of channels that are no longer targets go; the others stay and change in place.
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (targets.contains(it->channel)) {
            ++it;
            continue;
        }
        keepFocusFrom(it->widget);
        delete it->widget;
        it = m_cards.erase(it);
        changed = true;
    }
    auto *stack = static_cast<QVBoxLayout *>(m_scroll->widget()->layout());
    for (qsizetype i = 0; i < targets.size(); ++i) {
        const Channel channel = targets.at(i);
        auto found = std::find_if(m_cards.begin(), m_cards.end(), [channel](const Card &c) { return c.channel == channel; });
        if (found == m_cards.end()) {
            Card card{channel, new LumenCard(false), {}, {}};
            auto *layout = new QVBoxLayout(card.widget);
            layout->setSpacing(4);
            layout->setAlignment(Qt::AlignTop);
            m_cards.insert(i, card);
            stack->insertWidget(int(i), card.widget);
            changed = true;
        } else if (found - m_cards.begin() != i) {
            const Card card = *found;
            m_cards.erase(found);
            m_cards.insert(i, card);
            stack->removeWidget(card.widget);
            stack->insertWidget(int(i), card.widget);
            changed = true;
        }
        changed = showCard(m_cards[i], lines(channel)) || changed;
    }
    if (changed)
        m_scroll->updateGeometry(); // the list asks for its new height
}

} // namespace lumen
