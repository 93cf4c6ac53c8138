/*
 * Gives the expected length of a request from its function byte and uses it to split buffered
 * bytes into frames. Feed only appends bytes and stamps the arrival time. Take then cuts either a
 * complete frame with a good CRC or, after enough quiet, whatever is buffered. Deadline applies
 * the same choice of timeout as Take, so a caller can sleep until the next cut.
 */
#include "rx58sim/RtuFramer.h"

#include "protocol/Crc16.h"

#include <algorithm>

namespace sim {

int RequestFrameLength(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    switch (data[1]) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x06:
        return 8;
    case 0x11:
        return 4;
    case 0x41:
        return 9;
    case 0x0F:
    case 0x10:
        // The byte count sits at offset 6 and is followed by two CRC bytes. For example, a count
        // of 4 gives 9 + 4 = 13 bytes.
        return size < 7 ? 0 : 9 + data[6];
    default:
        return -1;
    }
}

SteadyClock::duration RtuSilence(int baud) {
    using namespace std::chrono;
    if (baud <= 0 || baud > 19200)
        return microseconds(1750);
    // 3.5 characters of 11 bits is 38.5 bits. At 9600 bit/s that is 385000000 / 9600 = 4010 µs,
    // and at 19200 it is 2005 µs.
    return microseconds(35LL * 11 * 1000000 / 10 / baud);
}

RtuFramer::RtuFramer(SteadyClock::duration silence, SteadyClock::duration incompleteTimeout)
    : Silence(silence), IncompleteTimeout(std::max(silence, incompleteTimeout)) {}

void RtuFramer::Feed(const std::uint8_t* data, std::size_t size, SteadyClock::time_point now) {
    if (size == 0)
        return;
    Buffer.insert(Buffer.end(), data, data + size);
    LastByte = now;
    // Clearing drops the new bytes too, so framing restarts from the next byte fed.
    if (Buffer.size() > MaxBuffered)
        Buffer.clear();
}

std::vector<std::vector<std::uint8_t>> RtuFramer::Take(SteadyClock::time_point now) {
    std::vector<std::vector<std::uint8_t>> frames;
    while (!Buffer.empty()) {
        const int length = RequestFrameLength(Buffer.data(), Buffer.size());
        const auto quiet = now - LastByte;
        if (length > 0 && Buffer.size() >= static_cast<std::size_t>(length) &&
            Crc16Matches(Buffer.data(), static_cast<std::size_t>(length))) {
            frames.emplace_back(Buffer.begin(), Buffer.begin() + length);
            Buffer.erase(Buffer.begin(), Buffer.begin() + length);
            // The loop goes on, so several back-to-back requests from one read are all returned at
            // once.
            continue;
        }
        // A length of -1 (unknown function) and a full-length frame with a bad CRC are not
        // incomplete, so they wait only the silence.
        const bool incomplete =
            length == 0 || (length > 0 && Buffer.size() < static_cast<std::size_t>(length));
        if (quiet >= (incomplete ? IncompleteTimeout : Silence)) {
            // Everything buffered becomes one frame, even if it is damaged. Clear leaves the
            // moved-from vector in a known empty state.
            frames.push_back(std::move(Buffer));
            Buffer.clear();
        }
        break;
    }
    return frames;
}

SteadyClock::time_point RtuFramer::Deadline() const {
    if (Buffer.empty())
        return SteadyClock::time_point::max();
    const int length = RequestFrameLength(Buffer.data(), Buffer.size());
    const bool incomplete =
        length == 0 || (length > 0 && Buffer.size() < static_cast<std::size_t>(length));
    return LastByte + (incomplete ? IncompleteTimeout : Silence);
}

void RtuFramer::Reset() {
    Buffer.clear();
}

} // namespace sim
