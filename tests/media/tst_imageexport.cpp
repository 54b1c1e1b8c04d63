/*
 * Runs pictures through MediaProcessor and checks what comes out by size, pixel colour, header
 * fields and raw bytes. A test makes its source with the drawing helpers or takes a real media
 * file, then hands the path to exportImage, which returns the path of a JPEG, or to inspectImage,
 * which returns the upright size and a preview, or an empty optional. The _data slots supply the
 * rows, and each row carries the result it expects. Colour references are worked out here rather
 * than taken from the code under test. The vips command line tools have to be installed for
 * several tests, while tests on real files skip when those files are absent.
 */
#include "Fixtures.h"
#include "TestEnvironment.h"

#include "media/CropRule.h"
#include "media/ImageOrientation.h"
#include "media/MediaProcessor.h"
#include "model/FileError.h"
#include "model/PublishError.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QTest>

#include <cmath>

using namespace lumen;
using namespace Qt::StringLiterals;

namespace {

// Four quadrants: red, green / blue, yellow.
QImage quadrants(int width, int height)
{
    // The right and lower fills take the remainder instead of a second half, so odd sizes leave no
    // unpainted line: a width of 333 splits into 166 and 167.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, width / 2, height / 2, Qt::red);
    p.fillRect(width / 2, 0, width - width / 2, height / 2, Qt::green);
    p.fillRect(0, height / 2, width / 2, height - height / 2, Qt::blue);
    p.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, Qt::yellow);
    return image;
}

// Loose colour match for pictures of pure, far apart colours. It has to absorb JPEG loss and
// scaling, yet two different quadrant colours still differ by 255 in at least one channel.
bool near(QRgb actual, QColor expected)
{
    // Every channel must be off by less than 40; a difference of exactly 40 already fails.
    return std::abs(qRed(actual) - expected.red()) < 40 && std::abs(qGreen(actual) - expected.green()) < 40 &&
           std::abs(qBlue(actual) - expected.blue()) < 40;
}

// Display P3 numbers as sRGB numbers, worked out from the two spaces' primaries (both D65, both with
// the sRGB curve), colours outside sRGB clipped per channel: the reference for any colour engine.
QColor displayP3ToSRGB(QColor p3)
{
    // Undoes the sRGB curve, since the primaries can only be mixed in linear light. The short
    // straight piece near black is part of the curve's definition.
    const auto linear = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    // Clipping comes before the curve because a saturated P3 colour can leave the range 0 to 1.
    // For the patch (30, 200, 40) linear red becomes about 1.225 × 0.013 - 0.225 × 0.578 = -0.11,
    // which is held at 0.
    const auto encoded = [](double v) {
        v = std::clamp(v, 0.0, 1.0);
        return int(std::lround(255 * (v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055)));
    };
    const double r = linear(p3.redF()), g = linear(p3.greenF()), b = linear(p3.blueF());
    // The factors of each row add up to 1 within rounding, so greys stay as they are: (128, 128,
    // 128) comes out as (128, 128, 128).
    return QColor(encoded(1.2249401 * r - 0.2249404 * g), encoded(-0.0420569 * r + 1.0420571 * g),
                  encoded(-0.0196376 * r - 0.0786361 * g + 1.0982735 * b));
}

// The order matters: a patch's index also gives the position of its band in bands() and the row
// sampled later. The grey one should pass through a P3 conversion unchanged, the strong ones shift
// visibly.
const QList<QColor> patches = {QColor(30, 200, 40), QColor(220, 30, 30), QColor(128, 128, 128),
                               QColor(200, 150, 120), QColor(40, 60, 200)};

// The patches as five full-width bands of a square picture, so every format keeps them all.
QImage bands()
{
    // Five bands of 100 rows fill the 500 exactly. Another patch needs a taller picture and new
    // sample positions in colourProfileBecomesSRGB.
    QImage image(500, 500, QImage::Format_RGB32);
    QPainter p(&image);
    for (int i = 0; i < patches.size(); ++i)
        p.fillRect(0, 100 * i, 500, 100, patches[i]);
    return image;
}

