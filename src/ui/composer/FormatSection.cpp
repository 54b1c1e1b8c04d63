/*
 * Stacks the format choice, crop stage, media card and trim section in one column and keeps the
 * format controls in step with the store. A click on a segment goes to the store as a ratio; the
 * store's changed signal then runs redraw, which reads everything back from the store. No copy of
 * the ratio or medium is held here, so changes made elsewhere show up the same way.
 */
#include "FormatSection.h"

#include "CaseIndex.h"
#include "CropStage.h"
#include "MediaCard.h"
#include "TrimSection.h"
#include "app/PublishStore.h"
#include "ui/controls/SectionLabel.h"
#include "ui/controls/Seg.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumen {

QString FormatSection::formatNote(bool vertical, Ratio ratio)
{
    // The vertical case comes first because it overrides the ratio: even with square stored, the
    // note names 9:16.
    if (vertical)
        return u"Story und Reel sind immer 9:16"_s;
    switch (ratio) {
    case Ratio::portrait:
        return u"Story, Reel, TikTok, Shorts"_s;
    case Ratio::feed:
        return u"Feed Instagram und Facebook"_s;
    case Ratio::square:
        return u"Feed überall"_s;
    case Ratio::wide:
        return u"YouTube, X, Facebook"_s;
    }
    return {};
}

FormatSection::FormatSection(PublishStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_formatHeading(new SectionLabel(u"Format"_s))
    , m_seg(new Seg)
    , m_mediaHeading(new SectionLabel(u"Medium"_s))
    , m_stage(new CropStage(store))
    , m_card(new MediaCard(store))
    , m_trim(new TrimSection(store))
{
    // The children are created without a parent; adding them to this layout makes the section
    // their owner.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(m_formatHeading);
    m_seg->setOptions(caseLabels<Ratio>(&rawValue));
    m_seg->setAccessibleName(u"Format"_s);
    column->addWidget(m_seg); // segments share the whole width
    column->addWidget(m_mediaHeading);
    column->addWidget(m_stage);
    column->addWidget(m_card);
    column->addWidget(m_trim);

    // A locked option ignores the click itself, so whatever arrives here is allowed.
    connect(m_seg, &Seg::activated, this, [this](int index) { m_store.setRatio(caseAt<Ratio>(index)); });
    connect(&m_store, &PublishStore::changed, this, &FormatSection::redraw);
    // The first fill is done by hand, since no change signal has arrived yet.
    redraw();
}

void FormatSection::redraw()
{
    const bool vertical = m_store.isVertical();
    const Ratio ratio = m_store.ratio();
    m_formatHeading->setTrailing(formatNote(vertical, ratio));
    m_seg->setSelectedIndex(caseIndex(ratio));
    // Portrait stays enabled in both modes, so a vertical post still has one usable segment.
    for (Ratio option : EnumCases<Ratio>::values)
        m_seg->setOptionEnabled(caseIndex(option), !vertical || option == Ratio::portrait);

    const bool loaded = m_store.media().has_value();
    m_mediaHeading->setTrailing(loaded ? QString() : u"MP4, MOV, JPG, PNG, HEIC"_s);
    m_card->setVisible(loaded);
}

} // namespace lumen
