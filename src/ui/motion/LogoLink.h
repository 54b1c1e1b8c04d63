#pragma once

#include <QAbstractButton>
#include <QUrl>

namespace lumen {

// The maker's logo as a link: the "logo" artwork exactly `height` high, or where that is missing the
// wordmark "BRIGHTFIN" in white at 0.6 × height, heavy. The whole label is clickable, the pointer
// becomes a pointing hand over it, and its tooltip is the web address without its scheme.
//
// The link does not open anything itself: a click emits clicked() and openWebsite(website), and the
// owner hands the address to the desktop.
class LogoLink : public QAbstractButton
{
    Q_OBJECT

public:
    explicit LogoLink(qreal height, QWidget *parent = nullptr);

    [[nodiscard]] qreal logoHeight() const { return m_logoHeight; }

    [[nodiscard]] QUrl website() const { return m_website; }
    // Also sets the tooltip and the name screen readers announce.
    void setWebsite(const QUrl &website);

    // Whether the label is the artwork (true) or the text wordmark.
    [[nodiscard]] bool showsArtwork() const;
    // The label's size: the artwork's or the wordmark's box.
    [[nodiscard]] QSizeF labelSize() const;

    // "https://brightfin.studio" → "brightfin.studio": how the address is shown to people.
    [[nodiscard]] static QString addressText(const QUrl &website);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void openWebsite(const QUrl &website);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    qreal m_logoHeight;
    QUrl m_website;
};

} // namespace lumen
