/*
 * Runs one simulated device on one line from a worker thread. Start opens the chosen transport and
 * creates an eventfd for stopping, then hands the line to a Loop, which the thread keeps alive.
 * Each turn of the loop waits for data or for the earliest timer, then picks up faults set by
 * other threads. It then feeds bytes to the RTU framer directly or through the modem front,
 * handles carrier loss, answers completed frames and runs the service hook. Faults, the endpoint
 * name and the counters are shared under Lock, and the device is touched only under the caller's
 * device lock.
 */
#include "rx58sim/LinkServer.h"

#include "protocol/Crc16.h"
#include "rx58sim/PacedWriter.h"
#include "rx58sim/RtuFramer.h"
#include "rx58sim/SlaveDispatcher.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace sim {

namespace {

// The loop never sleeps longer than this, so run-time requests (carrier
// loss, new faults) and the device's timers are served promptly.
constexpr auto MaxWait = std::chrono::milliseconds(20);
// An incomplete request of a known function waits this long for the rest.
constexpr auto IncompleteTimeout = std::chrono::milliseconds(50);

// Rounding up keeps the loop from waking before the deadline: 3.2 ms left waits 4 ms, and a
// deadline already passed polls with 0.
std::chrono::milliseconds WaitUntil(SteadyClock::time_point deadline, SteadyClock::time_point now) {
    if (deadline <= now)
        return std::chrono::milliseconds(0);
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    return std::min<std::chrono::milliseconds>(left, MaxWait);
}

} // namespace

class LinkServer::Loop {
public:
    // Config refers to the owner's configuration; the owner's destructor calls Stop, which joins
    // this thread before the owner goes.
    Loop(LinkServer& owner, std::unique_ptr<Line> line)
        : Owner(owner), Config(owner.Config), Connection(std::move(line)),
          Framer(RtuSilence(Config.Baud), IncompleteTimeout), Modem(Config.ModemSettings),
          Dispatcher(owner.Device, Config.Address) {}

    void Run() {
        for (;;) {
            auto now = SteadyClock::now();
            // The nearest of the framer, modem and carrier-loss deadlines sets how long to wait.
            auto deadline = std::min(Framer.Deadline(), Modem.Deadline());
            if (LossAt)
                deadline = std::min(deadline, *LossAt);
            const LineEvent event = Connection->Wait(WaitUntil(deadline, now), Owner.StopFd);
            if (event == LineEvent::Stopped)
                return;
            // Faults are refreshed before any frame of this turn is served, so a change made
            // elsewhere applies from the next reply.
            RefreshFaults();
            now = SteadyClock::now();
            if (event == LineEvent::Data)
                ReadLine(now);
            else if (event == LineEvent::PeerGone)
                PeerGone("peer closed the line");
            // A loss asked for from another thread is taken exactly once by the exchange; a
            // scheduled loss fires here once its time has come.
            if (Owner.CarrierLossAsked.exchange(false) || (LossAt && now >= *LossAt))
                LoseCarrier();
            if (Config.Modem) {
                ModemOutput out;
                Modem.Tick(now, out);
                Carry(out, now);
            }
            // Completed frames are answered in order, and a stop that arrives during a write ends
            // the thread.
            for (auto& frame : Framer.Take(now))
                if (!Serve(frame))
                    return;
            {
                // The service hook runs on every turn, even when nothing arrived, because the wait
                // is capped at MaxWait.
                std::lock_guard lock(Owner.DeviceLock);
                if (Owner.Service)
                    Owner.Service();
            }
        }
    }

private:
    void Log(const std::string& text) {
        if (Config.Log)
            Config.Log(text);
    }

    void RefreshFaults() {
        std::lock_guard lock(Owner.Lock);
        // Generation starts at -1, so the first turn always loads the faults; after that, each
        // SetFaults bumps the owner's count, and the new config is applied and reseeded here.
        if (Generation != Owner.FaultsGeneration) {
            Generation = Owner.FaultsGeneration;
            CurrentFaults.Configure(Owner.CurrentFaults);
        }
    }

    // Takes a pointer to a LinkStats member, such as &LinkStats::Frames, and increments it under
    // the owner's lock.
    void Count(long LinkStats::*field) {
        std::lock_guard lock(Owner.Lock);
        ++(Owner.Counts.*field);
    }

