/*
 * Finds out from a file's bytes whether a HEIF picture is turned by its own properties, and from
 * an EXIF block which turn it asks for. The HEIF side loads the 'meta' box alone, then walks the
 * nested boxes in memory through boxAt() and child(). The EXIF side reads one tag from the first
 * directory of a TIFF structure.
 */
#include "ImageOrientation.h"

#include <QFile>
#include <QtEndian>

#include <optional>

namespace lumen::ImageOrientation {

namespace {

// Both offsets count from the start of the whole view, not of the parent box, so nested boxes can
// be looked up in the same bytes.
struct Box
{
    QByteArray type;
    qsizetype body = 0; // offset of the content, after the header
    qsizetype end = 0;
};

// The box at `at` inside [at, end), or nothing when its size does not fit.
std::optional<Box> boxAt(QByteArrayView bytes, qsizetype at, qsizetype end)
{
    if (at + 8 > end)
        return std::nullopt;
    quint64 size = qFromBigEndian<quint32>(bytes.data() + at);
    qsizetype header = 8;
    // A 32-bit size of 1 means that the real size follows as 64 bits, making the header 16 bytes;
    // 0 means that the box runs to the end of its range.
    if (size == 1) {
        if (at + 16 > end)
            return std::nullopt;
        size = qFromBigEndian<quint64>(bytes.data() + at + 8);
        header = 16;
    } else if (size == 0) {
        size = quint64(end - at);
    }
    // A box smaller than its header would have its body beyond its end. The comparison is unsigned
    // and comes before the cast, so a huge 64-bit size is refused.
    if (size < quint64(header) || size > quint64(end - at))
        return std::nullopt;
    return Box{bytes.sliced(at + 4, 4).toByteArray(), at + header, at + qsizetype(size)};
}

std::optional<Box> child(QByteArrayView bytes, qsizetype from, qsizetype end, const char *type)
{
    for (qsizetype at = from; at < end;) {
        const auto box = boxAt(bytes, at, end);
        if (!box)
            return std::nullopt;
        if (box->type == type)
            return box;
        at = box->end;
    }
    return std::nullopt;
}

// The top-level 'meta' box, read on its own: the picture data around it may be large.
QByteArray metaBox(QFile &file)
{
    qint64 at = 0;
    const qint64 size = file.size();
    while (at + 8 <= size) {
        file.seek(at);
        // 16 bytes cover the long header form too; near the end of the file fewer come back, hence
        // the size checks below.
        const QByteArray header = file.read(16);
        quint64 length = header.size() >= 8 ? qFromBigEndian<quint32>(header.constData()) : 0;
        if (length == 1 && header.size() >= 16)
            length = qFromBigEndian<quint64>(header.constData() + 8);
        else if (length == 0)
            length = quint64(size - at);
        if (length < 8 || qint64(length) > size - at || header.size() < 8)
            return {};
        if (header.mid(4, 4) == "meta") {
            constexpr qint64 limit = 16 << 20; // far beyond any real item table
            if (qint64(length) > limit)
                return {};
            file.seek(at);
            return file.read(qint64(length));
        }
        at += qint64(length);
    }
    return {};
}

} // namespace

// 'pitm' names the primary item, 'ipco' lists the properties in order, and 'ipma' ties items to
// places in that list. With the properties ispe and irot, an entry for the primary item with index
// 2 gives true. The image export applies the EXIF turn only on false.
bool heifTurnsItself(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray meta = metaBox(file);
    const auto root = boxAt(meta, 0, meta.size());
    if (!root)
        return false;
    const qsizetype content = root->body + 4; // a full box: version and flags first
    const auto pitm = child(meta, content, root->end, "pitm");
    const auto iprp = child(meta, content, root->end, "iprp");
    if (!pitm || !iprp || pitm->body + 6 > pitm->end)
        return false;
    const quint8 pitmVersion = quint8(meta[pitm->body]);
    const quint32 primary = pitmVersion == 0 ? qFromBigEndian<quint16>(meta.constData() + pitm->body + 4)
                                             : qFromBigEndian<quint32>(meta.constData() + pitm->body + 4);
    const auto ipco = child(meta, iprp->body, iprp->end, "ipco");
    if (!ipco)
        return false;
    QList<QByteArray> properties; // 1-based in the associations
    for (qsizetype at = ipco->body; at < ipco->end;) {
        const auto box = boxAt(meta, at, ipco->end);
        if (!box)
            break;
        // Each property takes a place whatever its type, because the associations count by
        // position.
        properties << box->type;
        at = box->end;
    }
    // Every 'ipma' box of the item properties; each lists items with their property indices.
    for (qsizetype at = iprp->body; at < iprp->end;) {
        const auto box = boxAt(meta, at, iprp->end);
        if (!box)
            break;
        at = box->end;
        if (box->type != "ipma" || box->body + 8 > box->end)
            continue;
        const quint8 version = quint8(meta[box->body]);
        const bool wideIndex = quint8(meta[box->body + 3]) & 1;
        qsizetype p = box->body + 4;
        const quint32 entries = qFromBigEndian<quint32>(meta.constData() + p);
        p += 4;
        for (quint32 e = 0; e < entries; ++e) {
            const qsizetype idSize = version < 1 ? 2 : 4;
            if (p + idSize + 1 > box->end)
                return false;
            const quint32 item = version < 1 ? qFromBigEndian<quint16>(meta.constData() + p)
                                             : qFromBigEndian<quint32>(meta.constData() + p);
            p += idSize;
            const int count = quint8(meta[p]);
            p += 1;
            for (int i = 0; i < count; ++i) {
                if (p + (wideIndex ? 2 : 1) > box->end)
                    return false;
                // The top bit is a flag, not part of the index: 0x82 and, in the wide form, 0x8002
                // both mean property 2.
                const int index = wideIndex ? (qFromBigEndian<quint16>(meta.constData() + p) & 0x7fff)
                                            : (quint8(meta[p]) & 0x7f);
                p += wideIndex ? 2 : 1;
                // Index 0 stands for no property.
                if (item == primary && index >= 1 && index <= properties.size()) {
                    const QByteArray &type = properties[index - 1];
                    if (type == "irot" || type == "imir")
                        return true;
                }
            }
        }
    }
    return false;
}

int exifOrientation(QByteArrayView exif)
{
    // Offsets in the block count from the byte-order mark, so the prefix has to go first.
    if (exif.startsWith(QByteArrayView("Exif\0\0", 6)))
        exif = exif.sliced(6);
    if (exif.size() < 8)
        return 1;
    const bool big = exif.startsWith("MM");
    if (!big && !exif.startsWith("II"))
        return 1;
    const auto u16 = [&](qsizetype at) -> int {
        if (at < 0 || at + 2 > exif.size())
            return -1;
        return big ? qFromBigEndian<quint16>(exif.data() + at) : qFromLittleEndian<quint16>(exif.data() + at);
    };
    const auto u32 = [&](qsizetype at) -> qint64 {
        if (at < 0 || at + 4 > exif.size())
            return -1;
        return big ? qFromBigEndian<quint32>(exif.data() + at) : qFromLittleEndian<quint32>(exif.data() + at);
    };
    // An offset outside the block makes u32() or u16() return -1; entries is then -1, the loop
    // does not run and the answer is 1.
    const qint64 ifd = u32(4);
    const int entries = u16(ifd);
    for (int i = 0; i < entries; ++i) {
        // The directory starts with a 2-byte count, then come 12-byte entries: with ifd 8, the
        // second entry is at 8 + 2 + 12 = 22.
        const qsizetype entry = qsizetype(ifd) + 2 + 12 * i;
        if (u16(entry) != 0x0112)
            continue;
        const int value = u16(entry + 8); // a SHORT sits at the start of the value field
        // The first Orientation entry decides, even when its value is out of range.
        return value >= 1 && value <= 8 ? value : 1;
    }
    return 1;
}

} // namespace lumen::ImageOrientation