QString colourText(QRgb c)
{
    return u"(%1, %2, %3)"_s.arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

// The strict counterpart of near(): the caller sets the allowed difference per channel, and a
// difference equal to `levels` still passes.
bool within(QRgb actual, QColor expected, int levels)
{
    return std::abs(qRed(actual) - expected.red()) <= levels &&
           std::abs(qGreen(actual) - expected.green()) <= levels &&
           std::abs(qBlue(actual) - expected.blue()) <= levels;
}

// A JPEG of `image` with an EXIF block whose only entry is Orientation = `orientation`.
QString jpegWithOrientation(const QString &name, const QImage &image, int orientation)
{
    QByteArray bytes;
    {
        // The buffer writes straight into `bytes`. The inner scope closes it before the array is
        // edited by hand below.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 95);
    }
    // The segment's length field, 0x22 or 34, counts itself and the data but not the two marker
    // bytes, so the whole block is 36 bytes. Adding an entry means changing that length as well.
    QByteArray app1 = QByteArray::fromHex("ffe10022457869660000"
                                          "4d4d002a00000008"
                                          "0001"
                                          "011200030000000100090000"
                                          "00000000");
    // Byte 29 is the low half of the big-endian orientation value: 2 marker, 2 length, 6
    // identifier, 8 TIFF header and 2 entry count bytes come first, then tag, type and count take
    // 8 more, which puts the value at 28 and 29.
    app1[29] = char(orientation);
    // Offset 2 is just behind the two-byte start marker, which must remain the first thing in a
    // JPEG.
    bytes.insert(2, app1);
    return test::fileFixture(name, bytes);
}

// True only when the tool started, ended by itself within 60 seconds and returned 0. Without vips
// on the machine the result is false, so the calling test fails rather than skips.
bool vipsCommand(const QStringList &arguments)
{
    QProcess vips;
    vips.start(u"vips"_s, arguments);
    return vips.waitForFinished(60000) && vips.exitStatus() == QProcess::NormalExit && vips.exitCode() == 0;
}

// QSKIP returns from the function it stands in, so this belongs directly in a test slot; inside a
// helper it would leave only the helper and the test would run on. The macro ends in an open `if`,
// so no `else` may follow it.
#define REQUIRE_TESTDATA(path)                                                                               \
    if ((path).isEmpty())                                                                                    \
    QSKIP("the real media files (../shared/testdata) are not on this machine")

} // namespace

// Qt Test calls the private slots in the order declared. A slot ending in _data is not a test
// itself: it fills the table for the slot of the same name, which then runs once per row.
class TestImageExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void outputHasTheFormatsExactSize_data();
    void outputHasTheFormatsExactSize();
    void cornersProveTheCrop_data();
    void cornersProveTheCrop();
    void transparencyBecomesBlack();
    void noMetadataLeaks();
    void realSourcesExport_data();
    void realSourcesExport();
    void unreadableSources_data();
    void unreadableSources();
    void writeFailureIsTheFileSystems();
    void orientationsComeOutUprightAndAlike();
    void heicIsUprightOnce();
    void exifOrientationTag_data();
    void exifOrientationTag();
    void heicTurnedByExifAlone_data();
    void heicTurnedByExifAlone();
    void colourProfileBecomesSRGB_data();
    void colourProfileBecomesSRGB();
    void largeImagesAreCapped();
    void invalidOrientationIsIgnored();
    void hugePngIsCapped();
};

void TestImageExport::outputHasTheFormatsExactSize_data()
{
    QTest::addColumn<Ratio>("ratio");
    QTest::addColumn<QSize>("source");
    // Going through all enum cases brings a new ratio into the test without an edit here. One
    // source is landscape and the other tall with odd sides, so the crop has to cut in different
    // directions.
    for (Ratio r : EnumCases<Ratio>::values) {
        QTest::addRow("%s from 640x480", qPrintable(rawValue(r))) << r << QSize(640, 480);
        QTest::addRow("%s from 333x777", qPrintable(rawValue(r))) << r << QSize(333, 777);
    }
    QTest::newRow("16:9 enlarged from 500x500") << Ratio::wide << QSize(500, 500);
}

