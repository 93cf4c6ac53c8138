/*
 * Checks how one channel exchange event becomes a log line with time, direction, hex frame,
 * meaning, outcome and round-trip columns. It also checks how such a line joins into text and how
 * the log keeps a bounded number of lines. The helpers build real Modbus frames with the protocol
 * encoders and a CRC, then wrap them in ExchangeEvent values stamped at one fixed local time. Each
 * event goes through FormatExchange, so each row checks what a frame or a request and reply pair
 * tells the user.
 */
#include "views/ExchangeLine.h"

#include "protocol/Crc16.h"
#include "protocol/Modbus.h"
#include "views/ExchangeLogLines.h"

#include <ctime>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using channels::ExchangeEvent;
using channels::ExchangeKind;
using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// 14:03:27.815 local time today.
std::chrono::system_clock::time_point At1403() {
    // Today's date comes from the clock, so the local-time column shows the expected wall-clock
    // time whatever day the test runs.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_hour = 14;
    local.tm_min = 3;
    local.tm_sec = 27;
    // A value of -1 lets mktime work out daylight saving for today itself, so the time stays at 14
    // hours local.
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local)) + 815ms;
}

Bytes WithCrc(Bytes frame) {
    // Two spare bytes at the end receive the CRC computed over everything before them.
    frame.resize(frame.size() + 2);
    Crc16Append(frame.data(), frame.size() - 2);
    return frame;
}

Bytes ReadRequest(std::uint16_t reg, std::uint16_t count) {
    Bytes frame(8);
    // The encoders take the buffer size in length and return the frame's real size in it, which
    // then trims the vector.
    int length = static_cast<int>(frame.size());
    ModbusReadRegisters(frame.data(), length, 1, reg, count);
    frame.resize(static_cast<std::size_t>(length));
    return frame;
}

Bytes PageRequest(std::uint8_t type, std::uint16_t first, std::uint32_t wanted) {
    std::uint8_t payload[ArchivePagePayloadLength];
    ArchivePagePayload(payload, type, first, wanted);
    Bytes frame(16);
    int length = static_cast<int>(frame.size());
    // The archive page request is a user-function frame carrying the encoded page payload.
    ModbusUserFunction(frame.data(), length, 1, mfReadArchivePage, payload,
                       ArchivePagePayloadLength);
    frame.resize(static_cast<std::size_t>(length));
    return frame;
}

ExchangeEvent Event(ExchangeKind kind, Bytes frame, Bytes request = {},
                    std::chrono::microseconds roundTrip = 0us, std::string text = {},
                    int retriesLeft = 0) {
    // Only the fields FormatExchange reads are set, and every event shares the At1403 time, so
    // every row expects "14:03:27.815".
    ExchangeEvent event;
    event.Kind = kind;
    event.Time = At1403();
    event.Frame = std::move(frame);
    event.Request = std::move(request);
    event.RoundTrip = roundTrip;
    event.Text = std::move(text);
    event.RetriesLeft = retriesLeft;
    return event;
}

struct Case {
    const char* Name;
    ExchangeEvent Event;
    const char* Direction;
    const char* Meaning;
    const char* Outcome;
    const char* RoundTrip;
};

