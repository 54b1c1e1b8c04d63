#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace lumen {

// A media engine (FFmpeg, libvips) failed; the description is the engine's own text.
class MediaError : public std::exception
{
public:
    explicit MediaError(QString description)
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
