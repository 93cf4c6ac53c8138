/*
 * Moves and ends a data lease: releasing closes the descriptor and cancels the shared token once,
 * telling the call its line is free.
 */
#include "channels/modem/DataLease.h"

#include <unistd.h>

namespace channels {

DataLease& DataLease::operator=(DataLease&& other) noexcept {
    if (this != &other) {
        // The lease held before is returned first.
        Release();
        Descriptor = other.Descriptor;
        Released = std::move(other.Released);
        other.Descriptor = -1;
    }
    return *this;
}

void DataLease::Release() {
    if (Descriptor >= 0) {
        ::close(Descriptor);
        Descriptor = -1;
    }
    if (Released) {
        Released->Cancel();
        Released.reset();
    }
}

} // namespace channels
