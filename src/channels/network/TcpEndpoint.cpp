/*
 * Converts between the "HOST:PORT" text of an adapter endpoint and TcpEndpoint. Each failed check
 * of the parse returns a message for the user and leaves the endpoint untouched.
 */
#include "channels/network/TcpEndpoint.h"

#include "channels/network/MoxaRequest.h"

#include <algorithm>

namespace channels {

std::string ParseTcpEndpoint(const std::string& text, TcpEndpoint& endpoint) {
    const std::string usage =
        "адрес «" + text + "» нужно задать как УЗЕЛ:ПОРТ (например 192.168.1.20:4001)";
    // The last colon separates the port, so "[::1]:4001" splits just before 4001. An empty host or
    // an empty port is rejected.
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
        return usage;
    std::string host = text.substr(0, colon);
    // Brackets are stripped only as a pair around at least one character, so "[]" fails.
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']')
            return usage;
        host = host.substr(1, host.size() - 2);
    } else if (host.find(':') != std::string::npos) {
        return usage; // an IPv6 address goes in brackets
    }
    if (host.size() > MoxaRequest::MaxHostLength)
        return "имя узла длиннее " + std::to_string(MoxaRequest::MaxHostLength) + " символов";
    if (std::any_of(host.begin(), host.end(),
                    [](char c) { return static_cast<unsigned char>(c) <= ' '; }))
        return usage;
    // At most five digits keeps stol in range and free of exceptions. "70000" passes this check
    // and is refused by the range test below.
    const std::string digits = text.substr(colon + 1);
    if (digits.size() > 5 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return "неверный порт TCP «" + digits + "»: допустимо целое число от 1 до 65535";
    const long port = std::stol(digits);
    if (port < 1 || port > 65535)
        return "неверный порт TCP «" + digits + "»: допустимо целое число от 1 до 65535";
    endpoint.Host = host;
    endpoint.Port = static_cast<std::uint16_t>(port);
    return {};
}

std::string TcpEndpointText(const TcpEndpoint& endpoint) {
    const std::string port = ":" + std::to_string(endpoint.Port);
    // Brackets are added back for any host containing a colon, so the text parses back to the same
    // endpoint.
    if (endpoint.Host.find(':') != std::string::npos)
        return "[" + endpoint.Host + "]" + port;
    return endpoint.Host + port;
}

} // namespace channels
