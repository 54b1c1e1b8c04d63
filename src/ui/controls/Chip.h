#pragma once

#include <QAbstractButton>
#include <QColor>

namespace lumen {

// The capsule toggle for one channel: a 6×6 dot and the title on a capsule 26 high.
//
// The chip keeps no state of its own beyond what the caller sets: a click (or Space) emits
// `clicked()`, and the caller decides and calls `setOn`. Screen readers see a check box (the role
// through which Qt's AT-SPI bridge announces a toggle's state) named by the title.
class Chip final : public QAbstractButton
{
    Q_OBJECT

public:
    struct Colors
    {
        QColor dot;
        QColor text;
        QColor fill;
        QColor border;
    };
    // The colours of the four states; the one place that decides them.
    [[nodiscard]] static Colors colors(bool on, bool notConnected);
    // The tooltip (and accessible description): empty unless the channel is not connected.
    [[nodiscard]] static QString toolTipFor(const QString &title, bool notConnected);

    static constexpr int capsuleHeight = 26;
    static constexpr int horizontalPadding = 11;
    static constexpr int dotSize = 6;
    static constexpr int dotSpacing = 6;

    explicit Chip(const QString &title, QWidget *parent = nullptr);

    [[nodiscard]] QString title() const { return text(); }

    void setOn(bool on);
    [[nodiscard]] bool isOn() const { return m_on; }

    void setNotConnected(bool notConnected);
    [[nodiscard]] bool notConnected() const { return m_notConnected; }

    [[nodiscard]] bool showsFocusRing() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    [[nodiscard]] QFont labelFont() const;

    bool m_on = false;
    bool m_notConnected = false;
    bool m_keyboardFocus = false;
};

} // namespace lumen
