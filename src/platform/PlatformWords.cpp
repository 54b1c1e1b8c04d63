/*
 * Chooses interface words for the target system at compile time, so a build holds one variant of
 * each and nothing is checked at run time.
 */
#include "PlatformWords.h"

using namespace Qt::StringLiterals;

namespace lumen::PlatformWords {

QString fileManager()
{
#ifdef Q_OS_MACOS
    return u"Finder"_s;
#else
    return u"Dateimanager"_s;
#endif
}

QString pasteShortcut()
{
#ifdef Q_OS_MACOS
    return u"⌘V"_s;
#else
    return u"Strg+V"_s;
#endif
}

QString thisComputer()
{
#ifdef Q_OS_MACOS
    return u"Mac"_s;
#else
    return u"Rechner"_s;
#endif
}

QString fileMenu()
{
#ifdef Q_OS_MACOS
    return u"Ablage"_s;
#else
    return u"Datei"_s;
#endif
}

QString systemName()
{
#if defined(Q_OS_MACOS)
    return u"macOS"_s;
#elif defined(Q_OS_WIN)
    return u"Windows"_s;
#else
    // Any target other than macOS and Windows lands here.
    return u"Linux"_s;
#endif
}

} // namespace lumen::PlatformWords
