#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace lumen::test {

// Test media made on demand with the ffmpeg command line (a test-only tool) into the build folder.
// Made once per build folder; a failure is reported by an empty path and a warning.
[[nodiscard]] QString ffmpegFixture(const QString &name, const QStringList &arguments);

// A small image written with Qt (PNG, JPEG …, by the name's extension).
[[nodiscard]] QString imageFixture(const QString &name, const QImage &image);

// Any bytes under a name.
[[nodiscard]] QString fileFixture(const QString &name, const QByteArray &bytes);

// Mean absolute difference of two same-sized images, per channel, 0…255.
[[nodiscard]] double meanDifference(const QImage &a, const QImage &b);

} // namespace lumen::test
