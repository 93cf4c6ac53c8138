#pragma once

#include "channels/core/ExchangeSink.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// The exchange log's lines: what the window's panel, its saved text and the
// command line's log file show of each exchange event.

namespace views {

// One line of the exchange log, column by column.
struct ExchangeLine {
    std::string Time;      // local time with milliseconds, "14:03:27.815"
    std::string Direction; // "→" request, "←" reply or none, "↻" retry, "•" connection
    std::string Frame;     // the frame in hex, "01 03 00 00 00 5E C5 E2"
    std::string Meaning;   // what the frame asks or tells, or what happened
    std::string Outcome; // "ответ", "ошибка CRC", "исключение", "нет ответа",
                         // "повтор", "отказ"
    std::string RoundTrip; // "47 мс", for replies and lost requests
};

ExchangeLine FormatExchange(const channels::ExchangeEvent& event);

// The line as text: the columns that are not empty, separated by two
// spaces, without a line end.
std::string ExchangeLineText(const ExchangeLine& line);

// The parts, for the tests and for whoever shows a frame alone.
std::string FrameHex(const std::vector<std::uint8_t>& frame);
std::string RequestMeaning(const std::vector<std::uint8_t>& request);
std::string RoundTripText(std::chrono::microseconds roundTrip);

} // namespace views