void TestImageExport::outputHasTheFormatsExactSize()
{
    QFETCH(Ratio, ratio);
    QFETCH(QSize, source);
    // The size is part of the name, so sources of different sizes do not share a file.
    const QString input = test::imageFixture(u"size-%1x%2.png"_s.arg(source.width()).arg(source.height()),
                                             quadrants(source.width(), source.height()));
    const QString output = MediaProcessor::exportImage(input, ratio, {0.5, 0.5});
    QVERIFY(output.endsWith(u".jpg"_s));
    // A missing or unreadable output loads as a null image of size 0 × 0, so the size comparison
    // catches that too.
    const QImage written(output);
    QCOMPARE(written.size(), outputSize(ratio));
    QVERIFY(written.format() != QImage::Format_Invalid);
}

void TestImageExport::cornersProveTheCrop_data()
{
    QTest::addColumn<Ratio>("ratio");
    QTest::addColumn<QPointF>("focus");
    QTest::addColumn<QColor>("topLeft");
    QTest::addColumn<QColor>("bottomRight");
    // 400 × 300: a 9:16 window is 168.75 wide and fits inside one half; a 16:9 one is 225 high.
    QTest::newRow("9:16 left") << Ratio::portrait << QPointF(0, 0) << QColor(Qt::red) << QColor(Qt::blue);
    // The window runs from 400 - 168.75 = 231.25 to the right edge, wholly inside the green and
    // yellow half. It has the full height, so the vertical focus has nothing to move.
    QTest::newRow("9:16 right") << Ratio::portrait << QPointF(1, 1) << QColor(Qt::green)
                                << QColor(Qt::yellow);
    // A focus outside 0 to 1 must act like the nearest edge: 3 gives the same picture as 1 in the
    // row above.
    QTest::newRow("9:16 clamped right")
        << Ratio::portrait << QPointF(3, -1) << QColor(Qt::green) << QColor(Qt::yellow);
    // The window is the top 225 of 300 rows. The colours change at row 150, so the bottom corner
    // still reaches into yellow.
    QTest::newRow("16:9 whole width")
        << Ratio::wide << QPointF(0, 0) << QColor(Qt::red) << QColor(Qt::yellow);
}

void TestImageExport::cornersProveTheCrop()
{
    QFETCH(Ratio, ratio);
    QFETCH(QPointF, focus);
    QFETCH(QColor, topLeft);
    QFETCH(QColor, bottomRight);
    const QString input = test::imageFixture(u"quadrants.png"_s, quadrants(400, 300));
    const QImage out(MediaProcessor::exportImage(input, ratio, focus));
    const QSize size = outputSize(ratio);
    // Sampling 8 pixels inside the corner keeps clear of the outermost pixels. The message shows
    // the colour found when the check fails.
    QVERIFY2(near(out.pixel(8, 8), topLeft), qPrintable(QColor(out.pixel(8, 8)).name()));
    QVERIFY2(near(out.pixel(size.width() - 8, size.height() - 8), bottomRight),
             qPrintable(QColor(out.pixel(size.width() - 8, size.height() - 8)).name()));
    if (ratio == Ratio::portrait) {
        // The window lies inside one half: the other colours of its row never appear.
        QVERIFY(near(out.pixel(size.width() - 8, 8), topLeft));
        QVERIFY(near(out.pixel(8, size.height() - 8), bottomRight));
    }
}

void TestImageExport::transparencyBecomesBlack()
{
    QImage clear(300, 300, QImage::Format_ARGB32);
    // The clear pixels are white underneath. Simply dropping the alpha channel would therefore
    // give white, and only real blending onto black passes.
    clear.fill(QColor(255, 255, 255, 0));
    // The unnamed painter is destroyed at the end of the statement, so painting is finished before
    // the image is saved.
    QPainter(&clear).fillRect(0, 0, 150, 300, QColor(255, 255, 255, 255));
    const QImage out(MediaProcessor::exportImage(test::imageFixture(u"half-clear.png"_s, clear),
                                                 Ratio::square, {0.5, 0.5}));
    // The square export is 1080 wide, which puts the edge between the halves at 540. Columns 100
    // and 1000 lie well inside the opaque and the clear half.
    QVERIFY(near(out.pixel(100, 540), Qt::white));
    QVERIFY(near(out.pixel(1000, 540), Qt::black));
    QVERIFY(!out.hasAlphaChannel());
}

