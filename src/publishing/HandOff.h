#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace lumen {

class Desktop;

// WhatsApp cannot be posted to through the service: the program opens it with the text filled in and
// shows the exported file in the file manager, ready to be dragged into the chat.
namespace WhatsApp {

// The text as it goes into a link: everything but letters, digits and - . _ ~ ! $ ' ( ) * , ; : @ /
// becomes percent-encoded UTF-8 with upper-case hex digits.
[[nodiscard]] QString encoded(const QString &text);

// Opens the app link when an application takes "whatsapp:", else the web link below `webLink`.
void share(Desktop &desktop, const QUrl &webLink, const QString &text, const std::optional<QString> &file);
// The same with every exported file of the post marked.
void share(Desktop &desktop, const QUrl &webLink, const QString &text, const QStringList &files);

// The result line's detail for the run's results.
[[nodiscard]] QString resultDetail(bool withFile);
// For a post of `files` exported files (0, 1 or several).
[[nodiscard]] QString resultDetail(qsizetype files);

} // namespace WhatsApp

// Indeed has no posting interface: the text goes on the clipboard and the employer portal opens.
namespace Indeed {

void open(Desktop &desktop, const QUrl &employers, const QString &text);

[[nodiscard]] QString resultDetail();

} // namespace Indeed

} // namespace lumen
