/*
 * Opens a test master's connection, either a raw non-blocking terminal device or a loopback TCP
 * socket, on a single descriptor. Write retries partial and would-block writes. Read gathers a
 * reply that ends on a silence and records when the peer hangs up, and ReadUntil repeats Read
 * until a text arrives. The frame helpers append a CRC to request bytes.
 */
#include "TestClient.h"

#include "protocol/Crc16.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace simtest {

// The vector grows by two first, so Crc16Append can write the CRC of the first n bytes into the
// added space.
Bytes WithCrc(Bytes bytes) {
    const std::size_t n = bytes.size();
    bytes.resize(n + 2);
    Crc16Append(bytes.data(), n);
    return bytes;
}

Bytes Frame(std::initializer_list<std::uint8_t> bytes) {
    return WithCrc(Bytes(bytes));
}

TestClient::~TestClient() {
    Close();
}

void TestClient::Close() {
    if (Fd >= 0)
        ::close(Fd);
    // Fd is reset even when nothing was open, so Close can be called again and IsOpen stays
    // accurate.
    Fd = -1;
}

bool TestClient::OpenTty(const std::string& path) {
    Close();
    // Cleared on each open, so a hang-up from a previous connection does not cut short reads on
    // the new one.
    HangUpSeen = false;
    Fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (Fd < 0)
        return false;
    termios tio{};
    // cfmakeraw turns off line editing and echo so bytes pass unchanged. If tcgetattr fails, the
    // device is used with its current settings.
    if (::tcgetattr(Fd, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(Fd, TCSANOW, &tio);
    }
    return true;
}

bool TestClient::OpenTcp(const std::string& endpoint) {
    Close();
    HangUpSeen = false;
    // The last colon splits host from port. std::stoi throws on a non-numeric port.
    const auto colon = endpoint.rfind(':');
    if (colon == std::string::npos)
        return false;
    Fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(endpoint.substr(colon + 1))));
    ::inet_pton(AF_INET, endpoint.substr(0, colon).c_str(), &address.sin_addr);
    // connect runs blocking; the descriptor is made non-blocking only after it succeeds.
    if (::connect(Fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        Close();
        return false;
    }
    ::fcntl(Fd, F_SETFL, O_NONBLOCK);
    return true;
}

bool TestClient::Write(const Bytes& data) {
    std::size_t done = 0;
    // Up to 1000 tries, sleeping 1 ms after each zero or would-block write, so a buffer full for
    // about a second gives up. Any other write error returns false at once.
    for (int attempts = 0; done < data.size() && attempts < 1000; ++attempts) {
        const ssize_t n = ::write(Fd, data.data() + done, data.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        else
            ::usleep(1000);
    }
    return done == data.size();
}

Bytes TestClient::Read(std::chrono::milliseconds total, std::chrono::milliseconds interval) {
    Bytes out;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        int wait = static_cast<int>(interval.count());
        // Before the first byte, the poll waits out whatever remains of `total`; after any byte,
        // it waits only `interval`. With 3000 and 20 ms and a first byte at 100 ms, a later 20 ms
        // gap ends the reply.
        if (out.empty()) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(start + total - now);
            if (left.count() <= 0)
                return out;
            wait = static_cast<int>(left.count());
        }
        pollfd p{Fd, POLLIN, 0};
        const int rc = ::poll(&p, 1, wait);
        if (rc < 0 && errno == EINTR)
            continue;
        // A poll time-out or error ends the read with what has arrived so far.
        if (rc <= 0)
            return out;
        std::uint8_t buffer[600];
        const ssize_t n = ::read(Fd, buffer, sizeof buffer);
        if (n > 0) {
            out.insert(out.end(), buffer, buffer + n);
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            HangUpSeen = true;
            return out;
        }
    }
}

std::string TestClient::ReadUntil(const std::string& text, std::chrono::milliseconds total) {
    std::string all;
    const auto end = std::chrono::steady_clock::now() + total;
    while (all.find(text) == std::string::npos && !HangUpSeen) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        // Each Read gets the remaining time as `total` with a 5 ms gap, so text arriving in pieces
        // is gathered. An empty Read means all the remaining time passed with nothing, so the loop
        // stops.
        const Bytes got = Read(left, std::chrono::milliseconds(5));
        all.append(got.begin(), got.end());
        if (got.empty() && !HangUpSeen)
            break;
    }
    return all;
}

} // namespace simtest
