#pragma once

#include <QAbstractSlider>

namespace lumen {

// One end of a video's posted range: a grip over the frame strip. A slider in milliseconds, so the
// keyboard moves it (arrows a tenth of a second, Page keys a second, Home and End to its bounds) and
// screen readers hear it as a slider with its value; the mouse drags it along the strip.
class TrimHandle final : public QAbstractSlider
{
    Q_OBJECT

public:
    enum class Side { start, end };

    TrimHandle(Side side, QWidget *parent = nullptr);

    [[nodiscard]] Side side() const { return m_side; }
    [[nodiscard]] QSize sizeHint() const override;

Q_SIGNALS:
    // Dragged with the mouse to this x in the parent (the strip), which turns it into a time.
    void draggedTo(int parentX);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Side m_side;
    int m_grab = 0; // where in the grip the mouse took it
};

} // namespace lumen