void TestImageExport::noMetadataLeaks()
{
    const QString input = test::realFile(u"images/jpeg_progressive_pixel7pro_1020x768.jpg"_s);
    REQUIRE_TESTDATA(input);
    QFile in(input);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QVERIFY(in.readAll().contains("Pixel 7 Pro")); // the source does carry camera data
    QFile out(MediaProcessor::exportImage(input, Ratio::feed, {0.5, 0.5}));
    QVERIFY(out.open(QIODevice::ReadOnly));
    const QByteArray bytes = out.readAll();
    // Searching the raw bytes, rather than asking a metadata reader, also finds remains in a
    // segment that no reader would report.
    QVERIFY(!bytes.contains("Exif"));
    QVERIFY(!bytes.contains("Pixel"));
    QVERIFY(!bytes.contains("Google"));
    QVERIFY(!bytes.contains("http://ns.adobe.com/xap")); // no XMP either
}

void TestImageExport::realSourcesExport_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("cmyk jpeg") << u"images/jpeg_cmyk_adobe_ycck_100x100.jpg"_s;
    QTest::newRow("greyscale jpeg") << u"images/jpeg_grayscale_128x128.jpg"_s;
    QTest::newRow("png with alpha") << u"images/png_rgba_alpha_200x150.png"_s;
    QTest::newRow("16-bit png") << u"images/png_16bit_rgb_32x32.png"_s;
    QTest::newRow("webp") << u"images/webp_lossy_exif_canon_480x360.webp"_s;
    QTest::newRow("heic") << u"images/heic_iphone8plus_irot_exif6_4032x3024.heic"_s;
    // A damaged file is not always an error: when the decoder still delivers a picture, the export
    // has to go through at full size. The hopeless cases are in unreadableSources.
    QTest::newRow("truncated jpeg still decodes") << u"broken/truncated.jpg"_s;
}

void TestImageExport::realSourcesExport()
{
    QFETCH(QString, file);
    const QString input = test::realFile(file);
    REQUIRE_TESTDATA(input);
    const QString output = MediaProcessor::exportImage(input, Ratio::feed, {0.5, 0.5});
    // An 8-bit three-channel sRGB JPEG of the exact size, whatever the source was.
    QProcess header;
    // The header is read by a separate tool, because QImage would convert on loading and could
    // hide a wrong band count or colour interpretation.
    header.start(u"vipsheader"_s, {u"-a"_s, output});
    QVERIFY(header.waitForFinished(20000));
    const QString fields = QString::fromUtf8(header.readAllStandardOutput());
    QVERIFY2(fields.contains(u"width: 1080"_s) && fields.contains(u"height: 1350"_s), qPrintable(fields));
    QVERIFY2(fields.contains(u"bands: 3"_s) && fields.contains(u"format: uchar"_s), qPrintable(fields));
    QVERIFY2(fields.contains(u"interpretation: srgb"_s), qPrintable(fields));
    // The pixels are already turned, so a remaining orientation field would make viewers turn the
    // picture again.
    QVERIFY2(!fields.contains(u"orientation"_s), qPrintable(fields));

    if (file.contains(u"cmyk"_s)) {
        // Adobe stores CMYK inverted; read the wrong way round the photo turns into its negative. The
        // command line's own conversion is the reference.
        const QString reference = QDir::temp().filePath(u"lumen-cmyk-reference.png"_s);
        QProcess vips;
        vips.start(u"vips"_s, {u"colourspace"_s, input, reference, u"srgb"_s});
        QVERIFY(vips.waitForFinished(20000));
        // Both pictures are brought to 100 × 125, the 4:5 shape of the export, because the
        // comparison goes pixel by pixel. The export holds a crop from the middle and the
        // reference the whole square, so some difference remains even when the colours are right.
        const QImage ours = QImage(output).scaled(100, 125);
        const QImage theirs = QImage(reference).copy(0, 0, 100, 100).scaled(100, 125);
        QVERIFY2(test::meanDifference(ours, theirs) < 40,
                 qPrintable(QString::number(test::meanDifference(ours, theirs))));
    }
}

void TestImageExport::unreadableSources_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("zero bytes") << u"empty.jpg"_s << QByteArray();
    QTest::newRow("text renamed") << u"notes.jpg"_s
                                  << QByteArray("Einkaufsliste: Milch, Brot\n").repeated(50);
    // The explicit length of 16 is needed because the data contains zero bytes, at which a plain
    // string constructor would stop. It covers the 8-byte signature, the chunk length and the
    // chunk name, with no image data behind them.
    QTest::newRow("png header only") << u"cut.png"_s << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
}

