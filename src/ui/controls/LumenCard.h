#pragma once

#include <QLayout>
#include <QPointer>
#include <QWidget>

namespace lumen {

// A card: a radius-12 rounded rectangle, `T::surface` when raised and `T::well` otherwise, with a
// 1-pixel `T::line` border inside the edge. It takes the full width and keeps 12 pixels of padding on
// every side as its contents margins.
//
// The caller sets its layout; the padding is the card's, so the card gives that layout zero margins
// when it is installed (margins set on the layout afterwards add to the padding).
class LumenCard final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int padding = 12;
    static constexpr qreal radius = 12;

    explicit LumenCard(bool raised, QWidget *parent = nullptr);

    [[nodiscard]] bool isRaised() const { return m_raised; }
    void setRaised(bool raised);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void adoptLayout();

    bool m_raised;
    QPointer<QLayout> m_adopted;
};

} // namespace lumen
