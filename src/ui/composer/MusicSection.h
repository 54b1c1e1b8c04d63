#pragma once

#include <QWidget>

class QPushButton;

namespace lumen {

class LumenCard;
class PublishStore;
class Seg;
class VolumeRow;

// The sound of a video: its own sound, the user's music mixed in, or none. With own music a card
// offers the file and the two volumes.
class MusicSection final : public QWidget
{
    Q_OBJECT

public:
    explicit MusicSection(PublishStore &store, QWidget *parent = nullptr);

    [[nodiscard]] Seg *seg() const { return m_seg; }
    [[nodiscard]] LumenCard *card() const { return m_card; }
    [[nodiscard]] QPushButton *fileButton() const { return m_file; }
    [[nodiscard]] VolumeRow *musicVolume() const { return m_musicVolume; }
    [[nodiscard]] VolumeRow *originalVolume() const { return m_originalVolume; }

private:
    void redraw();

    PublishStore &m_store;
    Seg *m_seg;
    LumenCard *m_card;
    QPushButton *m_file;
    VolumeRow *m_musicVolume;
    VolumeRow *m_originalVolume;
};

} // namespace lumen