TEST(ExchangeLine, EachEventTellsWhatItMeansAndHowItEnded) {
    Bytes pageReply{1, mfReadArchivePage, atHourly, 1, 12, 0, 2};
    // Sixteen filler bytes follow the header before the CRC is appended.
    pageReply.resize(pageReply.size() + 2 * 8, 0x5A);
    pageReply = WithCrc(pageReply);
    Bytes damaged = WithCrc({1, 3, 2, 0, 7});
    // Flipping the last CRC byte keeps the length at 5 + 2 = 7 bytes but fails the check, so the
    // line reports only the byte count.
    damaged.back() ^= 0xFF;
    Bytes write(32);
    int writeLength = static_cast<int>(write.size());
    const std::uint8_t one[2] = {0, 1};
    ModbusWriteRegisters(write.data(), writeLength, 1, one, 40007, 1);
    write.resize(static_cast<std::size_t>(writeLength));
    Bytes identify(8);
    int identifyLength = static_cast<int>(identify.size());
    ModbusReportSlaveId(identify.data(), identifyLength, 1);
    identify.resize(static_cast<std::size_t>(identifyLength));

    // Meanings show register ranges as first to first + count - 1, so 30063 and 118 give
    // 30063–30180, and the page request asking for 1000 records is reported as 255. Replies are
    // described from the request that preceded them. Round trips show whole milliseconds except
    // the 2.5 ms case, which uses a comma. A Retry with RetriesLeft of -1 reports the attempts as
    // exhausted.
    const Case cases[] = {
        {"holding read", Event(ExchangeKind::Request, ReadRequest(40001, 94)), "→",
         "Чтение регистров 40001–40094 (94)", "", ""},
        {"input read", Event(ExchangeKind::Request, ReadRequest(30063, 118)), "→",
         "Чтение входных регистров 30063–30180 (118)", "", ""},
        {"write of one register", Event(ExchangeKind::Request, write), "→",
         "Запись регистров 40007", "", ""},
        {"identification", Event(ExchangeKind::Request, identify), "→", "Идентификация прибора", "",
         ""},
        {"archive page", Event(ExchangeKind::Request, PageRequest(atDaily, 300, 1000)), "→",
         "Страница: суточный архив, с записи 300, запрошено записей: 255", "", ""},
        {"register reply",
         Event(ExchangeKind::Reply, WithCrc({1, 3, 4, 0, 1, 0, 2}), ReadRequest(40001, 2),
               47'300us),
         "←", "Регистры 40001–40002 (2): 4 байт", "ответ", "47 мс"},
        {"write reply", Event(ExchangeKind::Reply, WithCrc({1, 0x10, 0, 6, 0, 1}), write, 2'500us),
         "←", "Записаны регистры 40007", "ответ", "2,5 мс"},
        {"archive page reply",
         Event(ExchangeKind::Reply, pageReply, PageRequest(atHourly, 13, 5), 49ms), "←",
         "Страница: часовой архив, записей 2, следующая запись 12", "ответ", "49 мс"},
        {"exception reply",
         Event(ExchangeKind::Reply, WithCrc({1, 0x83, 0x02}), ReadRequest(40001, 2), 30ms), "←",
         "Исключение 02: Недопустимый(неверный) номер регистра", "исключение", "30 мс"},
        {"reply with a bad CRC", Event(ExchangeKind::Reply, damaged, ReadRequest(40001, 1), 40ms),
         "←", "Получено 7 байт", "ошибка CRC", "40 мс"},
        {"reply too short to check",
         Event(ExchangeKind::Reply, {1, 3}, ReadRequest(40001, 1), 40ms), "←", "Получено 2 байт",
         "ошибка CRC", "40 мс"},
        {"no answer",
         Event(ExchangeKind::Lost, {}, ReadRequest(40001, 1), 1'009'400us, "Прибор не отвечает"),
         "←", "Прибор не отвечает", "нет ответа", "1009 мс"},
        {"retry", Event(ExchangeKind::Retry, {}, {}, 0us, "Ошибка CRC в ответе от прибора", 2), "↻",
         "Ошибка CRC в ответе от прибора, осталось попыток: 2", "повтор", ""},
        {"no retry left", Event(ExchangeKind::Retry, {}, {}, 0us, "Нет ответа от прибора", -1), "↻",
         "Нет ответа от прибора, попытки исчерпаны", "отказ", ""},
        {"modem call state", Event(ExchangeKind::Line, {}, {}, 0us, "Набор номера"), "•",
         "Набор номера", "", ""},
    };
    for (const Case& c : cases) {
        const views::ExchangeLine line = views::FormatExchange(c.Event);
        EXPECT_EQ(line.Time, "14:03:27.815") << c.Name;
        EXPECT_EQ(line.Direction, c.Direction) << c.Name;
        EXPECT_EQ(line.Meaning, c.Meaning) << c.Name;
        EXPECT_EQ(line.Outcome, c.Outcome) << c.Name;
        EXPECT_EQ(line.RoundTrip, c.RoundTrip) << c.Name;
        // The frame column is whatever FrameHex gives for the event's bytes, so these rows do not
        // pin down its format.
        EXPECT_EQ(line.Frame, views::FrameHex(c.Event.Frame)) << c.Name;
    }
}

TEST(ExchangeLine, AsTextTheColumnsFollowEachOtherAndEmptyOnesAreLeftOut) {
    // The frame as it went on the wire: device 0, setup block.
    const Bytes request{0x00, 0x03, 0x00, 0x00, 0x00, 0x5E, 0xC5, 0xE3};
    // Columns are joined by two spaces. The Request row has no outcome or round trip and the Lost
    // row has no frame, so those columns are dropped rather than leaving extra gaps.
    EXPECT_EQ(views::ExchangeLineText(views::FormatExchange(Event(ExchangeKind::Request, request))),
              "14:03:27.815  →  00 03 00 00 00 5E C5 E3  Чтение регистров 40001–40094 (94)");
    EXPECT_EQ(views::ExchangeLineText(views::FormatExchange(
                  Event(ExchangeKind::Lost, {}, request, 1'008'000us, "Прибор не отвечает"))),
              "14:03:27.815  ←  Прибор не отвечает  нет ответа  1008 мс");
}

TEST(ExchangeLogLines, KeepsTheLastTenThousandLines) {
    views::ExchangeLogLines lines;
    EXPECT_EQ(lines.GetBound(), 10'000u);
    // Add returns false while the bound has not yet been reached.
    for (int i = 0; i < 10'000; ++i)
        EXPECT_FALSE(lines.Add({std::to_string(i), "•", "", "", "", ""}));
    EXPECT_TRUE(lines.Add({"10000", "•", "", "", "", ""})) << "the oldest makes room";
    ASSERT_EQ(lines.Size(), 10'000u);
    // After 10001 additions the first line, "0", has been dropped and "1" has moved to the front.
    EXPECT_EQ(lines[0].Time, "1");
    EXPECT_EQ(lines[9'999].Time, "10000");
    // Asking for five lines from index 9998 returns just the two that exist, each ending in a
    // newline.
    EXPECT_EQ(lines.Text(9'998, 5), "9999  •\n10000  •\n");
}

} // namespace
