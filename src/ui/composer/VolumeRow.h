#pragma once

#include <QWidget>

class QLabel;
class QSlider;

namespace lumen {

// One volume: its title, a slider from 0 to 100 % and the value in digits. The row shows what the
// owner sets and reports the user's moves through `edited`; it keeps no volume of its own.
class VolumeRow final : public QWidget
{
    Q_OBJECT

public:
    // "80 %": whole percent, cut toward zero; a dash for a value no slider can show.
    [[nodiscard]] static QString valueText(double value);

    explicit VolumeRow(const QString &title, QWidget *parent = nullptr);

    void setValue(double value);
    [[nodiscard]] QSlider *slider() const { return m_slider; }
    [[nodiscard]] QLabel *valueLabel() const { return m_value; }

Q_SIGNALS:
    void edited(double value);

private:
    QSlider *m_slider;
    QLabel *m_value;
};

} // namespace lumen
