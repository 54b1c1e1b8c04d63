#pragma once

// What the client and the reading of the service's answers share: the small readers of its JSON.
#include <QJsonDocument>
#include <QJsonObject>
#include <QLatin1StringView>
#include <QString>

#include <optional>

namespace lumen::Ayrshare::json {

[[nodiscard]] inline bool isSuccess(int status)
{
    return status >= 200 && status <= 299;
}

// The body as an object; an empty one when it is none.
[[nodiscard]] inline QJsonObject objectOf(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    return document.isObject() ? document.object() : QJsonObject();
}

[[nodiscard]] inline std::optional<QString> text(const QJsonObject &object, QLatin1StringView member)
{
    const QJsonValue value = object.value(member);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

} // namespace lumen::Ayrshare::json
