#include "HandOff.h"

#include "platform/Desktop.h"
#include "platform/PlatformWords.h"

using namespace Qt::StringLiterals;

namespace lumen {

namespace WhatsApp {

QString encoded(const QString &text)
{
    // QUrl::toPercentEncoding keeps only the unreserved characters; these are the other ones a query
    // may hold, less & = + # ? which would end or change the text parameter.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!$'()*,;:@/"));
}

void share(Desktop &desktop, const QUrl &webLink, const QString &text, const std::optional<QString> &file)
{
    share(desktop, webLink, text, file ? QStringList{*file} : QStringList{});
}

void share(Desktop &desktop, const QUrl &webLink, const QString &text, const QStringList &files)
{
    const QString parameter = encoded(text);
    const QUrl app(u"whatsapp://send?text="_s + parameter, QUrl::StrictMode);
    if (app.isValid() && desktop.hasHandler(u"whatsapp"_s)) {
        desktop.openUrl(app);
    } else {
        const QUrl web(webLink.toString(QUrl::FullyEncoded) + u"?text="_s + parameter, QUrl::StrictMode);
        if (web.isValid())
            desktop.openUrl(web);
    }
    if (files.size() == 1)
        desktop.reveal(files.first());
    else if (!files.isEmpty())
        desktop.reveal(files);
}

QString resultDetail(qsizetype files)
{
    if (files < 2)
        return resultDetail(files == 1);
    return u"WhatsApp ist offen, der Text ist drin. Die %1 Dateien sind im "_s.arg(files) +
           PlatformWords::fileManager() + u" markiert – einfach in den Chat ziehen."_s;
}

QString resultDetail(bool withFile)
{
    if (!withFile)
        return u"WhatsApp ist offen, der Text ist drin. Broadcast-Liste wählen und senden."_s;
    return u"WhatsApp ist offen, der Text ist drin. Die Datei ist im "_s + PlatformWords::fileManager() +
           u" markiert – einfach in den Chat ziehen."_s;
}

} // namespace WhatsApp

namespace Indeed {

void open(Desktop &desktop, const QUrl &employers, const QString &text)
{
    desktop.setClipboardText(text);
    desktop.openUrl(employers);
}

QString resultDetail()
{
    return u"Text ist kopiert und Indeed ist offen. Auf „Job erstellen“ klicken und mit "_s +
           PlatformWords::pasteShortcut() + u" einfügen."_s;
}

} // namespace Indeed

} // namespace lumen