void TestImageExport::unreadableSources()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString input = test::fileFixture(name, bytes);
    try {
        (void)MediaProcessor::exportImage(input, Ratio::square, {0.5, 0.5});
        QFAIL("an unreadable file was exported");
    } catch (const PublishError &e) {
        QCOMPARE(e.text(), u"Das Bild konnte nicht gelesen werden."_s);
    }
    // The two entry points report the same failure differently: exportImage throws a PublishError
    // with text for the user, inspectImage returns an empty optional.
    QCOMPARE(MediaProcessor::inspectImage(input).has_value(), false);
}

void TestImageExport::writeFailureIsTheFileSystems()
{
    const QString input = test::imageFixture(u"quadrants.png"_s, quadrants(400, 300));
    // A folder where the file belongs: the write fails with the file system's own reason.
    const QString blocked = MediaProcessor::outputURL(u"jpg"_s);
    QVERIFY(QDir().mkpath(blocked));
    // Stays false if the export claims to have written to the blocked path itself. A FileError
    // must also bring a description to count.
    bool failed = false;
    try {
        const QString written = MediaProcessor::exportImage(input, Ratio::square, {0.5, 0.5});
        failed = written != blocked; // the clock moved on to the next second: nothing to learn
    } catch (const FileError &e) {
        failed = !e.description().isEmpty();
    }
    // The folder goes before the check, since a failing QVERIFY returns at once and would leave it
    // blocking that output name.
    QDir(blocked).removeRecursively();
    QVERIFY(failed);
}

void TestImageExport::orientationsComeOutUprightAndAlike()
{
    const QString first = test::realFile(u"images/orientation/Landscape_1.jpg"_s);
    REQUIRE_TESTDATA(first);
    const auto reference = MediaProcessor::inspectImage(first);
    QVERIFY(reference);
    QCOMPARE(reference->size, QSizeF(1800, 1200));
    // The preview's longer side is held to 1600: 1200 × 1600 / 1800 = 1066.7, rounded to 1067.
    QCOMPARE(reference->preview.size(), QSize(1600, 1067));
    // The focus lies off the middle on purpose: a crop worked out on the stored, unturned picture
    // would take another part and show up in the comparison below.
    const QImage referenceExport(MediaProcessor::exportImage(first, Ratio::square, {0.3, 0.5}));
    for (int n = 2; n <= 8; ++n) {
        const QString file = test::realFile(u"images/orientation/Landscape_%1.jpg"_s.arg(n));
        const auto info = MediaProcessor::inspectImage(file);
        QVERIFY(info);
        // Orientations 5 to 8 are stored with width and height swapped, so equal sizes show that
        // the size is reported after the turn.
        QCOMPARE(info->size, QSizeF(1800, 1200));
        QCOMPARE(info->preview.size(), reference->preview.size());
        // Same picture: small differences from JPEG re-compression only; a wrong turn differs wildly.
        const double previewDifference = test::meanDifference(info->preview, reference->preview);
        QVERIFY2(previewDifference < 12, qPrintable(u"Landscape_%1: %2"_s.arg(n).arg(previewDifference)));
        const QImage exported(MediaProcessor::exportImage(file, Ratio::square, {0.3, 0.5}));
        const double exportDifference = test::meanDifference(exported, referenceExport);
        QVERIFY2(exportDifference < 12,
                 qPrintable(u"Landscape_%1 export: %2"_s.arg(n).arg(exportDifference)));
    }
}

void TestImageExport::heicIsUprightOnce()
{
    const QString file = test::realFile(u"images/heic_iphone8plus_irot_exif6_4032x3024.heic"_s);
    REQUIRE_TESTDATA(file);
    const auto info = MediaProcessor::inspectImage(file);
    QVERIFY(info);
    // Turned by the container's own rotation only, not a second time by the EXIF tag.
    QVERIFY(ImageOrientation::heifTurnsItself(file));
    // A second quarter turn would swap the sides back to 4032 × 3024, so the size alone reveals a
    // double rotation.
    QCOMPARE(info->size, QSizeF(3024, 4032));
    QCOMPARE(info->preview.size(), QSize(1200, 1600));
}

