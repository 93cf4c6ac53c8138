/*
 * Runs each queued request on the worker by the first joined action set that performs its kind,
 * and traces transfers to the exchange sink while it listens. The action list and the sink share
 * one lock. A traced transfer records a Request event, performs the request, records a Reply or
 * Lost event and rethrows any failure for the queue to store.
 */
#include "channels/core/TChanelThread.h"

#include <algorithm>
#include <exception>
#include <fmt/format.h>
#include <stdexcept>

TChanelThread::~TChanelThread() {
    // The thread must end before the actions it may be running go away.
    Stop();
}

// A null set is ignored; sets keep their joining order, which decides the winner when two perform
// the same kind.
void TChanelThread::Join(std::unique_ptr<channels::RequestActions> actions) {
    if (actions) {
        std::lock_guard lock(ActionsLock);
        Actions.push_back(std::move(actions));
    }
}

std::optional<channels::Completion> TChanelThread::CompletionOf(std::int32_t kind) const {
    if (const channels::RequestActions* actions = Find(kind))
        return actions->CompletionOf(kind);
    return std::nullopt;
}

bool TChanelThread::Pause(std::chrono::milliseconds duration) const {
    return Cancellation().SleepFor(duration);
}

// WmUser + 1 keeps lamp messages apart from the WmUser completion the queue posts for each
// request; the lamp travels as the wParam.
void TChanelThread::PostLamp(std::uintptr_t lamp) const {
    Notify().Post(platform::WmUser + 1, lamp);
}

void TChanelThread::ExecuteRequest(std::int32_t kind, ChanelCommonStruct& request) {
    channels::RequestActions* actions = Find(kind);
    // An unknown kind fails like any request: the worker stores this text as the slot's error and
    // posts a failure.
    if (!actions) {
        throw std::runtime_error(
            fmt::format("Запрос {} не поддерживается этим каналом", static_cast<int>(kind)));
    }
    // Sets are never removed while the thread runs, so the pointer stays
    // valid without the lock (which Join must not wait for).
    if (const channels::Completion completion = actions->CompletionOf(kind);
        completion == channels::Completion::Transfer ||
        completion == channels::Completion::QuietTransfer) {
        // Only transfers are traced, and only while a sink listens, so no frame is copied when
        // nobody reads the log.
        if (const std::shared_ptr<channels::ExchangeSink> sink = ListeningSink()) {
            TraceTransfer(*sink, *actions, kind, request);
            return;
        }
    }
    actions->Perform(kind, request, *this);
}

void TChanelThread::SetExchangeSink(std::shared_ptr<channels::ExchangeSink> sink) {
    std::lock_guard lock(ActionsLock);
    Sink = std::move(sink);
}

std::shared_ptr<channels::ExchangeSink> TChanelThread::ListeningSink() const {
    std::lock_guard lock(ActionsLock);
    return Sink && Sink->Listening() ? Sink : nullptr;
}

void TChanelThread::TraceTransfer(channels::ExchangeSink& sink, channels::RequestActions& actions,
                                  std::int32_t kind, ChanelCommonStruct& request) {
    using Clock = std::chrono::steady_clock;
    // TxLength is clamped to the 512-byte area, so a length of 600 copies 512 bytes.
    const std::size_t sent = std::min<std::size_t>(request.TxLength, ChanelDataSize);
    std::vector<std::uint8_t> frame(request.TxData, request.TxData + sent);
    channels::ExchangeEvent out;
    out.Kind = channels::ExchangeKind::Request;
    out.Time = std::chrono::system_clock::now();
    // Copied, because the frame is later moved into the reply event as its request.
    out.Frame = frame;
    sink.Record(std::move(out));

    // The steady clock keeps the round trip immune to wall-clock changes; event times use the
    // system clock.
    const Clock::time_point start = Clock::now();
    channels::ExchangeEvent back;
    back.Request = std::move(frame);
    std::exception_ptr failed;
    try {
        actions.Perform(kind, request, *this);
        back.Kind = channels::ExchangeKind::Reply;
        const std::size_t got = std::min<std::size_t>(request.RxLength, ChanelDataSize);
        back.Frame.assign(request.RxData, request.RxData + got);
    } catch (const std::exception& failure) {
        failed = std::current_exception();
        back.Kind = channels::ExchangeKind::Lost;
        back.Text = failure.what();
    } catch (...) {
        failed = std::current_exception();
        back.Kind = channels::ExchangeKind::Lost;
        back.Text = channels::text::UnknownFailure;
    }
    back.Time = std::chrono::system_clock::now();
    back.RoundTrip = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    sink.Record(std::move(back));
    if (failed)
        std::rethrow_exception(failed); // the worker stores it with the request as always
}

channels::RequestActions* TChanelThread::Find(std::int32_t kind) const {
    std::lock_guard lock(ActionsLock);
    for (const auto& actions : Actions) {
        if (actions->Performs(kind)) {
            return actions.get();
        }
    }
    return nullptr;
}
