#pragma once

#include "channels/core/ChanelTypes.h"
#include "channels/core/ExchangeSink.h"
#include "channels/core/QueueThread.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class TChanelThread;

namespace channels {

// wParam of a WmUser + 1 message: which activity lamp to light.
inline constexpr std::uintptr_t LampReceive = 0;
inline constexpr std::uintptr_t LampTransmit = 1;

// What the completion of a request means to the channel's owner: an open
// brings csConnected (or, failed, csDisconnected), a close csDisconnected,
// a transfer its reply (or a lost packet, told on the console unless
// quiet); some requests complete with nothing to tell.
enum class Completion { Open, Close, Transfer, QuietTransfer, Nothing };

// The actions of one port object: the worker hands every request of a kind
// the set performs to it. The serial port's set performs the serial kinds;
// another port object (a network adapter, say) joins the worker with a set
// of its own and says what its kinds' completions mean, so neither the
// worker's dispatch nor the channel's completion needs a change for it.
class RequestActions {
public:
    virtual ~RequestActions() = default;
    virtual bool Performs(std::int32_t kind) const = 0;
    // For a kind the set performs; any thread.
    virtual Completion CompletionOf(std::int32_t kind) const = 0;
    // On the worker thread. A failure is an exception carrying its text.
    virtual void Perform(std::int32_t kind, ChanelCommonStruct& request, TChanelThread& worker) = 0;
};

} // namespace channels

// The worker of a threaded channel: performs the queued requests through the
// port objects (action sets) it owns, which it destroys after the thread
// has ended.
class TChanelThread final : public QueueThread<ChanelCommonStruct> {
public:
    TChanelThread() = default;
    ~TChanelThread() override;

    // Adds a port object's actions; the worker owns them from now on. Safe at
    // any time on the user-interface thread; later sets do not take over the
    // kinds of earlier ones.
    void Join(std::unique_ptr<channels::RequestActions> actions);
    // What the completion of a request of `kind` means, as the set that
    // performs it says; none when no joined set performs it.
    std::optional<channels::Completion> CompletionOf(std::int32_t kind) const;

    // Worker thread: a pause that ends early when the worker is stopped;
    // returns false then.
    bool Pause(std::chrono::milliseconds duration) const;
    // Worker thread: lights an activity lamp (LampReceive, LampTransmit).
    void PostLamp(std::uintptr_t lamp) const;

    // Where the frames of the transfers go, with their round-trip times and
    // failures; none by default. Safe at any time on any thread.
    void SetExchangeSink(std::shared_ptr<channels::ExchangeSink> sink);

protected:
    // Hands the request to the first action set that performs its kind; a
    // kind that none performs fails with a text that names it.
    void ExecuteRequest(std::int32_t kind, ChanelCommonStruct& request) override;

private:
    channels::RequestActions* Find(std::int32_t kind) const;
    // The sink when someone listens to it now; null otherwise.
    std::shared_ptr<channels::ExchangeSink> ListeningSink() const;
    // Performs a transfer and reports its request, its reply or its failure.
    void TraceTransfer(channels::ExchangeSink& sink, channels::RequestActions& actions,
                       std::int32_t kind, ChanelCommonStruct& request);

    mutable std::mutex ActionsLock;
    std::vector<std::unique_ptr<channels::RequestActions>> Actions;
    std::shared_ptr<channels::ExchangeSink> Sink; // under ActionsLock
};
