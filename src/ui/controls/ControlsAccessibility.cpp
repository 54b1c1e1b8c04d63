/*
 * Gives screen readers an interface for the segmented control, its options and the chip. Qt hands
 * the factory a class name and an object; a match yields an adapter that reads the live widget on
 * each query, so no state is copied. Actions go back through the widget's click, the same signal
 * path a mouse click ends in. What an adapter doesn't handle itself falls through to
 * QAccessibleWidget.
 */
#include "ControlsAccessibility.h"

#include "Chip.h"
#include "Seg.h"
#include "SegOption.h"

#include <QAccessible>
#include <QAccessibleWidget>

using namespace Qt::StringLiterals;

namespace lumen::controls {

namespace {

// A segmented control is a group of radio buttons.
class SegAccessible final : public QAccessibleWidget
{
public:
    explicit SegAccessible(Seg *seg)
        : QAccessibleWidget(seg, QAccessible::Grouping)
    {}
};

// One option: a radio button named by its label, checked when selected, unavailable when disabled.
class SegOptionAccessible final : public QAccessibleWidget
{
public:
    explicit SegOptionAccessible(SegOption *option)
        : QAccessibleWidget(option, QAccessible::RadioButton)
    {}

    // The cast holds because the constructor accepts only a SegOption.
    SegOption *option() const { return static_cast<SegOption *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: {
            // A name set explicitly on the widget goes before the visible label.
            const QString name = option()->accessibleName();
            return name.isEmpty() ? option()->text() : name;
        }
        case QAccessible::Description: {
            // Without a description of its own, the option is described by its tooltip.
            const QString description = option()->accessibleDescription();
            return description.isEmpty() ? option()->toolTip() : description;
        }
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = option()->isSelected();
        // Availability is tracked apart from Qt's enabled flag, so the base state does not know
        // about it and the two bits are set by hand.
        if (!option()->isAvailable()) {
            s.disabled = true;
            s.focusable = false;
        }
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        // Press is offered only under the same condition that doAction checks, so the list never
        // promises a press that would be ignored.
        if (option()->isEnabled() && option()->isAvailable())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction()) {
            // A client may send the action without having read the list, or after the option
            // became unavailable, so the condition is checked again.
            if (option()->isEnabled() && option()->isAvailable())
                option()->click();
            // The press counts as handled even when nothing was clicked; the base class does not
            // get it.
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }

    QStringList keyBindingsForAction(const QString &actionName) const override
    {
        if (actionName == pressAction())
            return {u"Space"_s};
        return QAccessibleWidget::keyBindingsForAction(actionName);
    }
};

// A chip: a check box (Qt's bridge names no toggle-button role; a checkable QPushButton is exposed
// the same way), named by its title, checked when on, described by its tooltip when not connected.
class ChipAccessible final : public QAccessibleWidget
{
public:
    explicit ChipAccessible(Chip *chip)
        : QAccessibleWidget(chip, QAccessible::CheckBox)
    {}

    Chip *chip() const { return static_cast<Chip *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: {
            const QString name = chip()->accessibleName();
            return name.isEmpty() ? chip()->title() : name;
        }
        case QAccessible::Description: {
            const QString description = chip()->accessibleDescription();
            // Built from the chip's current flag, so a connected chip has an empty description
            // here.
            return description.isEmpty() ? Chip::toolTipFor(chip()->title(), chip()->notConnected())
                                         : description;
        }
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = chip()->isOn();
        return s;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (chip()->isEnabled()) {
            // Both names lead to the same click. Prepending toggle first and press second puts
            // press at the head of the list.
            names.prepend(toggleAction());
            names.prepend(pressAction());
        }
        return names;
    }

    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction() || actionName == toggleAction()) {
            // The chip keeps no state: a press reports the tap, and the caller toggles.
            chip()->click();
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }

    QStringList keyBindingsForAction(const QString &actionName) const override
    {
        if (actionName == pressAction() || actionName == toggleAction())
            return {u"Space"_s};
        return QAccessibleWidget::keyBindingsForAction(actionName);
    }
};

// Returning null tells Qt that this factory has no interface for the class, and it goes on looking
// elsewhere. The names come from the meta-objects, so they include the namespace and follow a
// renaming of the class. Each new interface is handed over to Qt, which manages its lifetime.
QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // Every adapter here needs a widget, so a null or non-widget object is turned away before the
    // casts.
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1StringView(Chip::staticMetaObject.className()))
        return new ChipAccessible(static_cast<Chip *>(object));
    if (className == QLatin1StringView(SegOption::staticMetaObject.className()))
        return new SegOptionAccessible(static_cast<SegOption *>(object));
    if (className == QLatin1StringView(Seg::staticMetaObject.className()))
        return new SegAccessible(static_cast<Seg *>(object));
    return nullptr;
}

} // namespace

void installAccessibility()
{
    // Chips call this from their constructor; the static local makes the first call install the
    // factory and later ones do nothing.
    static const bool installed = [] {
        QAccessible::installFactory(&factory);
        return true;
    }();
    (void)installed;
}

} // namespace lumen::controls
