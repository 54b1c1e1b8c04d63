#pragma once

#include <QString>

#include <exception>

namespace lumen::tool {

// A wrong call or a job file that does not say what it must: reported like every other failure, as
// one sentence on stderr.
class UsageError : public std::exception
{
public:
    explicit UsageError(QString text)
        : m_text(std::move(text))
    {}
    [[nodiscard]] const QString &text() const { return m_text; }

private:
    QString m_text;
};

} // namespace lumen::tool
