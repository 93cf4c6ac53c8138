#pragma once

#include "channels/network/MoxaRequest.h"
#include "network/LoopbackServer.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// A network serial adapter on loopback: a command listener that answers
// the speed and line commands, and a data listener that stands for the
// device on the serial line. Both listen where adapter port `portNumber`
// would, given DataBase() and CommandBase().

namespace nettest {

class FakeAdapter {
public:
    // Both take what arrived and give the reply; an empty reply is silence.
    using Responder = std::function<Bytes(const Bytes&)>;
    // The device may also hang up: no reply at all closes the connection.
    using DataResponder = std::function<std::optional<Bytes>(const Bytes&)>;

    static Bytes Agree(const Bytes& command) { return MakeBytes({command[0], 'O', 'K'}); }
    static Bytes Echo(const Bytes& request) { return request; }

    explicit FakeAdapter(int portNumber, Responder commandReply = Agree,
                         DataResponder dataReply = Echo)
        : PortNumber(portNumber), CommandReply(std::move(commandReply)),
          DataReply(std::move(dataReply)), Command([this](Peer& p) { CommandSession(p); }),
          Data([this](Peer& p) { DataSession(p); }) {}

    std::uint16_t DataBase() const { return Base(Data); }
    std::uint16_t CommandBase() const { return Base(Command); }

    // Commands received so far, each whole (code, length, arguments).
    std::vector<Bytes> Commands() {
        std::lock_guard lock(Mutex);
        return Received;
    }
    int DataConnections() const { return Data.Accepted(); }
    // After each reply, `bytes` follow once `delayMs` has passed: a run-on
    // piece, or noise on the line.
    void SendAfterEachReply(Bytes bytes, int delayMs) {
        std::lock_guard lock(Mutex);
        RunOn = std::move(bytes);
        RunOnDelayMs = delayMs;
    }
    void Stop() {
        Command.Stop();
        Data.Stop();
    }

private:
    std::uint16_t Base(const LoopbackServer& server) const {
        return static_cast<std::uint16_t>(server.Port() - (PortNumber - 1));
    }

    void CommandSession(Peer& peer) {
        for (int round = 0; round < 1000; ++round) {
            Bytes head, arguments;
            if (!peer.Read(2, head) || !peer.Read(head[1], arguments))
                return;
            const Bytes command = Concat(head, arguments);
            {
                std::lock_guard lock(Mutex);
                Received.push_back(command);
            }
            const Bytes reply = CommandReply(command);
            if (reply.empty()) {
                peer.WaitForStop();
                return;
            }
            if (!peer.Send(reply))
                return;
        }
    }

    void DataSession(Peer& peer) {
        for (int round = 0; round < 1000; ++round) {
            const Bytes request = peer.ReadSome(LongWaitMs);
            if (request.empty())
                return;
            const std::optional<Bytes> reply = DataReply(request);
            if (!reply || (!reply->empty() && !peer.Send(*reply)))
                return;
            Bytes runOn;
            int delayMs = 0;
            {
                std::lock_guard lock(Mutex);
                runOn = RunOn;
                delayMs = RunOnDelayMs;
            }
            if (!runOn.empty()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
                if (!peer.Send(runOn))
                    return;
            }
        }
    }

    int PortNumber;
    Responder CommandReply;
    DataResponder DataReply;
    std::mutex Mutex;
    std::vector<Bytes> Received;
    Bytes RunOn;
    int RunOnDelayMs = 0;
    LoopbackServer Command;
    LoopbackServer Data;
};

// An open request for port `portNumber` of the adapter: 19200 bit/s, DTR
// low, RTS high, `timeout` for every wait and 30 ms gaps within a reply.
inline channels::MoxaRequest OpenRequest(const FakeAdapter& adapter, int portNumber,
                                         int timeout = LongWaitMs) {
    channels::MoxaRequest fields;
    fields.PortNumber = static_cast<std::uint8_t>(portNumber);
    fields.SetAdapterHost("127.0.0.1");
    fields.ReadTotalTimeout = static_cast<std::uint32_t>(timeout);
    fields.ReadIntervalTimeout = 30;
    fields.DataPortBase = adapter.DataBase();
    fields.CommandPortBase = adapter.CommandBase();
    fields.BaudRate = 19200;
    fields.Dtr = 0;
    fields.Rts = 1;
    return fields;
}

} // namespace nettest