void TestImageExport::exifOrientationTag_data()
{
    // TIFF header, one IFD entry (tag, type SHORT, count 1, value), no next IFD; both byte orders.
    QTest::addColumn<QByteArray>("exif");
    QTest::addColumn<int>("orientation");
    QTest::newRow("big-endian, with header") << QByteArray::fromHex("457869660000"
                                                                    "4d4d002a00000008"
                                                                    "0001"
                                                                    "011200030000000100060000"
                                                                    "00000000")
                                             << 6;
    QTest::newRow("little-endian, no header") << QByteArray::fromHex("49492a0008000000"
                                                                     "0100"
                                                                     "120103000100000008000000"
                                                                     "00000000")
                                              << 8;
    // The wanted entry is the second one, so the reader has to step over a whole entry to reach
    // it.
    QTest::newRow("other tags first") << QByteArray::fromHex("4d4d002a00000008"
                                                             "0002"
                                                             "010f00020000000441424300"
                                                             "011200030000000100030000"
                                                             "00000000")
                                      << 3;
    // Only 1 to 8 are defined. Any other value falls back to 1, which means the picture is used as
    // stored.
    QTest::newRow("out of range") << QByteArray::fromHex("4d4d002a00000008"
                                                         "0001"
                                                         "011200030000000100090000")
                                  << 1;
    QTest::newRow("no orientation") << QByteArray::fromHex("4d4d002a00000008"
                                                           "0001"
                                                           "010f00020000000441424300")
                                    << 1;
    // The block announces more entries than it has bytes for. The reader must check the remaining
    // length at each entry instead of relying on the count.
    QTest::newRow("cut short") << QByteArray::fromHex("4d4d002a00000008"
                                                      "0005"
                                                      "0112")
                               << 1;
    QTest::newRow("not EXIF") << QByteArray("hello, world") << 1;
}

void TestImageExport::exifOrientationTag()
{
    QFETCH(QByteArray, exif);
    QFETCH(int, orientation);
    QCOMPARE(ImageOrientation::exifOrientation(exif), orientation);
}

void TestImageExport::heicTurnedByExifAlone_data()
{
    // Stored landscape, left half red, right half blue; the turn only in EXIF, no HEIF property.
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QSize>("upright");
    QTest::addColumn<QColor>("topLeft");
    QTest::addColumn<QColor>("bottomRight");
    // A clockwise quarter turn brings the left side to the top, so red ends up above blue; row 8
    // turns the other way and puts blue on top.
    QTest::newRow("6: turned clockwise") << 6 << QSize(100, 200) << QColor(Qt::red) << QColor(Qt::blue);
    QTest::newRow("8: turned counter-clockwise")
        << 8 << QSize(100, 200) << QColor(Qt::blue) << QColor(Qt::red);
    // The stored picture does not change from top to bottom, so upside down and mirrored look the
    // same here: both move blue to the left.
    QTest::newRow("3: upside down") << 3 << QSize(200, 100) << QColor(Qt::blue) << QColor(Qt::red);
    QTest::newRow("2: mirrored") << 2 << QSize(200, 100) << QColor(Qt::blue) << QColor(Qt::red);
    QTest::newRow("1: as stored") << 1 << QSize(200, 100) << QColor(Qt::red) << QColor(Qt::blue);
}

