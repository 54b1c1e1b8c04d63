#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <QtEndian>

namespace lumen::test {

// The box paths of an MP4/QuickTime file ("moov/trak/edts/elst", …), walked from the file's own bytes
// so that no reader's interpretation (edit lists applied or not) stands between the test and the file.
// Descends into the boxes that hold other boxes; a damaged size ends the walk of that level.
inline void walkBoxes(const QByteArray &bytes, qsizetype from, qsizetype to, const QString &parent,
                      QStringList &paths)
{
    static const QStringList containers = {u"moov"_qs, u"trak"_qs, u"mdia"_qs, u"minf"_qs,
                                           u"stbl"_qs, u"edts"_qs, u"dinf"_qs, u"udta"_qs,
                                           u"mvex"_qs, u"moof"_qs, u"traf"_qs, u"meta"_qs};
    qsizetype at = from;
    while (at + 8 <= to) {
        quint64 size = qFromBigEndian<quint32>(bytes.constData() + at);
        const QString type = QString::fromLatin1(bytes.mid(at + 4, 4));
        qsizetype header = 8;
        if (size == 1 && at + 16 <= to) {
            size = qFromBigEndian<quint64>(bytes.constData() + at + 8);
            header = 16;
        } else if (size == 0) {
            size = quint64(to - at);
        }
        if (size < quint64(header) || at + qsizetype(size) > to)
            return;
        const QString path = parent.isEmpty() ? type : parent + u'/' + type;
        paths << path;
        if (containers.contains(type)) {
            // 'meta' is a full box: version and flags come before its children.
            const qsizetype skip = type == u"meta"_qs ? 4 : 0;
            walkBoxes(bytes, at + header + skip, at + qsizetype(size), path, paths);
        }
        at += qsizetype(size);
    }
}

inline QStringList boxPaths(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    QStringList paths;
    walkBoxes(bytes, 0, bytes.size(), {}, paths);
    return paths;
}

} // namespace lumen::test
