/*
 * Loads the program's SVG images from its resources and draws them, fitted and centred, through a
 * caller's painter. Lookups, size queries, drawing and the icon engine all go through renderer(),
 * so a missing or invalid image has one meaning throughout: a null renderer, which turns into
 * false, an empty size or no drawing. The parsed images stay in one process-wide table, filled on
 * demand.
 */
#include "Artwork.h"

#include <QCoreApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QSvgRenderer>

#include <array>

using namespace Qt::StringLiterals;

namespace lumen::Artwork {

namespace {

bool overrideMissing = false;

struct Entry
{
    QStringView name;
    QString path;
    // Turns null by itself when the application object deletes the renderer, so a late lookup
    // finds nothing rather than a dangling pointer.
    QPointer<QSvgRenderer> renderer;
    // Set at the first attempt whether it succeeds or not, so an invalid file is parsed once and
    // not again on every paint.
    bool loaded = false;
};

std::array<Entry, 3> &entries()
{
    static std::array<Entry, 3> list{{
        {u"logo", u":/lumen/logo.svg"_s, {}, false},
        {u"mark", u":/lumen/mark.svg"_s, {}, false},
        {u"icon", u":/lumen/icon.svg"_s, {}, false},
    }};
    return list;
}

// The parsed artwork, made once per name and kept: parsing is the expensive part of drawing it.
QSvgRenderer *renderer(QStringView name)
{
    // Tested before the table, so images parsed earlier are hidden too and come back once the
    // override is off.
    if (overrideMissing)
        return nullptr;
    for (Entry &entry : entries()) {
        if (entry.name != name)
            continue;
        if (!entry.loaded) {
            entry.loaded = true;
            // Owned by the application object, so it goes away with it rather than after it.
            auto *made = new QSvgRenderer(entry.path, QCoreApplication::instance());
            if (made->isValid())
                entry.renderer = made;
            else
                delete made;
        }
        return entry.renderer.data();
    }
    return nullptr;
}

QRectF fitted(QSizeF natural, const QRectF &target)
{
    // A 200 × 50 image in a 100 × 100 target becomes 100 × 25 and starts 37.5 below the target's
    // top.
    const QSizeF size = natural.scaled(target.size(), Qt::KeepAspectRatio);
    return QRectF(target.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

// Draws the icon from its vector artwork at every requested size instead of scaling one bitmap.
class IconEngine final : public QIconEngine
{
public:
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        painter->save();
        if (mode == QIcon::Disabled)
            painter->setOpacity(painter->opacity() * 0.5);
        // Qualified because this class's own paint() hides the namespace function.
        Artwork::paint(*painter, u"icon", QRectF(rect));
        painter->restore();
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        // A new pixmap has undefined content, and the fitted artwork need not cover all of it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const int side : {16, 22, 24, 32, 48, 64, 128, 256, 512})
            sizes.append(QSize(side, side));
        return sizes;
    }

    QIconEngine *clone() const override { return new IconEngine; }
    QString key() const override { return u"lumen-artwork"_s; }
};

} // namespace

bool has(QStringView name)
{
    return renderer(name) != nullptr;
}

QSizeF naturalSize(QStringView name)
{
    const QSvgRenderer *svg = renderer(name);
    return svg ? svg->viewBoxF().size() : QSizeF();
}

QSizeF sizeForHeight(QStringView name, qreal height)
{
    const QSizeF natural = naturalSize(name);
    // Also keeps the division below from meeting a zero height. A 300 × 100 image at height 20
    // gives 60 × 20.
    if (natural.isEmpty())
        return {};
    return QSizeF(natural.width() * height / natural.height(), height);
}

void paint(QPainter &painter, QStringView name, const QRectF &target)
{
    QSvgRenderer *svg = renderer(name);
    if (!svg || target.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    svg->render(&painter, fitted(svg->viewBoxF().size(), target));
    painter.restore();
}

QIcon applicationIcon()
{
    // The returned QIcon owns the engine. Without artwork the icon is null, which callers can test
    // with isNull().
    return has(u"icon") ? QIcon(new IconEngine) : QIcon();
}

void setOverrideMissing(bool missing)
{
    overrideMissing = missing;
}

} // namespace lumen::Artwork
