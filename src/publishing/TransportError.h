#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace lumen {

// The network itself failed (refused, timed out, TLS, reset): no answer from the service at all.
// Its description is the network layer's own text; the publish run puts "Keine Verbindung: " in front.
class TransportError : public std::exception
{
public:
    explicit TransportError(QString description)
        : m_description(std::move(description))
        , m_utf8(m_description.toUtf8())
    {}

    [[nodiscard]] const QString &description() const noexcept { return m_description; }
    [[nodiscard]] const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_description;
    QByteArray m_utf8;
};

} // namespace lumen
