#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QStringList>
#include <QWidget>

class QAbstractButton;

namespace lumen {

class SegOption;

// The segmented control: options side by side on a track, one of them selected.
//
// The control holds no selection of its own making: a click on an enabled option (or Space on a
// focused one) emits `activated(index)` — also when that option is already selected — and the caller
// writes it to the store, which calls back `setSelectedIndex`. A disabled option is dimmed, shows
// the tooltip `disabledToolTip()` and ignores clicks. Each option is a focusable child button that
// screen readers see as a radio button.
class Seg final : public QWidget
{
    Q_OBJECT

public:
    // How one option looks; `look` is the one place that decides it.
    struct OptionLook
    {
        QColor text;
        QColor fill; // transparent when there is none
        QFont::Weight weight;
        qreal opacity;
        QString toolTip; // empty when there is none
    };
    [[nodiscard]] static OptionLook look(bool selected, bool enabled);
    [[nodiscard]] static QString disabledToolTip();

    // Geometry of the track and the options.
    static constexpr int trackPadding = 2;
    static constexpr int optionSpacing = 2;
    static constexpr int optionHeight = 28;
    static constexpr qreal trackRadius = 8;
    static constexpr qreal optionRadius = 6;

    explicit Seg(QWidget *parent = nullptr);

    // Replaces the options; all become enabled. The selected index is kept.
    void setOptions(const QStringList &labels);
    [[nodiscard]] QStringList options() const;
    [[nodiscard]] int count() const { return int(m_options.size()); }

    // -1 (or any index without an option) selects nothing.
    void setSelectedIndex(int index);
    [[nodiscard]] int selectedIndex() const { return m_selected; }

    void setOptionEnabled(int index, bool enabled);
    [[nodiscard]] bool isOptionEnabled(int index) const;

    // The button of one option, or null.
    [[nodiscard]] QAbstractButton *optionButton(int index) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

Q_SIGNALS:
    void activated(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutOptions();
    void optionClicked(SegOption *option);
    void moveFocus(SegOption *from, int step);

    QList<SegOption *> m_options;
    int m_selected = -1;
};

} // namespace lumen
