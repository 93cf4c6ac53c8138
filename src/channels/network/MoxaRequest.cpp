/*
 * Packs the adapter open fields into a request's transmit area and back by raw byte copy. It keeps
 * the adapter host as a zero-terminated buffer whose length is checked before it is stored.
 */
#include "channels/network/MoxaRequest.h"

#include <cstring>
#include <type_traits>

namespace channels {

// StoreMoxaRequest and LoadMoxaRequest copy the struct as raw bytes, which is only valid for a
// trivially copyable type.
static_assert(std::is_trivially_copyable_v<MoxaRequest>);

void MoxaRequest::SetAdapterHost(std::string_view host) {
    std::memset(AdapterHost, 0, sizeof AdapterHost);
    // The buffer was just zeroed, so a refused host leaves it empty and the terminating zero is
    // always present.
    HostTooLong = host.size() > MaxHostLength;
    if (!HostTooLong)
        std::memcpy(AdapterHost, host.data(), host.size());
}

std::string MoxaRequest::GetAdapterHost() const {
    return std::string(AdapterHost, strnlen(AdapterHost, sizeof AdapterHost));
}

void StoreMoxaRequest(ChanelCommonStruct& request, const MoxaRequest& fields) {
    std::memcpy(request.TxData, &fields, sizeof fields);
    request.TxLength = 0;
}

MoxaRequest LoadMoxaRequest(const ChanelCommonStruct& request) {
    MoxaRequest fields;
    std::memcpy(&fields, request.TxData, sizeof fields);
    return fields;
}

} // namespace channels
