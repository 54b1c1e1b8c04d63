#include "PreviewSheet.h"

#include "SheetScrollArea.h"

#include "model/PublishStore.h"
#include "model/TextLength.h"
#include "ui/controls/LumenCard.h"
#include "ui/theme/Theme.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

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

QString PreviewSheet::excessText(const PublishStore &store, Channel channel)
{
    const qsizetype excess = userCharacterCount(store.caption()) - textLimit(channel);
    if (excess <= 0)
        return {};
    return QString::number(excess) + u" Zeichen zu viel"_s;
}

QString PreviewSheet::summary(const PublishStore &store, Channel channel)
{
    QStringList parts{u"Format "_s + rawValue(store.ratio())};
    const std::optional<MediaItem> &media = store.media();
    const bool video = media && media->kind == MediaItem::Kind::video;
    if (media)
        parts.append(video ? u"Video"_s : u"Bild"_s);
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

QWidget *PreviewSheet::card(Channel channel) const
{
    auto *card = new LumenCard(false);
    auto *lines = new QVBoxLayout(card);
    lines->setSpacing(4);
    lines->setAlignment(Qt::AlignTop);

    lines->addWidget(
        Theme::makeLabel(heading(m_store, channel), Theme::font(11, QFont::DemiBold), T::lavender));
    if (channel == Channel::youtube)
        lines->addWidget(Theme::makeLabel(m_store.youtubeTitle(), Theme::font(12, QFont::DemiBold), T::text,
                                          nullptr, true));
    if (showsStoryNote(m_store, channel)) {
        lines->addWidget(Theme::makeLabel(u"Storys haben keinen Text – nur Bild oder Video."_s,
                                          Theme::font(11), T::grey, nullptr, true));
    } else {
        QLabel *caption = Theme::makeLabel(m_store.caption(), Theme::font(12), T::text, nullptr, true);
        caption->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        caption->setObjectName(u"caption"_s);
        lines->addWidget(caption);
    }
    const QString excess = excessText(m_store, channel);
    if (!excess.isEmpty())
        lines->addWidget(Theme::makeLabel(excess, Theme::font(10), T::error));
    lines->addWidget(Theme::makeLabel(summary(m_store, channel), Theme::font(10), T::grey, nullptr, true));
    return card;
}

void PreviewSheet::rebuild()
{
    setTitle(titleFor(m_store));
    auto *list = new QWidget;
    list->setAutoFillBackground(false);
    auto *stack = new QVBoxLayout(list);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    stack->setAlignment(Qt::AlignTop);
    for (Channel channel : m_store.targets())
        stack->addWidget(card(channel));
    // Keep the reading position when the store changes under an open preview.
    const int position = m_scroll->verticalScrollBar()->value();
    m_scroll->setWidget(list);
    m_scroll->verticalScrollBar()->setValue(position);
    m_scroll->updateGeometry();
}

} // namespace lumen
