#pragma once

class QWidget;

namespace lumen::WheelGuard {

// Lets `control` take a mouse-wheel turn only while it has the keyboard focus: the user clicked or
// tabbed into it and means it. Otherwise the turn goes on to the control's parents, so the column
// scrolls on under the pointer instead of changing a value the user never picked.
void install(QWidget *control);

} // namespace lumen::WheelGuard
