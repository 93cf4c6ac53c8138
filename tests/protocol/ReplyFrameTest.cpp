/*
 * Tests the two functions that decide when a Modbus reply has fully arrived, and the silent gap
 * that separates frames. ModbusReplyLength reads the request, the bytes received so far and the
 * size of one archive page record. It gives the whole reply length, or 0 while the length cannot
 * yet be known or the reply does not answer the request. ModbusReplyComplete is true only when the
 * bytes are exactly that length and end in a matching CRC. ModbusFrameGap turns a line speed into
 * the pause between frames.
 */
#include "protocol/ReplyFrame.h"

#include "protocol/Crc16.h"
#include "protocol/Modbus.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Appends the two CRC bytes, so the request or reply is well formed.
Bytes WithCrc(Bytes frame) {
    frame.resize(frame.size() + 2);
    Crc16Append(frame.data(), frame.size() - 2);
    return frame;
}

// Pads a head with extra 0x5A bytes to fill the records of a page reply.
Bytes Filled(Bytes head, std::size_t extra) {
    head.resize(head.size() + extra, 0x5A);
    return head;
}

// The whole length of a reply, told from its first bytes, for every function
// the device is asked, and when it cannot be told.
TEST(ReplyFrame, LengthFromFunctionAndCount) {
    const Bytes readInput = WithCrc({7, mfReadInput, 0, 0, 0, 90});
    const Bytes readHolding = WithCrc({7, mfReadHolding, 0, 0, 0, 71});
    const Bytes writeMultiple = WithCrc({7, mfWriteMultiple, 0, 0, 0, 2, 4, 1, 2, 3, 4});
    const Bytes ident = WithCrc({7, mfReportSlaveId});
    const Bytes page = WithCrc({7, mfReadArchivePage, atHourly, 1, 0, 0, 3});
    struct Case {
        const char* name;
        Bytes request;
        Bytes reply;          // the bytes so far
        std::size_t record;   // bytes per page record
        std::size_t expected; // 0: not known
    };
    // A read reply is 3 bytes of head, plus its byte count, plus 2 of CRC, so 180 gives 185. A
    // write of multiple registers is always 8. A page reply is a 7-byte head plus count times
    // record size plus CRC, so 3 × 148 gives 453. An exception (the function with its top bit set)
    // is always 5. Too few bytes, another address, another function or an unknown function all
    // give 0.
    const Case cases[] = {
        {"0x04, 180 bytes", readInput, {7, 0x04, 180}, 0, 185},
        {"0x03, 142 bytes", readHolding, {7, 0x03, 142, 1}, 0, 147},
        {"0x03, no count yet", readHolding, {7, 0x03}, 0, 0},
        {"0x10", writeMultiple, {7, 0x10}, 0, 8},
        {"0x11, 8 bytes", ident, {7, 0x11, 8}, 0, 13},
        {"0x41, 3 records of 148", page, {7, 0x41, 0, 1, 5, 0, 3}, 148, 7 + 3 * 148 + 2},
        {"0x41, empty page", page, {7, 0x41, 0, 1, 5, 0, 0}, 148, 9},
        {"0x41, count not yet in", page, {7, 0x41, 0, 1, 5, 0}, 148, 0},
        {"0x41, record size unknown", page, {7, 0x41, 0, 1, 5, 0, 3}, 0, 0},
        {"exception to 0x04", readInput, {7, 0x84}, 0, 5},
        {"exception to 0x41", page, {7, 0xC1, 2}, 148, 5},
        {"one byte", readInput, {7}, 0, 0},
        {"nothing", readInput, {}, 0, 0},
        {"another address", readInput, {8, 0x04, 180}, 0, 0},
        {"another function", readInput, {7, 0x03, 180}, 0, 0},
        {"exception to another function", readInput, {7, 0x83, 2}, 0, 0},
        {"unknown function", WithCrc({7, 0x2B, 1}), {7, 0x2B, 4}, 0, 0},
        {"garbage", readInput, {0xFF, 0xFF, 0xFF}, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModbusReplyLength(c.request.data(), c.request.size(), c.reply.data(),
                                    c.reply.size(), c.record),
                  c.expected)
            << c.name;
    // Null pointers with zero sizes give 0 rather than a length.
    EXPECT_EQ(ModbusReplyLength(nullptr, 0, nullptr, 0, 0), 0u);
}

// Complete means exactly a whole frame with a good CRC: short, damaged and
// run-on replies are not, so the line's silence still ends them.
TEST(ReplyFrame, CompleteOnlyAtTheWholeFrameWithItsCrc) {
    const Bytes request = WithCrc({7, mfReadInput, 0, 0, 0, 2});
    const Bytes reply = WithCrc({7, mfReadInput, 4, 1, 2, 3, 4});
    const Bytes exception = WithCrc({7, 0x84, 2});
    Bytes damaged = reply;
    damaged[4] ^= 0x10;
    Bytes runOn = reply;
    runOn.push_back(0);
    const Bytes page = WithCrc({7, mfReadArchivePage, atJournal, 1, 0, 0, 2});
    const Bytes pageReply = WithCrc(Filled({7, mfReadArchivePage, atJournal, 1, 9, 0, 2}, 32));
    struct Case {
        const char* name;
        const Bytes& request;
        Bytes reply;
        std::size_t record;
        bool complete;
    };
    // A run-on reply with one extra byte is not complete, so the length must match exactly. The
    // 32-byte page reply is complete only with record size 16, since 15 makes the expected length
    // 7 + 30 + 2 = 39 against 41 received.
    const Case cases[] = {
        {"whole", request, reply, 0, true},
        {"exception", request, exception, 0, true},
        {"page of 2 x 16", page, pageReply, 16, true},
        {"page, wrong record size", page, pageReply, 15, false},
        {"one byte short", request, Bytes(reply.begin(), reply.end() - 1), 0, false},
        {"damaged", request, damaged, 0, false},
        {"run-on", request, runOn, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModbusReplyComplete(c.request.data(), c.request.size(), c.reply.data(),
                                      c.reply.size(), c.record),
                  c.complete)
            << c.name;
}

} // namespace

// 3.5 characters of 11 bits, in whole milliseconds rounded up; above
// 19200 bit/s (and for an unknown rate) the fixed 1.75 ms, rounded up.
TEST(ReplyFrame, GapBetweenFramesFollowsTheLineSpeed) {
    // At 1200 bit/s, 38.5 bits take 32.08 ms, rounded up to 33. At 19200 it is 2.005 ms, giving 3.
    // The fixed 1.75 ms for faster or unknown rates gives 2.
    const struct {
        std::uint32_t Baud;
        long Ms;
    } cases[] = {{1200, 33}, {9600, 5}, {19200, 3}, {38400, 2}, {115200, 2}, {0, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(ModbusFrameGap(c.Baud).count(), c.Ms) << c.Baud << " bit/s";
}
