#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace lumen {

// Every enumeration of the vocabulary lists its cases, in their fixed order, by specialising this.
template<typename E> struct EnumCases;

// Parsing a raw value works the same for every enumeration: find the case whose raw value matches.
template<typename E> [[nodiscard]] std::optional<E> fromRaw(QStringView raw)
{
    for (E e : EnumCases<E>::values) {
        if (rawValue(e) == raw)
            return e;
    }
    return std::nullopt;
}

template<typename E> [[nodiscard]] QJsonValue toJson(E e)
{
    return rawValue(e);
}

// A value that is not a string or not a known raw value gives nothing.
template<typename E> [[nodiscard]] std::optional<E> fromJson(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return fromRaw<E>(value.toString());
}

} // namespace lumen