void TestImageExport::heicTurnedByExifAlone()
{
    QFETCH(int, orientation);
    QFETCH(QSize, upright);
    QFETCH(QColor, topLeft);
    QFETCH(QColor, bottomRight);
    QImage stored(200, 100, QImage::Format_RGB32);
    stored.fill(Qt::blue);
    QPainter(&stored).fillRect(0, 0, 100, 100, Qt::red);
    // libheif's encoder through libvips writes no rotation property; the EXIF block goes along.
    const QString jpeg = jpegWithOrientation(u"exif-%1.jpg"_s.arg(orientation), stored, orientation);
    const QString heic = QFileInfo(jpeg).absolutePath() + u"/exif-only-%1.heic"_s.arg(orientation);
    // vips picks the output format from the file extension, so a plain copy re-encodes the JPEG as
    // HEIC.
    QVERIFY(vipsCommand({u"copy"_s, jpeg, heic}));
    // Guards the premise: if the container carried a rotation of its own, the test would no longer
    // show that the EXIF value is applied.
    QVERIFY(!ImageOrientation::heifTurnsItself(heic));

    const auto info = MediaProcessor::inspectImage(heic);
    QVERIFY(info);
    QCOMPARE(info->size, QSizeF(upright));
    QCOMPARE(info->preview.size(), upright);
    const QImage &p = info->preview;
    QVERIFY2(near(p.pixel(5, 5), topLeft), qPrintable(colourText(p.pixel(5, 5))));
    QVERIFY2(near(p.pixel(p.width() - 5, p.height() - 5), bottomRight),
             qPrintable(colourText(p.pixel(p.width() - 5, p.height() - 5))));
    // The export crops the upright picture: 1:1 from its middle keeps both colours where they belong.
    const QImage exported(MediaProcessor::exportImage(heic, Ratio::square, {0.5, 0.5}));
    QCOMPARE(exported.size(), QSize(1080, 1080));
    // For a tall picture of 100 × 200 the square takes rows 50 to 150, and the colours meet at row
    // 100, which is 540 in the export. The samples at 20 and 1060 lie far to either side; a wide
    // picture is sampled along x in the same way.
    if (upright.height() > upright.width()) {
        QVERIFY(near(exported.pixel(540, 20), topLeft));
        QVERIFY(near(exported.pixel(540, 1060), bottomRight));
    } else {
        QVERIFY(near(exported.pixel(20, 540), topLeft));
        QVERIFY(near(exported.pixel(1060, 540), bottomRight));
    }
}

void TestImageExport::colourProfileBecomesSRGB_data()
{
    QTest::addColumn<QString>("profile"); // "none", "generated", "iphone"
    QTest::addColumn<QString>("extension");
    QTest::newRow("no profile, png") << u"none"_s << u"png"_s;
    QTest::newRow("no profile, jpeg") << u"none"_s << u"jpg"_s;
    QTest::newRow("Display P3, png") << u"generated"_s << u"png"_s;
    QTest::newRow("Display P3, jpeg") << u"generated"_s << u"jpg"_s;
    QTest::newRow("the iPhone photo's own profile, png") << u"iphone"_s << u"png"_s;
}

void TestImageExport::colourProfileBecomesSRGB()
{
    QFETCH(QString, profile);
    QFETCH(QString, extension);
    QImage picture = bands();
    if (profile == u"generated") {
        picture.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    } else if (profile == u"iphone") {
        const QString heic = test::realFile(u"images/heic_iphone8plus_irot_exif6_4032x3024.heic"_s);
        REQUIRE_TESTDATA(heic);
        const QString corner = QStringLiteral(LUMEN_FIXTURE_DIR) + u"/iphone-corner.png"_s;
        // Only the profile is wanted, so a 16 × 16 corner is enough. vips carries the profile into
        // the PNG, from which QImage can read it.
        QVERIFY(vipsCommand({u"crop"_s, heic, corner, u"0"_s, u"0"_s, u"16"_s, u"16"_s}));
        const QColorSpace iphone = QImage(corner).colorSpace();
        QVERIFY(iphone.isValid());
        picture.setColorSpace(iphone); // the numbers stay, the meaning changes
    }
    const QString file = test::imageFixture(u"bands-%1.%2"_s.arg(profile, extension), picture);
    QVERIFY(!file.isEmpty());
    // Makes sure the fixture really has a profile, or really has none. If saving had lost it, the
    // test would measure the wrong case.
    QCOMPARE(QImage(file).colorSpace().isValid(), profile != u"none");

    const int levels = extension == u"jpg" ? 4 : 2; // JPEG's own rounding on top of the conversion
    const auto info = MediaProcessor::inspectImage(file);
    QVERIFY(info);
    const QImage exported(MediaProcessor::exportImage(file, Ratio::square, {0.5, 0.5}));
    QCOMPARE(exported.size(), QSize(1080, 1080));
    for (int i = 0; i < patches.size(); ++i) {
        // Without a profile the numbers must count as sRGB and stay unchanged. The profile taken
        // from the photo is held to the same Display P3 reference as the generated one.
        const QColor expected = profile == u"none" ? patches[i] : displayP3ToSRGB(patches[i]);
        // The sample sits in the middle of band i. The 500-pixel picture is not enlarged for the
        // preview, while the export stretches each band from 100 to 216 rows: band 2 is read at
        // 250 here and at 540 there.
        const QRgb shown = info->preview.pixel(250, 50 + 100 * i);
        const QRgb written = exported.pixel(540, 108 + 216 * i);
        const QString what = u"patch %1: expected %2, stage %3, file %4"_s.arg(i).arg(
            colourText(expected.rgb()), colourText(shown), colourText(written));
        QVERIFY2(within(shown, expected, levels), qPrintable(what));
        QVERIFY2(within(written, expected, levels), qPrintable(what));
    }
}

