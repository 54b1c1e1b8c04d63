#pragma once

#include <Qt>

namespace lumen::controls {

// Whether focus that arrived for `reason` came from the keyboard, so the control draws its focus
// ring. Focus taken by a click shows no ring; focus coming back with the window keeps what it had.
enum class FocusChange { Keyboard, Pointer, Keep };

[[nodiscard]] constexpr FocusChange focusChange(Qt::FocusReason reason)
{
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
        return FocusChange::Keyboard;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
        return FocusChange::Keep;
    default:
        return FocusChange::Pointer;
    }
}

// Updates a control's "focused by keyboard" flag when it gains focus.
constexpr void noteFocusIn(bool &keyboardFocus, Qt::FocusReason reason)
{
    switch (focusChange(reason)) {
    case FocusChange::Keyboard:
        keyboardFocus = true;
        break;
    case FocusChange::Pointer:
        keyboardFocus = false;
        break;
    case FocusChange::Keep:
        break;
    }
}

} // namespace lumen::controls
