#pragma once

#include <functional>

class QMainWindow;

namespace lumen {

class PublishStore;

// The menu bar: the customer, import and template commands where "new" items belong, the settings
// item where the desktop expects it, Quit, and the help menu with the maker's address.
namespace AppMenu {

// `showCalendar` opens the calendar inside the window.
void install(QMainWindow &window, PublishStore &store, std::function<void()> showCalendar = {});

} // namespace AppMenu
} // namespace lumen
