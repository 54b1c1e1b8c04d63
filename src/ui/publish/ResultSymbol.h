#pragma once

#include <QWidget>

namespace lumen {

// A filled circle with a check mark (lavender), a cross (error colour) or, for a request that got no
// answer, an exclamation mark (warning colour): the mark of one result.
class ResultSymbol final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int diameter = 16;

    explicit ResultSymbol(bool ok, bool unclear = false, QWidget *parent = nullptr);

    [[nodiscard]] bool isOk() const { return m_ok; }
    [[nodiscard]] bool isUnclear() const { return m_unclear; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_ok;
    bool m_unclear;
};

} // namespace lumen