void TestImageExport::largeImagesAreCapped()
{
    const QString big = test::ffmpegFixture(u"big-12000x6000.jpg"_s,
                                            {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=size=12000x6000"_s,
                                             u"-frames:v"_s, u"1"_s, u"-q:v"_s, u"8"_s});
    QVERIFY(!big.isEmpty());
    const auto info = MediaProcessor::inspectImage(big);
    QVERIFY(info);
    // The reported size is capped at 8000 on the longer side with the shape kept, so 12000 × 6000
    // becomes 8000 × 4000. The preview has its own limit of 1600.
    QCOMPARE(info->size, QSizeF(8000, 4000));
    QCOMPARE(info->preview.size(), QSize(1600, 800));
    // The cap does not show in the export, which still has the exact size of its format.
    QCOMPARE(QImage(MediaProcessor::exportImage(big, Ratio::portrait, {0.5, 0.5})).size(), QSize(1080, 1920));

    // Small images are never enlarged for the preview or the size.
    const auto small = MediaProcessor::inspectImage(test::imageFixture(u"small.png"_s, quadrants(90, 40)));
    QCOMPARE(small->size, QSizeF(90, 40));
    QCOMPARE(small->preview.size(), QSize(90, 40));
}

void TestImageExport::invalidOrientationIsIgnored()
{
    // Orientation 9 does not exist: the picture is taken as stored.
    const QString plain = test::imageFixture(u"orient-plain.jpg"_s, quadrants(120, 60));
    const QString tagged = QFileInfo(plain).absolutePath() + u"/orient-9.jpg"_s;
    QProcess exif;
    exif.start(u"vips"_s, {u"copy"_s, plain, tagged});
    QVERIFY(exif.waitForFinished(20000));
    QFile file(tagged);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // A minimal EXIF block (big-endian) whose only entry is Orientation = 9, put after the SOI marker.
    const QByteArray app1 = QByteArray::fromHex("ffe10022457869660000"
                                                "4d4d002a00000008"
                                                "0001"
                                                "011200030000000100090000"
                                                "00000000");
    QByteArray bytes = file.readAll();
    bytes.insert(2, app1);
    // Writing from the start replaces the old content completely, because the new data is 36 bytes
    // longer and leaves no old tail behind.
    file.seek(0);
    file.write(bytes);
    file.close();
    const auto info = MediaProcessor::inspectImage(tagged);
    QVERIFY(info);
    // Reading 9 as one of the quarter turns would give 60 × 120 instead.
    QCOMPARE(info->size, QSizeF(120, 60));
}

void TestImageExport::hugePngIsCapped()
{
    // 30000 × 30000 pixels: decoded in strips, never whole.
    const QString huge = QStringLiteral(LUMEN_FIXTURE_DIR) + u"/huge-30000.png"_s;
    // The picture is made once and found again by later runs, as producing it takes long. Changing
    // its size therefore needs a new file name too.
    if (!QFile::exists(huge)) {
        QProcess vips;
        vips.start(u"vips"_s, {u"black"_s, huge, u"30000"_s, u"30000"_s});
        QVERIFY(vips.waitForFinished(120000) && vips.exitCode() == 0);
    }
    const auto info = MediaProcessor::inspectImage(huge);
    QVERIFY(info);
    // At four bytes a pixel the whole picture would take 3.6 GB. Both limits apply as for smaller
    // files: 30000 comes down to 8000 for the size and 1600 for the preview.
    QCOMPARE(info->size, QSizeF(8000, 8000));
    QCOMPARE(info->preview.size(), QSize(1600, 1600));
}

// The class with Q_OBJECT is declared in a .cpp, so the moc file has to be included by hand, after
// the class.
LUMEN_TEST_MAIN(TestImageExport)
#include "tst_imageexport.moc"
