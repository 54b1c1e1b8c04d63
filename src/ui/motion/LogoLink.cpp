/*
 * Shows the logo as a button that asks for a website to be opened. Mouse and keyboard both end in
 * the clicked signal, which emits openWebsite with the stored address. Size hint and painting
 * share labelSize(), so the widget asks for the room of the face it draws, artwork or text.
 */
#include "LogoLink.h"

#include "Artwork.h"
#include "LogoText.h"
#include "ui/theme/LumenStyle.h"

#include <QKeyEvent>
#include <QPainter>

#include <cmath>

using namespace Qt::StringLiterals;

namespace lumen {

namespace {

const QString wordmark = u"BRIGHTFIN"_s;

} // namespace

LogoLink::LogoLink(qreal height, QWidget *parent)
    : QAbstractButton(parent)
    , m_logoHeight(height)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Until a valid address is set, a click does nothing.
        if (m_website.isValid())
            Q_EMIT openWebsite(m_website);
    });
}

void LogoLink::setWebsite(const QUrl &website)
{
    m_website = website;
    const QString address = addressText(website);
    setToolTip(address);
    setAccessibleName(address);
}

QString LogoLink::addressText(const QUrl &website)
{
    // Removing the scheme leaves the two leading slashes, so "//host/" still has to be cut down to
    // "host".
    QString text = website.toString(QUrl::RemoveScheme | QUrl::RemoveUserInfo | QUrl::StripTrailingSlash);
    if (text.startsWith(u"//"_s))
        text.remove(0, 2);
    // The bare host keeps its root path's slash even when trailing slashes are stripped.
    while (text.endsWith(u'/'))
        text.chop(1);
    return text;
}

bool LogoLink::showsArtwork() const
{
    return Artwork::has(u"logo");
}

QSizeF LogoLink::labelSize() const
{
    // The factor 0.6 must match the one in paintEvent(), or the text no longer fits its measured
    // rectangle.
    return showsArtwork() ? Artwork::sizeForHeight(u"logo", m_logoHeight)
                          : LogoText::size(wordmark, 0.6 * m_logoHeight);
}

QSize LogoLink::sizeHint() const
{
    const QSizeF size = labelSize();
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void LogoLink::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QSizeF size = labelSize();
    const QRectF label(QRectF(rect()).center() - QPointF(size.width() / 2, size.height() / 2), size);
    if (showsArtwork())
        Artwork::paint(painter, u"logo", label);
    else
        LogoText::paint(painter, wordmark, 0.6 * m_logoHeight, label);
    // The window carries this attribute after focus was last moved by keyboard, so a mouse click
    // focuses the link without drawing a ring.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange))
        LumenStyle::drawFocusRing(painter, QRectF(rect()), 3);
}

void LogoLink::keyPressEvent(QKeyEvent *event)
{
    // Links open with Return as well as with the space bar that every button knows.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        // Goes through the button's own press and release, so clicked is emitted as for the mouse.
        // Auto-repeat is excluded above so that holding the key opens the site once.
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace lumen
