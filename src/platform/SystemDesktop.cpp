/*
 * Carries out desktop requests through the session's services: themed event sounds, default
 * applications, the file manager and the clipboard. A sound name is first translated to a
 * freedesktop event id, then played on the libcanberra context made in the constructor; without a
 * context the error sound still has the beep to fall back on. Both reveal overloads end in one
 * D-Bus call, with opening the folder as the fallback.
 */
#include "SystemDesktop.h"

#include <QClipboard>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>

#include <canberra.h>
#include <gio/gio.h>

using namespace Qt::StringLiterals;

namespace lumen {

struct SystemDesktop::Canberra
{
    ca_context *context = nullptr;
    ~Canberra()
    {
        if (context)
            ca_context_destroy(context);
    }
};

SystemDesktop::SystemDesktop(std::function<void()> beep)
    : m_canberra(std::make_unique<Canberra>())
    , m_beep(std::move(beep))
{
    if (ca_context_create(&m_canberra->context) != CA_SUCCESS) {
        // Null stands for "no themed sound": the destructor then skips ca_context_destroy and
        // playSound goes on to its fallback.
        m_canberra->context = nullptr;
        return;
    }
    ca_context_change_props(m_canberra->context, CA_PROP_APPLICATION_NAME, "Lumen Publish",
                            CA_PROP_APPLICATION_ID, "studio.brightfin.LumenPublish", nullptr);
}

// Defaulted here and not in the header, because unique_ptr needs the complete Canberra type to
// delete it.
SystemDesktop::~SystemDesktop() = default;

QString SystemDesktop::eventId(const QString &name)
{
    if (name == "Pop"_L1)
        return u"message-new-instant"_s;
    if (name == "Hero"_L1)
        return u"complete"_s;
    if (name == "Basso"_L1)
        return u"dialog-error"_s;
    return {};
}

void SystemDesktop::playSound(const QString &name)
{
    const QByteArray id = eventId(name).toUtf8();
    // ca_context_play returns at once; the sound plays on libcanberra's own thread.
    if (!id.isEmpty() && m_canberra->context &&
        ca_context_play(m_canberra->context, 0, CA_PROP_EVENT_ID, id.constData(), nullptr) == CA_SUCCESS)
        return;
    // Only the error sound must never go unheard; a missing "Pop" is better than a beep.
    if (name == "Basso"_L1 && m_beep)
        m_beep();
}

bool SystemDesktop::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

bool SystemDesktop::hasHandler(const QString &scheme)
{
    GAppInfo *app = g_app_info_get_default_for_uri_scheme(scheme.toUtf8().constData());
    if (!app)
        return false;
    // The lookup hands its caller a reference of its own, which has to be released once the answer
    // is known.
    g_object_unref(app);
    return true;
}

void SystemDesktop::reveal(const QString &file)
{
    reveal(QStringList{file});
}

void SystemDesktop::reveal(const QStringList &files)
{
    if (files.isEmpty())
        return;
    QStringList fileUrls;
    for (const QString &file : files)
        fileUrls.append(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded));
    // The fallback opens a single folder, so with files from several folders the first one
    // decides.
    const QUrl folderUrl = QUrl::fromLocalFile(QFileInfo(files.first()).absolutePath());
    QDBusMessage call =
        QDBusMessage::createMethodCall(u"org.freedesktop.FileManager1"_s, u"/org/freedesktop/FileManager1"_s,
                                       u"org.freedesktop.FileManager1"_s, u"ShowItems"_s);
    call << fileUrls << QString();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QDesktopServices::openUrl(folderUrl);
        return;
    }
    // Asynchronous, so a file manager that takes its time to start never holds up the window.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    // The reply arrives after this method has returned, so the lambda holds its own copy of the
    // folder URL and does not touch the SystemDesktop. The watcher has no parent and must delete
    // itself.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [folderUrl](QDBusPendingCallWatcher *w) {
                         if (w->isError())
                             QDesktopServices::openUrl(folderUrl);
                         w->deleteLater();
                     });
}

void SystemDesktop::setClipboardText(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return;
    clipboard->clear();
    clipboard->setText(text);
}

QCoro::Task<std::optional<QString>> SystemDesktop::chooseFile(OpenPanel)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> SystemDesktop::chooseSaveLocation(QString, QString, QStringList)
{
    co_return std::nullopt;
}

} // namespace lumen
