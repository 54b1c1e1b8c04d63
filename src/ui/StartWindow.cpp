/*
 * Shows the store's current customer and status in two labels, filled at construction and again
 * whenever the store signals a change. The store is held by reference and must outlive the window.
 */
#include "StartWindow.h"

#include "model/PublishStore.h"

#include <QLabel>
#include <QVBoxLayout>

namespace lumen {

StartWindow::StartWindow(PublishStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_customer(new QLabel(this))
    , m_status(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Lumen Publish"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_customer);
    layout->addWidget(m_status);
    layout->addStretch();
    resize(480, 160);
    connect(&m_store, &PublishStore::changed, this, &StartWindow::redraw);
    redraw();
}

void StartWindow::redraw()
{
    const Profile *current = m_store.currentProfile();
    // Without a customer the label is cleared, so the previous name does not linger.
    m_customer->setText(current ? current->name : QString());
    m_status->setText(m_store.status());
}

} // namespace lumen
