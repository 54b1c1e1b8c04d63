#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace lumen {

// A lower-level failure that carries the engine's own description (file system, network, media
// engine). Each kind is its own small type, so callers can tell them apart.
class DescribedError : public std::exception
{
public:
    explicit DescribedError(QString description)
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
