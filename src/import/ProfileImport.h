#pragma once

#include "model/Profile.h"

#include <QString>

#include <optional>

// Customers written by hand as blocks of "key: value" lines. Forgiving towards the people who write
// them: German or English keys with or without umlauts, loose words for channels and types, comments
// and stray lines skipped. Passwords and log-ins are recognised, counted and thrown away at once.
namespace lumen::ProfileImport {

struct Result
{
    QList<Profile> profiles; // in the order their blocks end
    bool skippedSecrets = false;
};

enum class Field { name, channels, text, hashtags, location, type, format, music, key, secret };

[[nodiscard]] Result parse(QStringView text);

// ---- the pieces, open for tests
[[nodiscard]] std::optional<Field> field(QStringView rawKey);
[[nodiscard]] QList<Channel> channels(QStringView value);
[[nodiscard]] Profile defaults(const QString &name);

// The example template: 25 lines explaining the format with two filled-in customers.
[[nodiscard]] QString exampleTemplate();

} // namespace lumen::ProfileImport
