#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>

#include <optional>

namespace lumen {

// The wrapping layout: children left to right in their order, a new row when the next
// child would not fit; `spacing` between items in a row and between rows. Rows are left-aligned,
// items top-aligned, each row as high as its tallest item. Every child is offered exactly its ideal
// size (its sizeHint); hidden children are skipped. No cache is kept between passes.
class FlowLayout final : public QLayout
{
    Q_OBJECT

public:
    // The width used when the proposal leaves the width open.
    static constexpr int openWidth = 10000;

    // The size the layout asks for, given the children's ideal sizes in order and the proposed width
    // (none: open, which counts as `openWidth`). No children measure 0 × 0.
    [[nodiscard]] static QSize measure(const QList<QSize> &idealSizes, std::optional<int> availableWidth,
                                       int spacing);
    // Where the children go inside `bounds`, one rectangle each, in order.
    [[nodiscard]] static QList<QRect> place(const QList<QSize> &idealSizes, const QRect &bounds, int spacing);

    explicit FlowLayout(QWidget *parent = nullptr, int spacing = 8);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    [[nodiscard]] int count() const override;
    [[nodiscard]] QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

    [[nodiscard]] int spacing() const override;
    void setSpacing(int spacing) override;

    [[nodiscard]] Qt::Orientations expandingDirections() const override;
    [[nodiscard]] bool hasHeightForWidth() const override;
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    // The items that take part (hidden ones do not) and their ideal sizes.
    [[nodiscard]] QList<QLayoutItem *> shownItems() const;
    [[nodiscard]] static QList<QSize> idealSizes(const QList<QLayoutItem *> &items);

    QList<QLayoutItem *> m_items;
    int m_spacing;
};

} // namespace lumen
