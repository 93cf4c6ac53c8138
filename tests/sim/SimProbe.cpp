/*
 * Builds Modbus requests with the project's frame builders, sends each through a TestClient and
 * wraps the reply in an Answer carrying a CRC verdict and any exception code. WalkRing chains
 * archive page requests, following the next index each page reports, until the requested number of
 * records is collected or a page fails its checks. Two free helpers convert between register
 * images and big-endian 16-bit values.
 */
#include "SimProbe.h"

#include "protocol/Crc16.h"
#include "protocol/Modbus.h"

namespace simtest {

// Drops the address, function and byte count in front and the two CRC bytes at the end, so a
// 9-byte reply yields its bytes 3 to 6. It is empty for exception replies and for frames under 5
// bytes.
Bytes Answer::Data() const {
    if (Frame.size() < 5 || Exception >= 0)
        return {};
    return Bytes(Frame.begin() + 3, Frame.end() - 2);
}

Answer SimProbe::Exchange(const std::uint8_t* frame, int length) {
    Answer answer;
    answer.Frame = Client.Transact(Bytes(frame, frame + length));
    // The size check comes first, so an empty time-out frame is never passed to the CRC check and
    // leaves CrcOk false.
    answer.CrcOk =
        answer.Frame.size() >= 4 && Crc16Matches(answer.Frame.data(), answer.Frame.size());
    // An exception reply is exactly 5 bytes: address, function with its high bit set, code, and
    // CRC. The code is at index 2.
    if (answer.CrcOk && answer.Frame.size() == 5 && (answer.Frame[1] & 0x80))
        answer.Exception = answer.Frame[2];
    return answer;
}

Answer SimProbe::Ident() {
    // `length` starts at the buffer size and is then handed to Exchange as the frame length.
    std::uint8_t frame[265];
    int length = sizeof frame;
    ModbusReportSlaveId(frame, length, Address);
    return Exchange(frame, length);
}

Answer SimProbe::Read(std::uint16_t reg, std::uint16_t count) {
    std::uint8_t frame[265];
    int length = sizeof frame;
    ModbusReadRegisters(frame, length, Address, reg, count);
    return Exchange(frame, length);
}

Answer SimProbe::Write(std::uint16_t reg, const Bytes& data) {
    std::uint8_t frame[265];
    int length = sizeof frame;
    // The register count is the byte count halved, so an odd trailing byte is not counted.
    ModbusWriteRegisters(frame, length, Address, data.data(), reg,
                         static_cast<std::uint16_t>(data.size() / 2));
    return Exchange(frame, length);
}

Answer SimProbe::Page(std::uint8_t type, std::uint16_t first, std::uint32_t wanted) {
    std::uint8_t payload[ArchivePagePayloadLength];
    ArchivePagePayload(payload, type, first, wanted);
    std::uint8_t frame[265];
    int length = sizeof frame;
    ModbusUserFunction(frame, length, Address, mfReadArchivePage, payload,
                       ArchivePagePayloadLength);
    return Exchange(frame, length);
}

std::optional<std::vector<Bytes>> SimProbe::WalkRing(std::uint8_t type, std::uint16_t start,
                                                     int total, int recordSize) {
    std::vector<Bytes> records;
    int remaining = total;
    // The 70000-page cap bounds the loop even if pages keep arriving.
    for (int pages = 0; remaining > 0 && pages < 70000; ++pages) {
        const Answer page = Page(type, start, static_cast<std::uint32_t>(remaining));
        // A page is 7 header bytes, then n records, then a 2-byte CRC, with n at index 6. For
        // example, n = 3 with 16-byte records makes a 57-byte frame.
        if (!page.CrcOk || page.Exception >= 0 || page.Frame.size() < 9 || page.Frame.size() > 512)
            return std::nullopt;
        const int n = page.Frame[6];
        // A page with no records, or with more records than asked for, rejects the whole walk, as
        // does a frame whose size disagrees with n.
        if (n == 0 || n > remaining ||
            page.Frame.size() != 9u + static_cast<std::size_t>(n * recordSize))
            return std::nullopt;
        for (int i = 0; i < n; ++i) {
            const auto begin = page.Frame.begin() + 7 + i * recordSize;
            records.emplace_back(begin, begin + recordSize);
        }
        remaining -= n;
        // The next start index is little-endian in bytes 4 and 5.
        start = static_cast<std::uint16_t>(page.Frame[4] | page.Frame[5] << 8);
    }
    return records;
}

std::uint16_t RegisterAt(const Bytes& image, int i) {
    return static_cast<std::uint16_t>(image[static_cast<std::size_t>(2 * i)] << 8 |
                                      image[static_cast<std::size_t>(2 * i + 1)]);
}

// Each value is written high byte first, so {0x1234} becomes bytes 0x12, 0x34, the layout
// RegisterAt reads back.
Bytes Registers(std::initializer_list<std::uint16_t> values) {
    Bytes bytes;
    for (std::uint16_t v : values) {
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
        bytes.push_back(static_cast<std::uint8_t>(v));
    }
    return bytes;
}

} // namespace simtest
