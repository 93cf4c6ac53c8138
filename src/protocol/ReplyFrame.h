#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

// Where a Modbus RTU reply ends, told from its own first bytes: a reader that
// knows the whole length need not wait for the line to fall silent. Stateless.

// Exception replies: address, function | 0x80, code, CRC.
inline constexpr std::size_t ModbusExceptionReplyLength = 5;

// The whole length of the reply to `request` whose first `got` bytes are in
// `reply`, or 0 while it cannot be told yet or at all: too few bytes so far,
// another address or function than asked, a function without a rule.
// `recordSize` is the bytes per record of an archive-page reply (0x41);
// 0 there means unknown.
std::size_t ModbusReplyLength(const std::uint8_t* request, std::size_t requestLength,
                              const std::uint8_t* reply, std::size_t got, std::size_t recordSize);

// True when the bytes so far are exactly a whole reply with a good CRC.
bool ModbusReplyComplete(const std::uint8_t* request, std::size_t requestLength,
                         const std::uint8_t* reply, std::size_t got, std::size_t recordSize);

// The silence that separates two Modbus RTU frames: 3.5 characters of 11
// bits, and 1.75 ms above 19200 bit/s (whole milliseconds, rounded up).
std::chrono::milliseconds ModbusFrameGap(std::uint32_t baudRate);
