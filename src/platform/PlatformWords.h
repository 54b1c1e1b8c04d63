#pragma once

#include <QString>

// The few words of the interface that name the operating system. On macOS the texts keep their
// original words; elsewhere these replace them. Every such text is built from here.
namespace lumen::PlatformWords {

// "Finder" on macOS, "Dateimanager" elsewhere.
[[nodiscard]] QString fileManager();
// "⌘V" on macOS, "Strg+V" elsewhere.
[[nodiscard]] QString pasteShortcut();
// "Mac" on macOS, "Rechner" elsewhere.
[[nodiscard]] QString thisComputer();
// The menu that holds "new", import and export: "Ablage" on macOS, "Datei" elsewhere.
[[nodiscard]] QString fileMenu();
// "macOS", "Linux" or "Windows".
[[nodiscard]] QString systemName();

} // namespace lumen::PlatformWords
