#include "CardThumbnails.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeDatabase>
#include <QtConcurrent>

namespace lumen {

namespace {

QImage readSmall(const QString &path, int pixels)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // JPEG is shrunk while it is decoded: a 12000-pixel photo costs what a small one costs.
    if (full.isValid())
        reader.setScaledSize(full.scaled(pixels, pixels, Qt::KeepAspectRatioByExpanding));
    QImage image = reader.read();
    if (!image.isNull() && !full.isValid())
        image = image.scaled(pixels, pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return image;
}

} // namespace

CardThumbnails::CardThumbnails(QObject *parent)
    : QObject(parent)
{}

QPixmap CardThumbnails::picture(const QString &medium)
{
    if (medium.isEmpty())
        return {};
    if (const auto it = m_done.constFind(medium); it != m_done.cend())
        return *it;
    if (m_asked.contains(medium))
        return {};
    m_asked.insert(medium);
    const QUrl url(medium);
    const QString path = url.isLocalFile() ? url.toLocalFile() : medium;
    if (!QFileInfo(path).isAbsolute() ||
        !QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().startsWith(u"image/"))
        return {};
    const int pixels = int(side * qApp->devicePixelRatio());
    auto *watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, medium] {
        watcher->deleteLater();
        const QImage image = watcher->result();
        if (image.isNull())
            return;
        QPixmap pixmap = QPixmap::fromImage(image);
        pixmap.setDevicePixelRatio(qApp->devicePixelRatio());
        m_done.insert(medium, pixmap);
        Q_EMIT ready(medium);
    });
    watcher->setFuture(QtConcurrent::run([path, pixels] { return readSmall(path, pixels); }));
    return {};
}

} // namespace lumen
