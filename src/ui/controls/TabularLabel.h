#pragma once

#include <QLabel>

namespace lumen {

// A one-line label in the type scale's own face whose digits all take the same width, for counters
// and values that change while one watches: "111" is as wide as "888", so nothing beside them
// jitters. Qt 6.4 cannot switch on a font's tabular figures, so each digit is drawn centred in a
// cell as wide as the face's widest digit; every other character keeps its own advance.
class TabularLabel final : public QLabel
{
    Q_OBJECT

public:
    explicit TabularLabel(QWidget *parent = nullptr);

    // The width `text` takes in `font` with tabular digits.
    [[nodiscard]] static qreal tabularWidth(const QString &text, const QFont &font);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace lumen
