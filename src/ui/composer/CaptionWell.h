#pragma once

#include <QWidget>

namespace lumen {

// The rounded well behind the caption editor: `T::well` with a 1-pixel line border, radius 8, and
// 6 pixels of padding around whatever its layout holds.
class CaptionWell final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int padding = 6;
    static constexpr qreal radius = 8;

    explicit CaptionWell(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace lumen
