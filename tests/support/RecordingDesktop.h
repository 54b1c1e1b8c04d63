#pragma once

#include "platform/Desktop.h"

#include <QStringList>

namespace lumen::test {

// Remembers every request instead of talking to the desktop.
class RecordingDesktop final : public Desktop
{
public:
    void playSound(const QString &name) override { sounds.append(name); }

    QStringList sounds;
};

} // namespace lumen::test
