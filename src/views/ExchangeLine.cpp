/*
 * Turns exchange events from the channel into log columns and joins those columns into one text
 * line. FormatExchange picks the columns by event kind. A request is named from its own header. A
 * reply is first checked for length and CRC, and only then decoded by ReplyMeaning. ReplyMeaning
 * takes register numbers from the paired request, because a read reply carries only a byte count.
 * Every field is read at a fixed offset, so each decoder checks the frame length against the head
 * sizes below before indexing.
 */
#include "views/ExchangeLine.h"

#include "protocol/Crc16.h"
#include "protocol/Modbus.h"

#include <ctime>
#include <fmt/format.h>

namespace views {

namespace {

using Bytes = std::vector<std::uint8_t>;

// The two CRC bytes end every frame. ReplyMeaning subtracts them to get the body size before it
// checks that a head fits.
constexpr std::size_t CrcBytes = 2;
// Address, function, register (2), count (2): the head of 0x03, 0x04, 0x10.
constexpr std::size_t RegisterHead = 6;
// Address, function, type, marker, first index (2), records wanted.
constexpr std::size_t PageRequestHead = 7;
// Address, function, type, marker, next index (2), record count.
constexpr std::size_t PageReplyHead = 7;
// Address, function, byte count.
constexpr std::size_t CountedHead = 3;

// Register addresses and counts travel high byte first, so bytes 00 5E read as 94. The caller must
// already have checked that at + 1 lies inside the frame.
std::uint16_t BigEndian(const Bytes& frame, std::size_t at) {
    return static_cast<std::uint16_t>(frame[at] << 8 | frame[at + 1]);
}

// Archive-page record indices travel low byte first, so bytes 2C 01 read as 300.
std::uint16_t LittleEndian(const Bytes& frame, std::size_t at) {
    return static_cast<std::uint16_t>(frame[at] | frame[at + 1] << 8);
}

// Registers as the device's documents number them: 3xxxx input, 4xxxx
// holding; "40001–40094 (94)", a single one without its count.
std::string RegisterRange(std::uint8_t function, std::uint16_t wireAddress, std::uint16_t count) {
    // Wire addresses count from zero, so address 0 is 40001 for a holding read and 30001 for an
    // input read. Every other function, writes included, gets the 4xxxx base. Address 0 with count
    // 94 gives "40001–40094 (94)"; address 5 with count 1 gives "30006".
    const unsigned first = (function == mfReadInput ? 30001u : 40001u) + wireAddress;
    if (count == 1)
        return fmt::format("{}", first);
    return fmt::format("{}–{} ({})", first, first + count - 1u, count);
}

const char* ArchiveName(std::uint8_t type) {
    switch (type) {
    case atHourly:
        return "часовой архив";
    case atDaily:
        return "суточный архив";
    case atMonthly:
        return "месячный архив";
    case atJournal:
        return "журнал";
    default:
        return "архив неизвестного типа";
    }
}

// Needs at least four bytes, which FormatExchange ensures before calling, so reply[2] always
// exists. A function byte with its top bit set marks an exception reply, whose third byte is the
// exception code.
std::string ReplyMeaning(const Bytes& reply, const Bytes& request) {
    const std::uint8_t function = reply[1];
    if (function & 0x80)
        return fmt::format("Исключение {:02X}: {}", reply[2], ModbusErrorText(reply[2]));
    const std::size_t body = reply.size() - CrcBytes;
    switch (function) {
    case mfReadHolding:
    case mfReadInput:
        // A read reply holds only a byte count, so the register range comes from the request. That
        // happens only when the request has the same function and is long enough to hold an
        // address and a count; otherwise only the count is shown.
        if (request.size() >= RegisterHead && request[1] == function)
            return fmt::format(
                "Регистры {}: {} байт",
                RegisterRange(function, BigEndian(request, 2), BigEndian(request, 4)), reply[2]);
        return fmt::format("Данные: {} байт", reply[2]);
    case mfWriteMultiple:
        // A write-multiple reply echoes the start register and count at the request's offsets, so
        // the range is read from the reply itself.
        if (body >= RegisterHead)
            return "Записаны регистры " +
                   RegisterRange(function, BigEndian(reply, 2), BigEndian(reply, 4));
        break;
    case mfReportSlaveId:
        if (body >= CountedHead)
            return fmt::format("Идентификация: {} байт", reply[2]);
        break;
    case mfReadArchivePage:
        // In a page reply, byte 2 is the type, bytes 4–5 are the next record index (low byte
        // first) and byte 6 is the record count.
        if (body >= PageReplyHead)
            return fmt::format("Страница: {}, записей {}, следующая запись {}",
                               ArchiveName(reply[2]), reply[6], LittleEndian(reply, 4));
        break;
    default:
        break;
    }
    // The fallback for unknown functions and for heads too short to decode. The byte count here is
    // the whole frame, CRC included.
    return fmt::format("Функция {:02X}: {} байт", function, reply.size());
}

std::string LocalTimeText(std::chrono::system_clock::time_point time) {
    const auto since = time.time_since_epoch();
    // Only whole seconds go through to_time_t and localtime_r for the clock fields; the
    // milliseconds are taken separately from the same duration.
    const std::time_t seconds =
        std::chrono::system_clock::to_time_t(std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::seconds>(since)));
    // For a time before the epoch this remainder is negative, which is why 1000 is added below.
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    return fmt::format("{:02}:{:02}:{:02}.{:03}", local.tm_hour, local.tm_min, local.tm_sec,
                       millis < 0 ? millis + 1000 : millis);
}

} // namespace

