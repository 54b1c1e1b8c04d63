/*
 * Lets the user pick the music mode, the music file and two volumes without keeping a copy of any
 * of them. Each control calls straight into the PublishStore, and the store's changed() signal
 * runs redraw(), which writes the stored state back into the controls. The constructor calls
 * redraw() once itself, so the controls match the store before the first signal. The store is held
 * by reference and has to outlive the section.
 */
#include "MusicSection.h"

#include "CaseIndex.h"
#include "VolumeRow.h"
#include "app/PublishStore.h"
#include "ui/controls/LumenCard.h"
#include "ui/controls/SectionLabel.h"
#include "ui/controls/Seg.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumen {

MusicSection::MusicSection(PublishStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_seg(new Seg)
    , m_card(new LumenCard(true))
    , m_file(Theme::makeButton(QString(), false))
    , m_musicVolume(new VolumeRow(u"Musik"_s))
    , m_originalVolume(new VolumeRow(u"Originalton"_s))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new SectionLabel(u"Musik"_s));
    // A segment stands for a mode by its index alone: caseAt() turns it back on a click and
    // caseIndex() finds it in redraw(), so the labels must keep the order those two use.
    m_seg->setOptions(caseLabels<MusicMode>(&displayName));
    m_seg->setAccessibleName(u"Musik"_s);
    column->addWidget(m_seg); // segments share the whole width

    auto *cardColumn = new QVBoxLayout(m_card);
    cardColumn->setSpacing(10);
    auto *fileRow = new QHBoxLayout;
    fileRow->setContentsMargins(0, 0, 0, 0);
    // A long file name gives up its middle (the style elides) instead of widening the column.
    m_file->setMinimumWidth(80);
    // Maximum makes the size hint the upper limit: a short name keeps a narrow button, and the
    // stretch behind it takes the rest of the row.
    m_file->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    fileRow->addWidget(m_file, 1);
    fileRow->addStretch();
    cardColumn->addLayout(fileRow);
    cardColumn->addWidget(m_musicVolume);
    cardColumn->addWidget(m_originalVolume);
    cardColumn->addWidget(Theme::makeLabel(
        u"Tipp: GEMA-freie Songs aus Lumen Tune nehmen. Am Ende wird die Musik sanft ausgeblendet."_s,
        Theme::noteFont(), T::grey, nullptr, true));
    column->addWidget(m_card);

    column->addWidget(
        Theme::makeLabel(u"Die Musik-Bibliotheken von Instagram und TikTok lassen sich von außen nicht "
                         u"nutzen. Lumen Publish legt deine Musik deshalb direkt ins Video."_s,
                         Theme::noteFont(), T::grey, nullptr, true));

    connect(m_seg, &Seg::activated, this, [this](int index) { m_store.setMusic(caseAt<MusicMode>(index)); });
    connect(m_file, &QPushButton::clicked, this, [this] { m_store.chooseMusic(); });
    connect(m_musicVolume, &VolumeRow::edited, this, [this](double value) { m_store.setMusicVolume(value); });
    connect(m_originalVolume, &VolumeRow::edited, this,
            [this](double value) { m_store.setOriginalVolume(value); });
    connect(&m_store, &PublishStore::changed, this, &MusicSection::redraw);
    redraw();
}

void MusicSection::redraw()
{
    const MusicMode music = m_store.music();
    m_seg->setSelectedIndex(caseIndex(music));
    m_card->setVisible(music == MusicMode::own);
    // Named also while hidden: screen readers list hidden controls too.
    const std::optional<QUrl> &file = m_store.musicURL();
    const QString title = file ? file->fileName() : u"Musik-Datei wählen …"_s;
    // redraw() runs on every change of the store, a volume step included, so an unchanged name is
    // not set again.
    if (m_file->text() != title) {
        m_file->setText(title);
        m_file->setToolTip(title);
        m_file->setAccessibleName(title);
    }
    // The volume rows may hold old values while the card is hidden; the next redraw with own music
    // brings them up to date.
    if (music != MusicMode::own)
        return;
    m_musicVolume->setValue(m_store.musicVolume());
    m_originalVolume->setValue(m_store.originalVolume());
}

} // namespace lumen
