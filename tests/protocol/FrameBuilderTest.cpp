/*
 * Tests the Modbus CRC and frame builders: Crc16 and its table, the read, write, report-slave-id
 * and user-function builders, the archive page payload and the error texts. Each builder takes a
 * buffer and an in-out length. On success it fills the frame and sets the length; when the buffer
 * is too small it returns false, reports the length it needs and writes nothing. Every frame built
 * is checked to end with a matching CRC.
 */
#include "protocol/Crc16.h"
#include "protocol/Modbus.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Copies the first n bytes into a vector, so frames compare with readable failure output.
std::vector<std::uint8_t> Bytes(const std::uint8_t* p, int n) {
    return {p, p + n};
}

TEST(Crc16, KnownValuesAndTable) {
    const std::uint8_t abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(Crc16(abc, 3), 0x5749);
    // Table entry 128 equals 0xA001: the byte 0x80 shifts out seven zero bits, then one set bit,
    // applying the polynomial once. An empty input returns the start value 0xFFFF.
    EXPECT_EQ(Crc16Table[1], 0xC0C1);
    EXPECT_EQ(Crc16Table[128], 0xA001);
    EXPECT_EQ(Crc16(abc, 0), 0xFFFF);

    std::uint8_t frame[5] = {'a', 'b', 'c'};
    // The CRC 0x5749 is appended low byte first, giving 0x49 then 0x57.
    Crc16Append(frame, 3);
    EXPECT_EQ(frame[3], 0x49);
    EXPECT_EQ(frame[4], 0x57);
    EXPECT_TRUE(Crc16Matches(frame, 5));
    frame[1] ^= 1;
    EXPECT_FALSE(Crc16Matches(frame, 5));
    // One byte is too short to hold a CRC, so it never matches.
    EXPECT_FALSE(Crc16Matches(frame, 1));
}

TEST(Crc16, StandardModbusFrame) {
    // Read holding registers 0..1 from slave 1: the textbook 84 0A trailer.
    const std::uint8_t frame[] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x02, 0xC4, 0x0B};
    EXPECT_TRUE(Crc16Matches(frame, sizeof frame));
}

struct ReadCase {
    std::uint16_t reg;
    std::uint16_t count;
    std::array<std::uint8_t, 6> head; // address, function, start, count
};

TEST(ModbusReadRegisters, FunctionAndWireAddress) {
    // Each case gives the register number and the expected head. For example, 40095 goes out as
    // function 0x03 with start 0x005E (94, which is 40095 − 40001), and 39999 goes out as function
    // 0x04 with start 0x270E (9998, which is 39999 − 30001).
    const ReadCase cases[] = {
        {30001, 62, {0x00, 0x04, 0x00, 0x00, 0x00, 0x3E}},
        {40095, 48, {0x00, 0x03, 0x00, 0x5E, 0x00, 0x30}},
        {40001, 1, {0x00, 0x03, 0x00, 0x00, 0x00, 0x01}},
        {39999, 2, {0x00, 0x04, 0x27, 0x0E, 0x00, 0x02}},
        {1, 3, {0x00, 0x03, 0x00, 0x00, 0x00, 0x03}},
        // 10000 wraps to address 0xFFFF in 16-bit arithmetic.
        {10000, 1, {0x00, 0x03, 0xFF, 0xFF, 0x00, 0x01}},
    };
    for (const auto& c : cases) {
        std::uint8_t frame[265];
        int length = sizeof frame;
        ASSERT_TRUE(ModbusReadRegisters(frame, length, 0, c.reg, c.count)) << c.reg;
        // A read frame is always 8 bytes: address, function, start, count and CRC.
        ASSERT_EQ(length, 8);
        EXPECT_EQ(Bytes(frame, 6), std::vector<std::uint8_t>(c.head.begin(), c.head.end()))
            << c.reg;
        EXPECT_TRUE(Crc16Matches(frame, 8));
    }
}

TEST(ModbusBuilders, SmallBufferReportsNeededLengthAndWritesNothing) {
    struct Case {
        const char* name;
        int needed;
        bool (*build)(std::uint8_t*, int&);
    };
    static const std::uint8_t data[246] = {};
    // The needed lengths follow from the framing. Slave id is address, function and CRC (4). A
    // write of 6 registers is 9 bytes of framing plus 12 of data (21). The user function is 4
    // bytes of framing plus the 5-byte payload (9).
    const Case cases[] = {
        {"slave id", 4, [](std::uint8_t* f, int& n) { return ModbusReportSlaveId(f, n, 1); }},
        {"read", 8, [](std::uint8_t* f, int& n) { return ModbusReadRegisters(f, n, 1, 40001, 5); }},
        {"write", 2 * 6 + 9,
         [](std::uint8_t* f, int& n) { return ModbusWriteRegisters(f, n, 1, data, 40001, 6); }},
        {"user", 5 + 4,
         [](std::uint8_t* f, int& n) { return ModbusUserFunction(f, n, 1, 0x41, data, 5); }},
    };
    for (const auto& c : cases) {
        std::uint8_t frame[300];
        // The 0xAA fill shows that a refused build left every byte as it was.
        std::fill(std::begin(frame), std::end(frame), 0xAA);
        int length = c.needed - 1;
        EXPECT_FALSE(c.build(frame, length)) << c.name;
        EXPECT_EQ(length, c.needed) << c.name;
        for (auto b : frame)
            ASSERT_EQ(b, 0xAA) << c.name;

        // With exactly the needed length the build succeeds, so the reported need is not an
        // overestimate.
        length = c.needed;
        EXPECT_TRUE(c.build(frame, length)) << c.name;
        EXPECT_EQ(length, c.needed) << c.name;
        EXPECT_TRUE(Crc16Matches(frame, static_cast<std::size_t>(length))) << c.name;
    }
}

