#pragma once

#include <QByteArrayView>
#include <QString>

// What turns a stored picture upright when the decoder does not: HEIF files carry their own rotation
// and mirror properties, which libheif applies, and often an EXIF orientation as well. Some phones
// write a portrait HEIF as landscape pixels with the turn only in EXIF; the decoder drops that tag,
// so it has to be read here. Only the file's bytes are looked at; nothing is decoded.
namespace lumen::ImageOrientation {

// Whether the HEIF file's primary image has a rotation ('irot') or mirror ('imir') property. False
// for anything that is not a readable HEIF file.
[[nodiscard]] bool heifTurnsItself(const QString &file);

// The Orientation tag (1…8) of an EXIF block, with or without its "Exif\0\0" header; 1 when there is
// none or it is out of range.
[[nodiscard]] int exifOrientation(QByteArrayView exif);

} // namespace lumen::ImageOrientation
