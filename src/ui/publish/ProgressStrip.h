#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace lumen {

// A thin progress bar, 3 pixels high: a purple fill on the well colour for a known fraction, or a
// segment that glides from left to right while the fraction is unknown. Its timer runs only while
// the segment is shown.
class ProgressStrip final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int barHeight = 3;
    static constexpr int frameIntervalMs = 33;
    static constexpr int sweepMs = 1400; // one pass of the unknown-progress segment

    explicit ProgressStrip(QWidget *parent = nullptr);

    // 0…1, or nothing for progress of unknown length.
    void setFraction(std::optional<double> fraction);
    [[nodiscard]] std::optional<double> fraction() const { return m_fraction; }
    [[nodiscard]] bool isIndeterminate() const { return !m_fraction.has_value(); }
    [[nodiscard]] bool isAnimating() const { return m_timer.isActive(); }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateTimer();

    std::optional<double> m_fraction;
    QTimer m_timer;
    QElapsedTimer m_clock;
};

} // namespace lumen
