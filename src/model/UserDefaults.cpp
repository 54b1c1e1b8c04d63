#include "UserDefaults.h"

#include <QSettings>

using namespace Qt::StringLiterals;

namespace lumen::UserDefaults {

namespace {

// Named explicitly rather than through the application object, so the core and its tests do not
// depend on how the program was started.
QSettings open()
{
    return QSettings(u"Lumen Publish"_s, u"Lumen Publish"_s);
}

} // namespace

QVariant value(const QString &key, const QVariant &fallback)
{
    return open().value(key, fallback);
}

void setValue(const QString &key, const QVariant &value)
{
    open().setValue(key, value);
}

} // namespace lumen::UserDefaults
