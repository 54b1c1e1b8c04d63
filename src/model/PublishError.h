#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace lumen {

// A failure the user must read: exactly one complete German sentence, shown unchanged.
class PublishError : public std::exception
{
public:
    explicit PublishError(QString text)
        : m_text(std::move(text))
        , m_utf8(m_text.toUtf8())
    {}

    [[nodiscard]] const QString &text() const noexcept { return m_text; }
    [[nodiscard]] const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};

} // namespace lumen
