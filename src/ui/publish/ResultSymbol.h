#pragma once

#include <QWidget>

namespace lumen {

// A filled circle with a check mark (lavender) or a cross (error colour), the mark of one result.
class ResultSymbol final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int diameter = 16;

    explicit ResultSymbol(bool ok, QWidget *parent = nullptr);

    [[nodiscard]] bool isOk() const { return m_ok; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_ok;
};

} // namespace lumen
