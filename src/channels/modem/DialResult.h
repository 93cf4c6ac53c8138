#pragma once

#include <cstdint>

namespace channels {

// What the modem channel's Dial did. The values are the ones it has always
// returned.
enum class [[nodiscard]] DialResult : std::int32_t{
    // Dialling has begun (csConnecting); the call's course arrives as state
    // events.
    Started = 1,
    // Dialling could not begin: the reason is on the console and in
    // LastDialError, and no state event follows.
    Failed = -1,
    // A call was being set up or was up: it is cancelled ("Отмена звонка",
    // csDisconnected) and nothing is dialled.
    CallCancelled = -3,
};

} // namespace channels