    void ReadLine(SteadyClock::time_point now) {
        std::uint8_t buffer[512];
        const long n = Connection->Read(buffer, sizeof buffer);
        if (n < 0) {
            PeerGone("peer closed the line");
            return;
        }
        if (n == 0)
            return;
        if (!Config.Modem) {
            // Without the modem, a peer's first bytes arm the loss timer; CarrierLost stops it
            // arming again until PeerGone clears the flag.
            if (!LossAt && Config.CarrierLossAfterMs > 0 && !CarrierLost)
                LossAt = now + std::chrono::milliseconds(Config.CarrierLossAfterMs);
            Framer.Feed(buffer, static_cast<std::size_t>(n), now);
            return;
        }
        ModemOutput out;
        const bool wasOnline = Modem.Online();
        Modem.Feed(buffer, static_cast<std::size_t>(n), now, out);
        // If the fed bytes take the modem off line, any half-built frame is discarded.
        if (wasOnline && !Modem.Online())
            Framer.Reset();
        Carry(out, now);
    }

    // Carries out what the modem front asked for.
    void Carry(ModemOutput& out, SteadyClock::time_point now) {
        const bool online = Modem.Online();
        if (!out.ToLine.empty())
            WritePaced(*Connection, out.ToLine.data(), out.ToLine.size(), Config.Baud,
                       Owner.StopFd);
        if (!out.ToDevice.empty())
            Framer.Feed(out.ToDevice.data(), out.ToDevice.size(), now);
        if (!out.Event.empty())
            Log("modem: " + out.Event);
        // The loss timer is armed when a call has just come up; CallUp remembers the previous
        // state, so this happens once per call, and going off line disarms it.
        if (online && !CallUp && Config.CarrierLossAfterMs > 0)
            LossAt = now + std::chrono::milliseconds(Config.CarrierLossAfterMs);
        if (!online)
            LossAt.reset();
        CallUp = online;
        // The line lingers before hanging up only when text, such as NO CARRIER, was just written
        // to it.
        if (out.HangUpLine)
            HangUp(!out.ToLine.empty());
    }

    void LoseCarrier() {
        LossAt.reset();
        CarrierLost = true;
        if (Config.Modem) {
            ModemOutput out;
            Modem.LoseCarrier(out);
            Carry(out, SteadyClock::now());
        } else {
            Log("carrier lost");
            HangUp(false);
        }
    }

    void HangUp(bool linger) {
        // A pseudo-terminal discards what its slave has not read yet when
        // the master closes: give the last words (NO CARRIER) time to go.
        if (linger && !SleepUnlessStopped(Owner.StopFd, std::chrono::milliseconds(100)))
            return;
        // A stop during the linger returns before this point, so no hang-up happens; otherwise
        // partial frames and modem state are cleared before the line is dropped.
        Framer.Reset();
        Modem.TerminalGone();
        // A failure is only logged; the endpoint is read again afterwards, since hanging up may
        // reopen the line.
        try {
            Connection->HangUp();
        } catch (const std::exception& e) {
            Log(std::string("cannot reopen the line: ") + e.what());
        }
        std::lock_guard lock(Owner.Lock);
        Owner.EndpointName = Connection->Endpoint();
        ++Owner.Counts.HangUps;
    }

    // Unlike a hang-up, this leaves the line alone; it clears the per-peer carrier flag so that
    // the next peer gets its own loss timer.
    void PeerGone(const char* why) {
        Framer.Reset();
        Modem.TerminalGone();
        CallUp = false;
        LossAt.reset();
        CarrierLost = false;
        Log(why);
    }

