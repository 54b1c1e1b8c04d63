// Renders the application icon's vector drawing into the fixed sizes of the hicolor theme, for
// desktops and docks that do not scale SVG icons themselves. Runs at build time.
//
//   lumen-icons ICON.svg OUT_DIR SIZE…   writes OUT_DIR/SIZExSIZE.png for each size
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    // Drawing into images needs no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() < 4) {
        std::fprintf(stderr, "usage: lumen-icons ICON.svg OUT_DIR SIZE…\n");
        return 2;
    }
    QSvgRenderer icon(arguments.at(1));
    if (!icon.isValid()) {
        std::fprintf(stderr, "lumen-icons: cannot read %s\n", qUtf8Printable(arguments.at(1)));
        return 1;
    }
    const QDir out(arguments.at(2));
    if (!out.mkpath(u"."_s))
        return 1;
    for (const QString &argument : arguments.mid(3)) {
        const int size = argument.toInt();
        if (size <= 0)
            return 2;
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        icon.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        const QString file = out.filePath(u"%1x%1.png"_s.arg(size));
        if (!image.save(file, "PNG", 0)) {
            std::fprintf(stderr, "lumen-icons: cannot write %s\n", qUtf8Printable(file));
            return 1;
        }
    }
    return 0;
}
