#include "OptionsSection.h"

#include "CaseIndex.h"
#include "app/PublishStore.h"
#include "model/PostOptions.h"
#include "ui/controls/FlowLayout.h"
#include "ui/controls/LumenCard.h"
#include "ui/controls/SectionLabel.h"
#include "ui/controls/WheelGuard.h"
#include "ui/theme/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

// Every control of a row is as tall as the combo box, so a check box beside it stands on its middle
// line when the row wraps or not.
constexpr int controlHeight = 32;

template<typename E> QComboBox *makeVisibilityBox(const QString &network)
{
    auto *box = new QComboBox;
    box->addItems(caseLabels<E>(&displayName));
    box->setFont(Theme::fieldFont());
    box->setMinimumHeight(controlHeight);
    box->setAccessibleName(network + u": Sichtbarkeit"_s);
    WheelGuard::install(box);
    return box;
}

QCheckBox *makeCheckBox(const QString &network, const QString &text)
{
    auto *box = new QCheckBox(text);
    box->setFont(Theme::font(12));
    box->setMinimumHeight(controlHeight);
    box->setAccessibleName(network + u": "_s + text);
    return box;
}

// "Sichtbarkeit" and its combo box, kept together when the row wraps.
QWidget *labelled(QComboBox *box)
{
    auto *group = new QWidget;
    auto *line = new QHBoxLayout(group);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    QLabel *label = Theme::makeLabel(u"Sichtbarkeit"_s, Theme::font(11), T::grey);
    label->setBuddy(box);
    line->addWidget(label);
    line->addWidget(box);
    return group;
}

// A network's row: its name in a column of the same width for every row, then its controls, which
// wrap under each other when the column is narrow.
QWidget *makeRow(Channel channel, int nameWidth, const QList<QWidget *> &controls)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    QLabel *name = Theme::makeLabel(displayName(channel), Theme::font(12, QFont::Medium), T::text);
    name->setFixedSize(nameWidth, controlHeight);
    line->addWidget(name, 0, Qt::AlignTop);
    auto *area = new QWidget;
    auto *flow = new FlowLayout(area, 12);
    flow->setContentsMargins(0, 0, 0, 0);
    for (QWidget *control : controls)
        flow->addWidget(control);
    line->addWidget(area, 1);
    return row;
}

} // namespace

OptionsSection::OptionsSection(PublishStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_youtubeVisibility(makeVisibilityBox<PostOptions::YouTubeVisibility>(displayName(Channel::youtube)))
    , m_madeForKids(makeCheckBox(displayName(Channel::youtube), u"Für Kinder gemacht"_s))
    , m_tiktokVisibilityGroup(nullptr)
    , m_tiktokVisibility(makeVisibilityBox<PostOptions::TikTokVisibility>(displayName(Channel::tiktok)))
    , m_tiktokCommentsOff(makeCheckBox(displayName(Channel::tiktok), u"Kommentare aus"_s))
    , m_reelInFeed(makeCheckBox(displayName(Channel::instagram), u"Auch im Feed zeigen"_s))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new SectionLabel(u"Optionen"_s));
    auto *card = new LumenCard(true);
    auto *rows = new QVBoxLayout(card);
    rows->setSpacing(6);
    column->addWidget(card);

    int nameWidth = 0;
    const QFontMetrics metrics(Theme::font(12, QFont::Medium));
    for (Channel channel : EnumCases<Channel>::values) {
        if (PostOptions::hasOptions(channel))
            nameWidth = qMax(nameWidth, metrics.horizontalAdvance(displayName(channel)));
    }
    nameWidth += 6;
    // Made in the order shown (the networks' order, as the chips), which is the order Tab visits.
    m_instagram = makeRow(Channel::instagram, nameWidth, {m_reelInFeed});
    m_tiktokVisibilityGroup = labelled(m_tiktokVisibility);
    m_tiktok = makeRow(Channel::tiktok, nameWidth, {m_tiktokVisibilityGroup, m_tiktokCommentsOff});
    m_youtube = makeRow(Channel::youtube, nameWidth, {labelled(m_youtubeVisibility), m_madeForKids});
    for (QWidget *row : {m_instagram, m_tiktok, m_youtube})
        rows->addWidget(row);

    // Each control changes its own field of the options as the store has them now.
    const auto edit = [this](auto change) {
        PostOptions options = m_store.postOptions();
        change(options);
        m_store.setPostOptions(options);
    };
    connect(m_youtubeVisibility, &QComboBox::activated, this, [edit](int index) {
        edit(
            [index](PostOptions &o) { o.youtubeVisibility = caseAt<PostOptions::YouTubeVisibility>(index); });
    });
    connect(m_madeForKids, &QCheckBox::clicked, this,
            [edit](bool on) { edit([on](PostOptions &o) { o.madeForKids = on; }); });
    connect(m_tiktokVisibility, &QComboBox::activated, this, [edit](int index) {
        edit([index](PostOptions &o) { o.tiktokVisibility = caseAt<PostOptions::TikTokVisibility>(index); });
    });
    connect(m_tiktokCommentsOff, &QCheckBox::clicked, this,
            [edit](bool on) { edit([on](PostOptions &o) { o.tiktokCommentsOff = on; }); });
    connect(m_reelInFeed, &QCheckBox::clicked, this,
            [edit](bool on) { edit([on](PostOptions &o) { o.reelInFeed = on; }); });

    // Which rows show depends on the networks, the post type and what the media are.
    for (auto signal : {&PublishStore::postOptionsChanged, &PublishStore::channelsChanged,
                        &PublishStore::postTypeChanged, &PublishStore::mediaChanged})
        connect(&m_store, signal, this, &OptionsSection::redraw);
    redraw();
}

QWidget *OptionsSection::row(Channel channel) const
{
    switch (channel) {
    case Channel::youtube:
        return m_youtube;
    case Channel::tiktok:
        return m_tiktok;
    case Channel::instagram:
        return m_instagram;
    default:
        return nullptr;
    }
}

void OptionsSection::redraw()
{
    const QList<Channel> targets = m_store.targets();
    const Composition::Kinds kinds = Composition::kindsOf(m_store.mediaList());
    const bool photos = kinds.image && !kinds.video;
    const bool youtube = targets.contains(Channel::youtube);
    const bool tiktok = targets.contains(Channel::tiktok);
    const bool instagram = targets.contains(Channel::instagram) && m_store.postType() == PostType::reel;
    // Set only when it differs: hiding and showing again would move the layout for nothing.
    const auto showIf = [](QWidget *widget, bool shown) {
        if (widget->isHidden() == shown)
            widget->setVisible(shown);
    };
    showIf(m_youtube, youtube);
    showIf(m_tiktok, tiktok);
    showIf(m_tiktokVisibilityGroup, photos);
    showIf(m_instagram, instagram);
    // Shown only once it has its place in the column; before that it would become a window of its own.
    if (!(youtube || tiktok || instagram))
        hide();
    else if (parentWidget())
        show();

    const PostOptions &options = m_store.postOptions();
    const auto select = [](QComboBox *box, int index) {
        if (box->currentIndex() != index)
            box->setCurrentIndex(index);
    };
    const auto check = [](QCheckBox *box, bool on) {
        if (box->isChecked() != on)
            box->setChecked(on);
    };
    select(m_youtubeVisibility, caseIndex(options.youtubeVisibility));
    check(m_madeForKids, options.madeForKids);
    select(m_tiktokVisibility, caseIndex(options.tiktokVisibility));
    check(m_tiktokCommentsOff, options.tiktokCommentsOff);
    check(m_reelInFeed, options.reelInFeed);
}

} // namespace lumen
