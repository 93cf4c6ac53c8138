#pragma once

#include <cstdint>

namespace channels {

// What a channel's Open did. The values are the ones the channels have
// always returned, so logs and older notes still read the same.
enum class [[nodiscard]] OpenResult : std::int32_t{
    // The opening is queued and the channel is csConnecting; its outcome
    // arrives as a state event.
    Started = 1,
    // The queue did not take the opening (its text is on the console and in
    // LastOpenError); no state event follows.
    QueueRefused = -1,
    // The channel is not disconnected: nothing was queued and no state event
    // follows.
    NotDisconnected = -2,
};

} // namespace channels
