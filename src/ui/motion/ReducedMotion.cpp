#include "ReducedMotion.h"

#include <QByteArray>
#include <QtGlobal>

#include <gio/gio.h>

namespace lumen::ReducedMotion {

namespace {

// The desktop interface settings, or null where the schema is not installed: g_settings_new() on a
// missing schema aborts the process, so the schema is looked up first. Kept for the process's life.
GSettings *interfaceSettings()
{
    static GSettings *const settings = []() -> GSettings * {
        GSettingsSchemaSource *source = g_settings_schema_source_get_default();
        if (!source)
            return nullptr;
        GSettingsSchema *schema =
            g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE);
        if (!schema)
            return nullptr;
        GSettings *found = nullptr;
        if (g_settings_schema_has_key(schema, "enable-animations"))
            found = g_settings_new_full(schema, nullptr, nullptr);
        g_settings_schema_unref(schema);
        return found;
    }();
    return settings;
}

} // namespace

bool enabled()
{
    const QByteArray forced = qgetenv("LUMEN_REDUCE_MOTION").trimmed();
    if (forced == "1")
        return true;
    if (forced == "0")
        return false;
    GSettings *settings = interfaceSettings();
    return settings && !g_settings_get_boolean(settings, "enable-animations");
}

} // namespace lumen::ReducedMotion
