#pragma once

#include <QString>

namespace lumen {

// The small layer over the desktop that the store talks to. The real one is made in main; tests pass
// a recording fake.
class Desktop
{
public:
    virtual ~Desktop() = default;

    // Plays a named event sound ("Pop", "Hero", "Basso"); never blocks and never fails loudly.
    virtual void playSound(const QString &name) = 0;
};

} // namespace lumen
