#pragma once

#include <optional>

#include <QFuture>
#include <QImage>
#include <QList>
#include <QWidget>

#include <atomic>
#include <memory>

namespace lumen {

class TrimHandle;

// A strip of small pictures across a video with the posted range marked on it: the parts outside are
// dimmed, and a grip at each end moves that end by mouse or keyboard. The pictures are decoded off the
// main thread and painted as each arrives, so a 4K clip fills the strip without holding the window.
class FrameStrip final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int pictures = 12;
    static constexpr int stripHeight = 48;

    explicit FrameStrip(QWidget *parent = nullptr);
    ~FrameStrip() override;

    // A new video: its pictures are read afresh; the range starts whole.
    void setVideo(const QString &file, double duration);
    void setRange(double start, double end);
    // The moment shown on the crop stage, as a line across the strip; clicking or dragging on the
    // strip and the arrow keys move it while it shows.
    void setPlayhead(std::optional<double> seconds);
    [[nodiscard]] std::optional<double> playhead() const { return m_playhead; }
    static constexpr double playheadStep = 0.5;      // seconds per arrow key
    static constexpr double largePlayheadStep = 5.0; // with Shift

    [[nodiscard]] TrimHandle *startHandle() const { return m_start; }
    [[nodiscard]] TrimHandle *endHandle() const { return m_end; }
    // How many pictures have arrived for the current video.
    [[nodiscard]] int picturesLoaded() const;
    // The time under x, and the x of a time, along the strip.
    [[nodiscard]] double timeAt(int x) const;
    [[nodiscard]] int xOf(double seconds) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The user moved an end: the range as it should be now.
    void rangeEdited(double start, double end);
    // A picture of the strip arrived.
    void pictureArrived(int index);
    // The user moved the playhead.
    void playheadEdited(double seconds);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void placeHandles();
    void handleMoved(TrimHandle *handle);
    [[nodiscard]] QRect track() const;

    TrimHandle *m_start;
    TrimHandle *m_end;
    double m_duration = 0;
    double m_from = 0;
    double m_to = 0;
    std::optional<double> m_playhead;
    QList<QImage> m_pictures;
    int m_generation = 0;
    std::shared_ptr<std::atomic_bool> m_cancel;
    QFuture<void> m_loading;
};

} // namespace lumen
