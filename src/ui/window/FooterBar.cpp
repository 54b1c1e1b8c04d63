#include "FooterBar.h"

#include "platform/Desktop.h"
#include "platform/PlatformWords.h"
#include "ui/motion/LogoLink.h"
#include "ui/theme/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace lumen {

FooterBar::FooterBar(const QUrl &website, Desktop *desktop, QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(32);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(8);
    auto *logo = new LogoLink(11);
    logo->setWebsite(website);
    // The pointer is copied into the lambda, so the desktop must outlive this bar; when it is
    // null, a click does nothing.
    connect(logo, &LogoLink::openWebsite, this, [desktop](const QUrl &address) {
        if (desktop)
            desktop->openUrl(address);
    });
    row->addWidget(logo, 0, Qt::AlignVCenter);
    row->addWidget(Theme::makeLabel(u"Version "_s + QString::fromLatin1(LUMEN_VERSION) + u" · "_s +
                                        PlatformWords::systemName(),
                                    Theme::footerFont(), T::grey),
                   0, Qt::AlignVCenter);
    row->addStretch();
    row->addWidget(Theme::makeLabel(u"© 2026 Brightfin Studio"_s, Theme::footerFont(), T::grey), 0,
                   Qt::AlignVCenter);
}

void FooterBar::paintEvent(QPaintEvent *)
{
    // The temporary painter ends with this statement, before paintEvent returns, as Qt requires.
    QPainter(this).fillRect(QRect(0, 0, width(), 1), T::line);
}

} // namespace lumen