// Writes uppercase two-digit hex with one space between bytes and none at either end, so {0x01,
// 0x03} gives "01 03" and an empty frame gives empty text.
std::string FrameHex(const Bytes& frame) {
    std::string text;
    text.reserve(frame.size() * 3);
    for (std::uint8_t byte : frame) {
        if (!text.empty())
            text += ' ';
        text += fmt::format("{:02X}", byte);
    }
    return text;
}

std::string RequestMeaning(const Bytes& request) {
    // A request shorter than two bytes has no function byte to decode.
    if (request.size() < 2)
        return "Неполный запрос";
    const std::uint8_t function = request[1];
    switch (function) {
    case mfReadHolding:
    case mfReadInput:
    case mfWriteMultiple:
        // A register request must hold address, function, start and count. A shorter one falls
        // through to the plain function text.
        if (request.size() < RegisterHead)
            break;
        return std::string(function == mfWriteMultiple ? "Запись регистров "
                           : function == mfReadInput ? "Чтение входных регистров "
                                                     : "Чтение регистров ") +
               RegisterRange(function, BigEndian(request, 2), BigEndian(request, 4));
    // The identification request has no fields after the function byte, so it needs no length
    // check.
    case mfReportSlaveId:
        return "Идентификация прибора";
    case mfReadArchivePage:
        if (request.size() < PageRequestHead)
            break;
        // In a page request, byte 2 is the type, bytes 4–5 are the first record index (low byte
        // first) and byte 6 is the number of records wanted.
        return fmt::format("Страница: {}, с записи {}, запрошено записей: {}",
                           ArchiveName(request[2]), LittleEndian(request, 4), request[6]);
    default:
        break;
    }
    return fmt::format("Функция {:02X}", function);
}

std::string RoundTripText(std::chrono::microseconds roundTrip) {
    // Converts microseconds to milliseconds: 3400 gives "3,4 мс" and 47200 gives "47 мс". The full
    // stop that fmt writes is swapped for a comma in the loop below.
    const double ms = static_cast<double>(roundTrip.count()) / 1000.0;
    // Tenths where they tell something: a short line answers in a few ms.
    std::string text = ms < 10 ? fmt::format("{:.1f} мс", ms) : fmt::format("{:.0f} мс", ms);
    for (char& c : text)
        if (c == '.')
            c = ',';
    return text;
}

ExchangeLine FormatExchange(const channels::ExchangeEvent& event) {
    using channels::ExchangeKind;
    ExchangeLine line;
    // Every kind gets a time. Columns a kind does not fill stay empty, and ExchangeLineText skips
    // them.
    line.Time = LocalTimeText(event.Time);
    switch (event.Kind) {
    case ExchangeKind::Request:
        line.Direction = "→";
        line.Frame = FrameHex(event.Frame);
        line.Meaning = RequestMeaning(event.Frame);
        break;
    case ExchangeKind::Reply: {
        line.Direction = "←";
        line.Frame = FrameHex(event.Frame);
        line.RoundTrip = RoundTripText(event.RoundTrip);
        const Bytes& reply = event.Frame;
        // A reply shorter than four bytes cannot hold address, function and CRC, so it is reported
        // as a CRC error with its length and never reaches ReplyMeaning.
        if (reply.size() < 4 || !Crc16Matches(reply.data(), reply.size())) {
            line.Outcome = "ошибка CRC";
            line.Meaning = fmt::format("Получено {} байт", reply.size());
        } else {
            // An exception reply has passed the CRC check, so its outcome is kept apart from a CRC
            // error.
            line.Outcome = reply[1] & 0x80 ? "исключение" : "ответ";
            line.Meaning = ReplyMeaning(reply, event.Request);
        }
        break;
    }
    // A lost request has no frame. The channel's text gives the reason, and the elapsed time is
    // still shown.
    case ExchangeKind::Lost:
        line.Direction = "←";
        line.Outcome = "нет ответа";
        line.Meaning = event.Text;
        line.RoundTrip = RoundTripText(event.RoundTrip);
        break;
    case ExchangeKind::Retry:
        line.Direction = "↻";
        // Without a repeat left the task gives up: the outcome says so.
        line.Outcome = event.RetriesLeft < 0 ? "отказ" : "повтор";
        // With RetriesLeft 2 the text ends in "осталось попыток: 2". With -1 it ends in "попытки
        // исчерпаны" and the outcome is "отказ".
        line.Meaning = event.RetriesLeft < 0
                           ? event.Text + ", попытки исчерпаны"
                           : fmt::format("{}, осталось попыток: {}", event.Text, event.RetriesLeft);
        break;
    case ExchangeKind::Line:
        line.Direction = "•";
        line.Meaning = event.Text;
        break;
    }
    return line;
}

std::string ExchangeLineText(const ExchangeLine& line) {
    // The time always leads, even when it is empty. The other columns follow in a fixed order,
    // each after two spaces, and an empty column leaves no gap.
    std::string text = line.Time;
    for (const std::string* column :
         {&line.Direction, &line.Frame, &line.Meaning, &line.Outcome, &line.RoundTrip})
        if (!column->empty())
            text += "  " + *column;
    return text;
}

} // namespace views
