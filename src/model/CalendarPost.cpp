#include "CalendarPost.h"

using namespace Qt::StringLiterals;

namespace lumen {

bool CalendarPost::movable() const
{
    return !servicePostId.isEmpty() && !channels.isEmpty() &&
           std::all_of(channels.cbegin(), channels.cend(), [](const auto &c) { return c.second == State::planned; });
}

QString CalendarPost::stateName(State state)
{
    switch (state) {
    case State::planned:
        return u"geplant"_s;
    case State::sent:
        return u"gesendet"_s;
    case State::failed:
        return u"fehlgeschlagen"_s;
    case State::interrupted:
        break;
    }
    return u"unterbrochen"_s;
}

CalendarPost::State CalendarPost::state() const
{
    const auto any = [this](State s) {
        return std::any_of(channels.cbegin(), channels.cend(), [s](const auto &c) { return c.second == s; });
    };
    if (any(State::interrupted))
        return State::interrupted;
    if (any(State::failed))
        return State::failed;
    if (any(State::planned))
        return State::planned;
    return State::sent;
}

} // namespace lumen
