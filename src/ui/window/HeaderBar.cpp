/*
 * Builds the fixed strip above the scrolling column and paints the line that separates the two.
 * The logo only reports that its address should be opened; the lambda connected here hands that to
 * the desktop.
 */
#include "HeaderBar.h"

#include "platform/Desktop.h"
#include "ui/motion/SpinningLogo.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

// Has no signals or slots of its own, so it does without Q_OBJECT and can stay local to this
// source file.
class Divider final : public QWidget
{
public:
    Divider() { setFixedSize(1, 14); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), Theme::withOpacity(Qt::white, 0.25));
    }
};

} // namespace

HeaderBar::HeaderBar(const QUrl &website, Desktop *desktop, QWidget *parent)
    : QWidget(parent)
    , m_logo(new SpinningLogo(16))
{
    setFixedHeight(52);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(10);
    m_logo->setWebsite(website);
    // The desktop is borrowed and must outlive the bar; a null one leaves the logo without effect.
    connect(m_logo, &SpinningLogo::openWebsite, this, [desktop](const QUrl &address) {
        if (desktop)
            desktop->openUrl(address);
    });
    row->addWidget(m_logo, 0, Qt::AlignVCenter);
    row->addWidget(new Divider, 0, Qt::AlignVCenter);
    QLabel *title = Theme::makeLabel(u"Lumen Publish"_s, Theme::headerTitleFont(), T::text);
    title->setAccessibleName(u"Lumen Publish"_s);
    row->addWidget(title, 0, Qt::AlignVCenter);
    row->addStretch();
}

void HeaderBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The last pixel row inside the bar: at a height of 52 the line lies at y = 51.
    painter.fillRect(QRect(0, height() - 1, width(), 1), T::line);
}

} // namespace lumen