    // Answers one frame; false when a stop came while writing.
    bool Serve(const std::vector<std::uint8_t>& frame) {
        // Every frame is counted here, including one dropped just below because the modem is not
        // on line; such a frame counts as neither Answered nor Ignored.
        Count(&LinkStats::Frames);
        if (Config.Modem && !Modem.Online())
            return true;
        // Faults preempt only intact frames addressed to this device; any other frame goes to the
        // dispatcher to decide.
        const bool forUs = frame.size() >= 4 && frame[0] == Config.Address &&
                           Crc16Matches(frame.data(), frame.size());
        SlaveOutcome outcome;
        std::vector<std::uint8_t> preempted;
        if (forUs && CurrentFaults.Preempt(frame, preempted)) {
            outcome.Answered = !preempted.empty();
            outcome.Reply = std::move(preempted);
            outcome.Summary = outcome.Answered ? "request answered by the exception fault"
                                               : "request left unanswered (silent)";
        } else {
            std::lock_guard lock(Owner.DeviceLock);
            // The dispatcher runs under the same device lock as the service hook.
            outcome = Dispatcher.Handle(frame.data(), frame.size());
        }
        if (!outcome.Answered) {
            Count(&LinkStats::Ignored);
            Log(outcome.Summary);
            return true;
        }
        // Exception replies from the fault also pass through Apply, so they too can be dropped,
        // corrupted or split.
        Transmission tx = CurrentFaults.Apply(frame, std::move(outcome.Reply));
        Log(outcome.Summary + tx.Notes);
        if (tx.Pieces.empty()) {
            Count(&LinkStats::Ignored);
            return true;
        }
        for (std::size_t i = 0; i < tx.Pieces.size(); ++i) {
            // The gap is slept only between pieces; a stop during the gap ends the thread, while a
            // failed write only abandons the remaining pieces.
            if (i > 0 && !SleepUnlessStopped(Owner.StopFd, std::chrono::milliseconds(tx.GapMs)))
                return false;
            if (!WritePaced(*Connection, tx.Pieces[i].data(), tx.Pieces[i].size(), Config.Baud,
                            Owner.StopFd))
                break;
        }
        Count(&LinkStats::Answered);
        return true;
    }

    LinkServer& Owner;
    const LinkConfig& Config;
    std::unique_ptr<Line> Connection;
    RtuFramer Framer;
    ModemFront Modem;
    SlaveDispatcher Dispatcher;
    FaultInjector CurrentFaults;
    long Generation = -1;
    // The time when the scheduled carrier loss is due; it is empty when no loss is armed.
    std::optional<SteadyClock::time_point> LossAt;
    bool CarrierLost = false; // without the modem: once per peer
    bool CallUp = false;      // with the modem: on line at the last look
};

LinkServer::LinkServer(LinkConfig config, DeviceModel& device, std::mutex& deviceLock,
                       std::function<void()> service)
    : Config(std::move(config)), Device(device), DeviceLock(deviceLock),
      Service(std::move(service)), CurrentFaults(Config.Faults) {}

LinkServer::~LinkServer() {
    Stop();
}

// A second Start while the thread is running does nothing; opening the line can throw, and the
// eventfd exists before the thread so that Stop can always wake it.
void LinkServer::Start() {
    if (Thread.joinable())
        return;
    std::unique_ptr<Line> line;
    switch (Config.Transport) {
    case TransportKind::Pty:
        line = OpenPtyLine(Config.LinkPath);
        break;
    case TransportKind::Serial:
        line = OpenSerialLine(Config.SerialPath, Config.Baud);
        break;
    case TransportKind::Tcp:
        line = OpenTcpLine(Config.TcpPort);
        break;
    }
    StopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (StopFd < 0)
        throw std::runtime_error("eventfd failed");
    EndpointName = line->Endpoint();
    auto loop = std::make_shared<Loop>(*this, std::move(line));
    // The lambda holds a shared pointer, which keeps the Loop alive for as long as Run executes.
    Thread = std::thread([loop] { loop->Run(); });
}

void LinkServer::Stop() {
    if (!Thread.joinable())
        return;
    const std::uint64_t one = 1;
    // Writing 1 to the eventfd wakes the loop's wait and any pacing or sleep that watches StopFd;
    // the descriptor is closed only after the join.
    [[maybe_unused]] const ssize_t n = ::write(StopFd, &one, sizeof one);
    Thread.join();
    ::close(StopFd);
    StopFd = -1;
}

std::string LinkServer::Endpoint() const {
    std::lock_guard lock(Lock);
    return EndpointName;
}

void LinkServer::SetFaults(const FaultConfig& faults) {
    std::lock_guard lock(Lock);
    // Bumping the generation makes the loop reconfigure and reseed on its next turn, even when the
    // faults are unchanged.
    CurrentFaults = faults;
    ++FaultsGeneration;
}

FaultConfig LinkServer::Faults() const {
    std::lock_guard lock(Lock);
    return CurrentFaults;
}

LinkStats LinkServer::Stats() const {
    std::lock_guard lock(Lock);
    return Counts;
}

} // namespace sim
