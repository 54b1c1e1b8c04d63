#pragma once

#include <QString>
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

// The result line's detail for the run's results.
[[nodiscard]] QString resultDetail(bool withFile);

} // namespace WhatsApp

// Indeed has no posting interface: the text goes on the clipboard and the employer portal opens.
namespace Indeed {

void open(Desktop &desktop, const QUrl &employers, const QString &text);

[[nodiscard]] QString resultDetail();

} // namespace Indeed

} // namespace lumen
