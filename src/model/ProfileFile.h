#pragma once

#include "Profile.h"

namespace lumen {

// The customer file "kunden.json" in the application folder. It is read once at start; a file that
// could not be read is moved aside as "kunden.json.unlesbar" just before the first write replaces
// it, so a hand-edited or newer file is never silently destroyed.
class ProfileFile
{
public:
    [[nodiscard]] static QString path();

    // The customers of the file; nothing when it is missing, unreadable or holds none.
    [[nodiscard]] std::optional<QList<Profile>> read();

    // Atomically replaces the file, readable and writable by the user only (it holds profile keys).
    // Failures are reported to the caller, which ignores them.
    bool write(const QList<Profile> &profiles);

private:
    bool setAsideUnreadable();

    bool m_unreadablePending = false;
};

} // namespace lumen