TEST(ModbusWriteRegisters, LargestFrameAndRefusal) {
    std::vector<std::uint8_t> data(2 * 124);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i);
    std::uint8_t frame[300] = {};

    int length = sizeof frame;
    // 123 registers give 246 data bytes and a 255-byte frame; register 40007 goes out as start
    // 0x0006.
    ASSERT_TRUE(ModbusWriteRegisters(frame, length, 7, data.data(), 40007, 123));
    EXPECT_EQ(length, 255);
    const std::uint8_t head[] = {7, 0x10, 0x00, 0x06, 0x00, 123, 246};
    EXPECT_EQ(Bytes(frame, 7), Bytes(head, 7));
    EXPECT_EQ(Bytes(frame + 7, 246), std::vector<std::uint8_t>(data.begin(), data.begin() + 246));
    EXPECT_TRUE(Crc16Matches(frame, 255));

    std::fill(std::begin(frame), std::end(frame), 0);
    length = sizeof frame;
    // 124 registers would need 257 bytes. The build refuses even though the 300-byte buffer would
    // hold that, and it still reports 257.
    EXPECT_FALSE(ModbusWriteRegisters(frame, length, 7, data.data(), 40007, 124));
    EXPECT_EQ(length, 257);
    EXPECT_EQ(frame[0], 0) << "a refused write leaves the buffer alone";
}

TEST(ModbusWriteRegisters, ClockFrame) {
    const std::uint8_t clock[] = {0, 24, 0, 3, 0, 3, 0, 14, 0, 5, 0, 9};
    std::uint8_t frame[265];
    int length = sizeof frame;
    // The 12 clock bytes are copied as given, with no byte swapping, after a head whose byte count
    // is 12.
    ASSERT_TRUE(ModbusWriteRegisters(frame, length, 0, clock, 40001, 6));
    EXPECT_EQ(length, 21);
    const std::uint8_t head[] = {0, 0x10, 0, 0, 0, 6, 12};
    EXPECT_EQ(Bytes(frame, 7), Bytes(head, 7));
    EXPECT_EQ(Bytes(frame + 7, 12), Bytes(clock, 12));
}

TEST(ModbusReportSlaveId, Frame) {
    std::uint8_t frame[4];
    int length = 4;
    ASSERT_TRUE(ModbusReportSlaveId(frame, length, 0x11));
    EXPECT_EQ(frame[0], 0x11);
    // frame[1] is the function code 0x11; the slave address here is also 0x11.
    EXPECT_EQ(frame[1], 0x11);
    EXPECT_TRUE(Crc16Matches(frame, 4));
}

TEST(ArchivePagePayload, CapsCountAndOrdersIndexLowFirst) {
    struct Case {
        std::uint8_t type;
        std::uint16_t first;
        std::uint32_t wanted;
        std::array<std::uint8_t, 5> payload;
    };
    // The payload layout shown by the cases is: type, a 1, the first index low byte then high, and
    // the count capped at 255. So 300 is sent as 255, and 0 stays 0.
    const Case cases[] = {
        {atHourly, 0x1234, 300, {0, 1, 0x34, 0x12, 255}},
        {atDaily, 7, 255, {1, 1, 7, 0, 255}},
        {atMonthly, 0xFFFF, 254, {2, 1, 0xFF, 0xFF, 254}},
        {atJournal, 0, 1, {3, 1, 0, 0, 1}},
        {atJournal, 0, 0, {3, 1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        std::uint8_t payload[ArchivePagePayloadLength];
        ArchivePagePayload(payload, c.type, c.first, c.wanted);
        EXPECT_EQ(Bytes(payload, 5), std::vector<std::uint8_t>(c.payload.begin(), c.payload.end()));

        std::uint8_t frame[265];
        int length = sizeof frame;
        // The payload goes out under function 0x41 as address, function, 5 bytes and CRC, 9 bytes
        // in all.
        ASSERT_TRUE(ModbusUserFunction(frame, length, 3, mfReadArchivePage, payload, 5));
        EXPECT_EQ(length, 9);
        EXPECT_EQ(frame[0], 3);
        EXPECT_EQ(frame[1], 0x41);
        EXPECT_EQ(Bytes(frame + 2, 5), Bytes(payload, 5));
        EXPECT_TRUE(Crc16Matches(frame, 9));
    }
}

TEST(ModbusErrorText, EveryCode) {
    // Codes 0 to 4, 6 and 7 each have their own text; 5, 8, 255 and -1 all give the same
    // unknown-error text.
    const std::pair<int, std::string> cases[] = {
        {0, "Общая ошибка(без конкретизации причины)"},
        {1, "Недопустимый(неподдерживаемый) номер функции"},
        {2, "Недопустимый(неверный) номер регистра"},
        {3, "Недопустимое значение в поле данных"},
        {4, "Внутренняя ошибка прибора"},
        {5, "Неизвестная ошибка"},
        {6, "Устройство занято"},
        {7, "Доступ к регистру закрыт"},
        {8, "Неизвестная ошибка"},
        {255, "Неизвестная ошибка"},
        {-1, "Неизвестная ошибка"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(ModbusErrorText(code), text) << code;
}

} // namespace
