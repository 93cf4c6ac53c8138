#include "protocol/ReplyFrame.h"

#include "protocol/Crc16.h"
#include "protocol/Modbus.h"

namespace {

constexpr std::size_t CrcBytes = 2;
// Address, function, byte count: 0x03, 0x04 and 0x11 replies.
constexpr std::size_t CountedHeader = 3;
// Address, function, first register, register count: a 0x10 reply.
constexpr std::size_t WriteReplyLength = 8;
// Address, function, type, marker, next index (2), record count.
constexpr std::size_t PageHeader = 7;

} // namespace

std::size_t ModbusReplyLength(const std::uint8_t* request, std::size_t requestLength,
                              const std::uint8_t* reply, std::size_t got, std::size_t recordSize) {
    if (!request || !reply || requestLength < 2 || got < 2)
        return 0;
    // A reply from another device, or to another function, has no rule: the
    // line's silence ends it, and the task judges it.
    if (reply[0] != request[0] || (reply[1] & 0x7F) != request[1])
        return 0;
    if (reply[1] & 0x80)
        return ModbusExceptionReplyLength;
    switch (reply[1]) {
    case mfReadHolding:
    case mfReadInput:
    case mfReportSlaveId:
        return got < CountedHeader ? 0 : CountedHeader + reply[2] + CrcBytes;
    case mfWriteMultiple:
        return WriteReplyLength;
    case mfReadArchivePage:
        if (recordSize == 0 || got < PageHeader)
            return 0;
        return PageHeader + reply[PageHeader - 1] * recordSize + CrcBytes;
    default:
        return 0;
    }
}

bool ModbusReplyComplete(const std::uint8_t* request, std::size_t requestLength,
                         const std::uint8_t* reply, std::size_t got, std::size_t recordSize) {
    const std::size_t expected = ModbusReplyLength(request, requestLength, reply, got, recordSize);
    return expected != 0 && got == expected && Crc16Matches(reply, got);
}

std::chrono::milliseconds ModbusFrameGap(std::uint32_t baudRate) {
    constexpr std::uint32_t BitsInGap = 35 * 11; // tenths of characters
    if (baudRate == 0 || baudRate > 19200)
        return std::chrono::milliseconds(2);
    return std::chrono::milliseconds((BitsInGap * 100 + baudRate - 1) / baudRate);
}
