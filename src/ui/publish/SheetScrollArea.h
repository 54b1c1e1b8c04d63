#pragma once

#include <QScrollArea>

namespace lumen {

// A vertical scroll area that is as tall as its content, up to a limit, and scrolls beyond it.
class SheetScrollArea final : public QScrollArea
{
    Q_OBJECT

public:
    explicit SheetScrollArea(int maximumHeight, QWidget *parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;

private:
    int m_limit;
};

} // namespace lumen
