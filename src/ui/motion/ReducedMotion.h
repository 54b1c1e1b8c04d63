#pragma once

namespace lumen::ReducedMotion {

// Whether the desktop asks applications to cut down on animation.
//
// LUMEN_REDUCE_MOTION=1 forces it on and =0 forces it off (tests, and users of desktops we cannot
// ask). Otherwise GNOME's org.gnome.desktop.interface "enable-animations" decides, read through
// GSettings when that schema is installed; anywhere else animations stay on.
//
// The value is read afresh on every call, and the animated controls call it whenever they are shown
// and whenever their window becomes active again. The setting is changed in another application, so
// coming back to our window is exactly the moment a change can matter; that spares us a GSettings
// change subscription and its dependence on a running GLib main context.
[[nodiscard]] bool enabled();

} // namespace lumen::ReducedMotion
