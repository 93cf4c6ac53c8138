/*
 * Sets up a simulated Hayes modem in front of a register-bank device on a pseudo-terminal link,
 * and gives tests the dialer line for it, a Modbus read request and the reply that request should
 * get. The server's log lines are collected under LogLock so Logged can search them from the test
 * thread.
 */
#include "support/SimulatedModem.h"

#include "protocol/Crc16.h"

#include <atomic>
#include <gtest/gtest.h>
#include <unistd.h>

namespace modemtest {

namespace {

std::vector<std::uint8_t> WithCrc(std::vector<std::uint8_t> frame) {
    const std::uint16_t crc = Crc16(frame.data(), frame.size());
    // The CRC is appended low byte first.
    frame.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(crc >> 8));
    return frame;
}

std::string UniqueLink() {
    static std::atomic<int> counter{0};
    // The process id and a per-process counter keep link paths apart between parallel test
    // binaries and between modems in one binary.
    return ::testing::TempDir() + "rx58-modem-" + std::to_string(::getpid()) + "-" +
           std::to_string(counter++);
}

} // namespace

SimulatedModem::SimulatedModem(int answerDelayMs) : LinkPath(UniqueLink()) {
    Device.Input = sim::RegisterBank(30001, 8);
    // The first 16 bytes of the input bank get 0x40 to 0x4F, so every byte of the first registers
    // is distinct.
    for (int i = 0; i < 16; ++i) {
        Device.Input.Bytes()[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(0x40 + i);
    }
    sim::LinkConfig config;
    config.Transport = sim::TransportKind::Pty;
    config.LinkPath = LinkPath;
    config.Address = DeviceAddress;
    config.Modem = true;
    config.ModemSettings.AnswerDelayMs = answerDelayMs;
    config.ModemSettings.GuardTimeMs = SimGuardTimeMs;
    config.Log = [this](const std::string& line) {
        std::lock_guard lock(LogLock);
        Log.push_back(line);
    };
    // Start comes only after the configuration, including the log callback, is complete.
    Server = std::make_unique<sim::LinkServer>(config, Device, DeviceLock, nullptr);
    Server->Start();
}

SimulatedModem::~SimulatedModem() {
    Server->Stop();
}

channels::ModemLineConfig SimulatedModem::Line(const std::string& name) const {
    channels::ModemLineConfig line;
    line.Name = name;
    line.Device = LinkPath;
    line.GuardTime = std::chrono::milliseconds(SimGuardTimeMs);
    return line;
}

void SimulatedModem::SetSilent(bool silent) {
    sim::FaultConfig faults;
    // A fresh FaultConfig is sent with only Silent set, so any other faults set earlier revert to
    // their defaults.
    faults.Silent = silent;
    Server->SetFaults(faults);
}

bool SimulatedModem::Logged(const std::string& text) const {
    std::lock_guard lock(LogLock);
    for (const std::string& line : Log) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::vector<std::uint8_t> SimulatedModem::ReadRequest() {
    // Function 0x04 from register 0 with a count of 4: the four registers hold eight bytes.
    return WithCrc({DeviceAddress, 0x04, 0x00, 0x00, 0x00, 0x04});
}

std::vector<std::uint8_t> SimulatedModem::ExpectedReply() const {
    // The byte count 8 and the bytes 0x40 to 0x47 match the first eight bytes the constructor put
    // in the bank.
    std::vector<std::uint8_t> reply{DeviceAddress, 0x04, 8};
    for (int i = 0; i < 8; ++i) {
        reply.push_back(static_cast<std::uint8_t>(0x40 + i));
    }
    return WithCrc(reply);
}

} // namespace modemtest
