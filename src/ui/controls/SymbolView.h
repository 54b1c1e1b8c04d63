#pragma once

#include <QIcon>
#include <QLabel>

namespace lumen {

// A symbol shown on its own, drawn from its vectors every time it is painted: after a move to a
// screen of another scale it is as sharp as before, where a picture made once would be blurred.
class SymbolView final : public QLabel
{
    Q_OBJECT

public:
    explicit SymbolView(QSize size, QWidget *parent = nullptr);

    void setSymbol(const QIcon &icon);
    [[nodiscard]] QIcon symbol() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QIcon m_icon;
};

} // namespace lumen
