#pragma once

#include "protocol/Crc16.h"
#include "tasks/RX58MonitoringTask.h"
#include "tasks/RX58ReadAllParamsTask.h"

#include <chrono>
#include <cstdint>
#include <vector>

// The real serial channel and the real tasks with a meter on them: when each
// request left, when its reply was handed to the task, and the bytes of
// both. Nothing of what they do is changed.

namespace bench {

using Clock = std::chrono::steady_clock;

struct Exchange {
    Clock::time_point Sent;
    Clock::time_point Replied; // Sent when no reply came
    int RequestBytes = 0;
    int ReplyBytes = 0;
    std::uint8_t Function = 0;
    std::uint8_t ArchiveType = 0; // page requests only
    bool Answered = false;
};

struct ExchangeLog {
    std::vector<Exchange> Exchanges;
    int Lost = 0;    // no reply at all
    int Damaged = 0; // a reply whose CRC did not match (cut short, say): the task asks again
};

// Notes a request as it leaves.
void NoteRequest(ExchangeLog& log, const std::uint8_t* data, int length);

// A serial channel (the port itself, or the adopted line of a modem call)
// that notes each request as it leaves.
template <class Chanel>
class MeteredChanel : public Chanel {
public:
    MeteredChanel(platform::UiQueue& ui, ExchangeLog& log) : Chanel(ui), Log(log) {}

    bool SendPacket(const std::uint8_t* data, int length, std::int32_t id, bool quiet,
                    std::uint16_t replyRecordSize = 0) override {
        NoteRequest(Log, data, length);
        return Chanel::SendPacket(data, length, id, quiet, replyRecordSize);
    }

private:
    ExchangeLog& Log;
};

// A task factory context: every serial or modem channel the task makes is
// metered.
void MeterChanels(tasks::TaskContext& context, ExchangeLog& log);

// Notes the arrival of each reply before the task handles it.
template <class Task>
class Metered : public Task {
public:
    Metered(const tasks::TaskContext& context, RX58Valve* data, ExchangeLog& log)
        : Task(context, data, true), Log(log) {}

protected:
    void OnRecvPacket(const std::uint8_t* data, std::uint16_t length, std::int32_t id) override {
        if (!Log.Exchanges.empty() && !Log.Exchanges.back().Answered) {
            Exchange& last = Log.Exchanges.back();
            last.Replied = Clock::now();
            last.ReplyBytes = length;
            last.Answered = true;
        }
        if (!Crc16Matches(data, length))
            ++Log.Damaged;
        Task::OnRecvPacket(data, length, id);
    }
    void OnLostPacket(std::int32_t id) override {
        ++Log.Lost;
        Task::OnLostPacket(id);
    }

private:
    ExchangeLog& Log;
};

} // namespace bench
