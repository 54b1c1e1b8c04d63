/*
 * Lets the user pick the post type and words, in German, what the selected channels make of it.
 * The store holds the choice: a click on a segment is written there, and the store's change signal
 * leads to redraw, which reads the type, the targets and the skipped channels afresh. The two
 * static functions build the texts from their arguments alone, so they work without a widget.
 */
#include "TypeSection.h"

#include "CaseIndex.h"
#include "app/PublishStore.h"
#include "ui/controls/SectionLabel.h"
#include "ui/controls/Seg.h"
#include "ui/theme/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumen {

QString TypeSection::targetsLine(const QList<Channel> &targets, PostType type)
{
    QStringList entries;
    for (Channel channel : targets)
        entries.append(displayName(channel) + u" als "_s + label(channel, type).value_or(QString()));
    return entries.join(u" · "_s);
}

// Verbs follow the number of channels: one gives "kann … wird", two give "A, B können … werden".
QString TypeSection::skippedLine(const QList<Channel> &skipped, PostType type)
{
    if (skipped.isEmpty())
        return {};
    QStringList names;
    for (Channel channel : skipped)
        names.append(displayName(channel));
    const bool one = skipped.size() == 1;
    return names.join(u", "_s) + u" "_s + (one ? u"kann"_s : u"können"_s) + u" keine "_s + pluralName(type) +
           u" und "_s + (one ? u"wird"_s : u"werden"_s) + u" übersprungen"_s;
}

TypeSection::TypeSection(PublishStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_seg(new Seg)
    , m_targets(Theme::makeLabel(QString(), Theme::noteFont(), T::text, nullptr, true))
    , m_skipped(Theme::makeLabel(QString(), Theme::noteFont(), T::dim, nullptr, true))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new SectionLabel(u"Art"_s));

    m_seg->setOptions(caseLabels<PostType>(&displayName));
    m_seg->setAccessibleName(u"Art"_s);
    column->addWidget(m_seg); // segments share the whole width

    auto *hints = new QVBoxLayout;
    hints->setContentsMargins(0, 0, 0, 0);
    hints->setSpacing(3);
    hints->addWidget(m_targets);
    hints->addWidget(m_skipped);
    column->addLayout(hints);

    // The click only writes to the store; the selected segment and the hints are set by redraw,
    // not here.
    connect(m_seg, &Seg::activated, this,
            [this](int index) { m_store.setPostType(caseAt<PostType>(index)); });
    connect(&m_store, &PublishStore::changed, this, &TypeSection::redraw);
    // Both hints start out empty, so the first state has to be fetched here rather than on the
    // next change.
    redraw();
}

// An empty line hides its label, so that it takes no room in the column.
void TypeSection::redraw()
{
    const PostType type = m_store.postType();
    m_seg->setSelectedIndex(caseIndex(type));
    const QString targets = targetsLine(m_store.targets(), type);
    m_targets->setText(targets);
    m_targets->setVisible(!targets.isEmpty());
    const QString skipped = skippedLine(m_store.skipped(), type);
    m_skipped->setText(skipped);
    m_skipped->setVisible(!skipped.isEmpty());
}

} // namespace lumen
