/*
 * Copies a PortRequest byte for byte into and out of a request's transmit area, with the port name
 * kept in a fixed zero-filled buffer.
 */
#include "channels/serial/PortRequest.h"

#include <cstring>
#include <type_traits>

namespace channels {

// Required for the memcpy into TxData and back.
static_assert(std::is_trivially_copyable_v<PortRequest>);

void PortRequest::SetPortName(std::string_view name) {
    // Zero-filled first, so a name of up to 243 bytes always keeps a terminator and a too-long
    // name leaves an empty one.
    std::memset(PortName, 0, sizeof PortName);
    NameTooLong = name.size() > MaxNameLength;
    if (!NameTooLong) {
        std::memcpy(PortName, name.data(), name.size());
    }
}

std::string PortRequest::GetPortName() const {
    // strnlen bounds the scan to the buffer even when no terminator is present.
    return std::string(PortName, strnlen(PortName, sizeof PortName));
}

void StorePortRequest(ChanelCommonStruct& request, const PortRequest& fields) {
    std::memcpy(request.TxData, &fields, sizeof fields);
    // The fields are not transmit data, so the transmit length is 0.
    request.TxLength = 0;
}

PortRequest LoadPortRequest(const ChanelCommonStruct& request) {
    PortRequest fields;
    std::memcpy(&fields, request.TxData, sizeof fields);
    return fields;
}

} // namespace channels
