#pragma once

#include <QString>
#include <QVariant>

namespace lumen::UserDefaults {

// The user's preferences of this program (organisation and application "Lumen Publish").
[[nodiscard]] QVariant value(const QString &key, const QVariant &fallback = {});
void setValue(const QString &key, const QVariant &value);

} // namespace lumen::UserDefaults
