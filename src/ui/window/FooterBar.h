#pragma once

#include <QWidget>

namespace lumen {

class Desktop;

// The 32-pixel bar at the bottom: the maker's logo as a link, the version and the copyright notice.
class FooterBar final : public QWidget
{
    Q_OBJECT

public:
    FooterBar(const QUrl &website, Desktop *desktop, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace lumen
