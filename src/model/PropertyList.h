#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace lumen::PropertyList {

// Reads a property list whose root is a dictionary from strings to strings, in the XML or the binary
// ("bplist00") form. Anything else — another root, a non-string value, a damaged file — gives nothing.
[[nodiscard]] std::optional<QHash<QString, QString>> readStringDictionary(const QByteArray &bytes);

} // namespace lumen::PropertyList
