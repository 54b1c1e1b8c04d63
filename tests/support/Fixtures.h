#pragma once

#include <QImage>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <vector>

namespace lumen::test {

// Test media made on demand with the ffmpeg command line (a test-only tool) into the build folder.
// Made once per build folder; a failure is reported by an empty path and a warning.
[[nodiscard]] QString ffmpegFixture(const QString &name, const QStringList &arguments);

// A small image written with Qt (PNG, JPEG …, by the name's extension).
[[nodiscard]] QString imageFixture(const QString &name, const QImage &image);

// Any bytes under a name.
[[nodiscard]] QString fileFixture(const QString &name, const QByteArray &bytes);

// What ffprobe reports: {"streams": […], "format": {…}}.
[[nodiscard]] QJsonObject ffprobe(const QString &file);

// The picture shown at `seconds`, decoded by the ffmpeg command line.
[[nodiscard]] QImage frameAt(const QString &file, double seconds);

// The file's first audio stream as 48 kHz mono float samples (left and right averaged).
[[nodiscard]] std::vector<float> monoSamples(const QString &file);

// Amplitude of the sine at `frequency` in samples [from, to) of a 48 kHz signal (Goertzel).
[[nodiscard]] double toneAmplitude(const std::vector<float> &samples, double frequency, double fromSeconds,
                                   double toSeconds);

// Mean absolute difference of two same-sized images, per channel, 0…255.
[[nodiscard]] double meanDifference(const QImage &a, const QImage &b);

} // namespace lumen::test
