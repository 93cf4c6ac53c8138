#pragma once

#include <cstdint>
#include <string>

namespace channels {

// Where a network serial adapter's data connection listens: "HOST:PORT",
// an IPv6 address in brackets ("[::1]:4001").
struct TcpEndpoint {
    std::string Host;
    std::uint16_t Port = 0;
};

// Parses "HOST:PORT" into `endpoint`; on a fault returns the reason in
// Russian (and leaves `endpoint` as it was), else an empty text.
std::string ParseTcpEndpoint(const std::string& text, TcpEndpoint& endpoint);
// "HOST:PORT" as ParseTcpEndpoint reads it back: a host with colons (IPv6)
// in brackets.
std::string TcpEndpointText(const TcpEndpoint& endpoint);

} // namespace channels
