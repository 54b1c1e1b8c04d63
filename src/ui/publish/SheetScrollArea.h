#pragma once

#include <QScrollArea>

namespace lumen {

// A vertical scroll area that is as tall as its content, up to a limit, and scrolls beyond it.
class SheetScrollArea final : public QScrollArea
{
    Q_OBJECT

public:
    explicit SheetScrollArea(int maximumHeight, QWidget *parent = nullptr);

    // Sets the scrolled content and follows its layout: when the content has laid itself out anew
    // (rows added, text changed), the sheet asks for this area's height again.
    void setContent(QWidget *content);

    [[nodiscard]] QSize sizeHint() const override;
    // As tall as the content is at that width, up to the limit: the sheet asks this when it is placed.
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_limit;
};

} // namespace lumen
