#pragma once

#include <QWidget>

namespace lumen {

class Desktop;
class SpinningLogo;

// The 52-pixel bar at the top: the spinning logo, a divider and the title. The desktop draws its
// own title bar above it, so no room is left for window buttons.
class HeaderBar final : public QWidget
{
    Q_OBJECT

public:
    HeaderBar(const QUrl &website, Desktop *desktop, QWidget *parent = nullptr);

    [[nodiscard]] SpinningLogo *logo() const { return m_logo; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SpinningLogo *m_logo;
};

} // namespace lumen
