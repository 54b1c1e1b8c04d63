#include "MediaItem.h"

#include <QFileInfo>

#include <cmath>

using namespace Qt::StringLiterals;

namespace lumen {

QString MediaItem::sizeText() const
{
    // A file that is gone or unreadable reports 0 bytes.
    const qint64 bytes = QFileInfo(url.toLocalFile()).size();
    const double megabytes = double(bytes) / 1048576.0;

    QString text = kind == Kind::video ? QStringLiteral("Video") : QStringLiteral("Bild");
    text += u" · "_s;
    text += QString::asprintf("%.1f", megabytes).replace(u'.', u',');
    text += u" MB"_s;
    const auto clock = [](double length) {
        const auto seconds = static_cast<long long>(std::round(length));
        return QString::asprintf("%lld:%02lld", seconds / 60, seconds % 60);
    };
    if (kind == Kind::video && duration > 0) {
        text += u" · "_s + clock(duration);
        if (trim)
            text += u" · gekürzt auf "_s + clock(trim->length());
    }
    return text;
}

} // namespace lumen
