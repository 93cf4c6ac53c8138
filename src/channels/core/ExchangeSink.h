#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace channels {

// What one entry of the exchange log tells.
enum class ExchangeKind {
    Request, // a request frame goes out on the line
    Reply,   // a reply frame came back
    Lost,    // no reply came (or the line failed while waiting)
    Retry,   // the task repeats its request
    Line,    // the connection changed: opened, dialling, hung up, a failure
};

// One entry of the exchange log, as raw as it happened: formatting is left
// to whoever shows it, so that nothing is formatted that nobody reads.
struct ExchangeEvent {
    ExchangeKind Kind = ExchangeKind::Line;
    std::chrono::system_clock::time_point Time{};
    // Request: the request; Reply: the reply as read.
    std::vector<std::uint8_t> Frame;
    // Reply, Lost: the request it answers.
    std::vector<std::uint8_t> Request;
    // Reply, Lost: from the request's write to the reply's end.
    std::chrono::microseconds RoundTrip{0};
    // Lost: why; Retry: why; Line: what happened.
    std::string Text;
    // Retry: the repeats left after this one.
    int RetriesLeft = 0;
};

// Where a channel and its task report their exchange. Both calls may come
// from any thread (the worker reports the line's frames, the user-interface
// thread the task's retries and the connection's states). A reporter asks
// Listening first and builds no event while nobody listens.
class ExchangeSink {
public:
    virtual ~ExchangeSink() = default;
    virtual bool Listening() const = 0;
    virtual void Record(ExchangeEvent event) = 0;
};

} // namespace channels
