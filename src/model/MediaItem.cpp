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
    if (kind == Kind::video && duration > 0) {
        const auto seconds = static_cast<long long>(std::round(duration));
        text += u" · "_s;
        text += QString::asprintf("%lld:%02lld", seconds / 60, seconds % 60);
    }
    return text;
}

} // namespace lumen
