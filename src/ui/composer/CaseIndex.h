#pragma once

#include "model/Enumeration.h"

#include <QStringList>

#include <algorithm>

namespace lumen {

// Segmented controls list an enumeration's cases in order; these map between a case and its option.
template<typename E> [[nodiscard]] int caseIndex(E value)
{
    const auto &cases = EnumCases<E>::values;
    return int(std::find(cases.begin(), cases.end(), value) - cases.begin());
}

template<typename E> [[nodiscard]] E caseAt(int index)
{
    return EnumCases<E>::values.at(size_t(index));
}

template<typename E> [[nodiscard]] QStringList caseLabels(QString (*label)(E))
{
    QStringList labels;
    for (E value : EnumCases<E>::values)
        labels.append(label(value));
    return labels;
}

} // namespace lumen
