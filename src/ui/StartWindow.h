#pragma once

#include <QWidget>

class QLabel;

namespace lumen {

class PublishStore;

// A plain stand-in window until the composer exists: the current customer and the status line.
class StartWindow : public QWidget
{
    Q_OBJECT

public:
    explicit StartWindow(PublishStore &store, QWidget *parent = nullptr);

private:
    void redraw();

    PublishStore &m_store;
    QLabel *m_customer;
    QLabel *m_status;
};

} // namespace lumen
