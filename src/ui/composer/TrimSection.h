#pragma once

#include <QUrl>
#include <QWidget>

class QDoubleSpinBox;
class QPushButton;
class QVariantAnimation;

namespace lumen {

class FrameStrip;
class PublishStore;
class SectionLabel;

// The posted part of a loaded video: a strip of its pictures with a grip at each end, the two times
// as fields to type, and a way back to the whole video. Shown only while a video of known length is
// loaded; the range belongs to that video and goes with it.
class TrimSection final : public QWidget
{
    Q_OBJECT

public:
    explicit TrimSection(PublishStore &store, QWidget *parent = nullptr);

    [[nodiscard]] FrameStrip *strip() const { return m_strip; }
    [[nodiscard]] QDoubleSpinBox *startField() const { return m_startField; }
    [[nodiscard]] QDoubleSpinBox *endField() const { return m_endField; }
    [[nodiscard]] QPushButton *wholeButton() const { return m_whole; }
    // Plays the posted part through on the crop stage while the window follows the subject.
    [[nodiscard]] QPushButton *playButton() const { return m_play; }

    // "1:05,3" for 65.3 s; "0:09,0" for 9 s.
    [[nodiscard]] static QString timeText(double seconds);

private:
    void redraw();

    PublishStore &m_store;
    SectionLabel *m_heading;
    FrameStrip *m_strip;
    QDoubleSpinBox *m_startField;
    QDoubleSpinBox *m_endField;
    QPushButton *m_whole;
    QPushButton *m_play;
    QVariantAnimation *m_playing;
    QUrl m_video; // the video the strip shows
};

} // namespace lumen
