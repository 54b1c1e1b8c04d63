/*
 * Passes FFmpeg's log lines on to a Qt logging category through a callback installed once per
 * process.
 */
#include "FFmpegSupport.h"

#include <QLoggingCategory>

#include <cstdio>
#include <mutex>

namespace lumen::ff {

Q_LOGGING_CATEGORY(lcMedia, "lumen.media", QtWarningMsg)

void routeLogs()
{
    static std::once_flag once;
    std::call_once(once, [] {
        av_log_set_callback([](void *, int level, const char *format, va_list arguments) {
            // Larger levels are more verbose; leaving here saves formatting lines that would not
            // be shown.
            if (level > AV_LOG_INFO || !lcMedia().isDebugEnabled())
                return;
            char line[1024];
            std::vsnprintf(line, sizeof line, format, arguments);
            qCDebug(lcMedia, "%s", line);
        });
    });
}

} // namespace lumen::ff
