#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace lumen {

// A file could not be read or written; the description is the file system's own text.
class FileError : public std::exception
{
public:
    explicit FileError(QString description)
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
