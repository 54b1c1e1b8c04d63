#pragma once

#include <QWidget>

namespace lumen {

// One line of text that gives up its middle when it is too wide, so both the start of a file name
// and its extension stay visible. Screen readers get the whole text.
class MiddleElidedLabel final : public QWidget
{
    Q_OBJECT

public:
    explicit MiddleElidedLabel(QWidget *parent = nullptr);

    [[nodiscard]] QString text() const { return m_text; }
    void setText(const QString &text);
    // What is drawn at the current width.
    [[nodiscard]] QString shownText() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

} // namespace lumen
