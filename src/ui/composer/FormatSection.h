#pragma once

#include "model/Ratio.h"

#include <QWidget>

namespace lumen {

class CropStage;
class MediaCard;
class TrimSection;
class PublishStore;
class SectionLabel;
class Seg;

// The output format and the medium: the format choice (locked to 9:16 for stories and reels), the
// crop stage and, once something is loaded, the card of the loaded medium.
class FormatSection final : public QWidget
{
    Q_OBJECT

public:
    // The note beside "Format": where the chosen format is used.
    [[nodiscard]] static QString formatNote(bool vertical, Ratio ratio);

    explicit FormatSection(PublishStore &store, QWidget *parent = nullptr);

    [[nodiscard]] SectionLabel *formatHeading() const { return m_formatHeading; }
    [[nodiscard]] Seg *seg() const { return m_seg; }
    [[nodiscard]] SectionLabel *mediaHeading() const { return m_mediaHeading; }
    [[nodiscard]] CropStage *stage() const { return m_stage; }
    [[nodiscard]] MediaCard *mediaCard() const { return m_card; }
    [[nodiscard]] TrimSection *trimSection() const { return m_trim; }

private:
    void redraw();

    PublishStore &m_store;
    SectionLabel *m_formatHeading;
    Seg *m_seg;
    SectionLabel *m_mediaHeading;
    CropStage *m_stage;
    MediaCard *m_card;
    TrimSection *m_trim;
};

} // namespace lumen
