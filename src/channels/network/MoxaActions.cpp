/*
 * Worker-thread actions for the network serial adapter. MoxaActions maps its four request kinds to
 * open, close and transfer on its own TMoxaPort, and remembers from the open whether fast exchange
 * is on. Each port result goes through Check. Check turns a negative code cut short by
 * cancellation into the cancelled text and a connect error into its text plus a socket-level
 * reason, and leaves every other code to MoxaCheck. A transfer purges, writes, reads one reply,
 * and lights the transmit and receive lamps through the worker.
 */
#include "channels/network/MoxaActions.h"

#include "channels/core/ChanelTexts.h"
#include "protocol/ReplyFrame.h"

#include <cerrno>
#include <stdexcept>
#include <string>

namespace channels {

namespace {

// A failure cut short by the channel's shutdown says so; any other
// negative code raises its own text.
bool Cancelled(const TMoxaPort& port) {
    return port.LastSocketError() == ECANCELED;
}

// Why the adapter could not be reached, as the user can act on it.
std::string ConnectFailureReason(int error) {
    // Maps the socket error behind a connect failure to a reason the user can act on.
    switch (error) {
    case ECONNREFUSED:
        return "соединение отклонено (на этом порту TCP никто не ждёт)";
    case ETIMEDOUT:
        return "адаптер не ответил";
    case EINVAL:
        return "адрес узла не найден";
    case EAFNOSUPPORT:
        return "адаптер подключается только по IPv4";
    case ENETUNREACH:
        return "сеть недоступна";
    case EHOSTUNREACH:
        return "узел недоступен";
    default:
        // Any other code is shown by its number.
        return "ошибка сети (код " + std::to_string(error) + ")";
    }
}

int Check(const TMoxaPort& port, int code) {
    // Cancellation is tested before any other code, so a shutdown reads as cancelled rather than
    // as an error.
    if (code < 0 && Cancelled(port))
        throw std::runtime_error(text::Cancelled);
    if (code == mrConnectError)
        throw std::runtime_error(std::string(MoxaResultText(code)) + ": " +
                                 ConnectFailureReason(port.LastSocketError()));
    return MoxaCheck(code);
}

} // namespace

void MoxaOpenAction(TMoxaPort& port, const MoxaRequest& fields) {
    try {
        // An over-long host goes to MoxaCheck as a bad parameter before any connect is tried.
        if (fields.HostTooLong)
            MoxaCheck(mrBadParameter);
        Check(port, port.Open(fields.GetAdapterHost(), fields.PortNumber,
                              static_cast<int>(fields.ReadTotalTimeout),
                              static_cast<int>(fields.ReadIntervalTimeout), fields.DataPortBase,
                              fields.CommandPortBase));
        Check(port, port.SetBaudRate(fields.BaudRate));
        Check(port, port.SetLines(fields.Dtr != 0, fields.Rts != 0));
    } catch (...) {
        // On any failure the port is closed and the same exception is rethrown.
        port.Close();
        throw;
    }
}

void MoxaCloseAction(TMoxaPort& port) {
    port.Close();
}

void MoxaTransferAction(TMoxaPort& port, ChanelCommonStruct& request, const MoxaLampSignal& lamp,
                        std::optional<std::chrono::milliseconds> fastGap) {
    // RxLength is zeroed first, so a transfer that throws leaves no stale reply length.
    request.RxLength = 0;
    if (lamp)
        lamp(LampTransmit);
    Check(port, port.Purge());
    // A TxLength above ChanelDataSize is cut to ChanelDataSize.
    const int length = request.TxLength <= ChanelDataSize ? request.TxLength : ChanelDataSize;
    Check(port, port.Write(request.TxData, length));
    TSyncSocket::FrameComplete complete;
    // The completion test is set only for the fast exchange; without it the predicate stays empty
    // and the gap passed to Read is 0.
    if (fastGap) {
        complete = [&request, length](const std::uint8_t* bytes, int count) {
            return ModbusReplyComplete(request.TxData, static_cast<std::size_t>(length), bytes,
                                       static_cast<std::size_t>(count), request.ReplyRecordSize);
        };
    }
    const int got = port.Read(request.RxData, ChanelDataSize, complete,
                              fastGap.value_or(std::chrono::milliseconds(0)));
    if (got < 0)
        throw std::runtime_error(Cancelled(port) ? text::Cancelled : MoxaReadErrorText);
    if (got == 0)
        throw std::runtime_error(MoxaNoAnswerText);
    // Read was given at most ChanelDataSize bytes, so `got` fits RxLength.
    request.RxLength = static_cast<std::uint16_t>(got);
    if (lamp)
        lamp(LampReceive);
}

bool MoxaActions::Performs(std::int32_t kind) const {
    // This range test depends on the four kinds being numbered consecutively from rkMoxaOpen to
    // rkMoxaTransferQuiet.
    return kind >= rkMoxaOpen && kind <= rkMoxaTransferQuiet;
}

Completion MoxaActions::CompletionOf(std::int32_t kind) const {
    switch (kind) {
    case rkMoxaOpen:
        return Completion::Open;
    case rkMoxaClose:
        return Completion::Close;
    case rkMoxaTransfer:
        return Completion::Transfer;
    default:
        return Completion::QuietTransfer; // rkMoxaTransferQuiet
    }
}

void MoxaActions::Perform(std::int32_t kind, ChanelCommonStruct& request, TChanelThread& worker) {
    switch (kind) {
    case rkMoxaOpen: {
        const MoxaRequest fields = LoadMoxaRequest(request);
        MoxaOpenAction(AdapterPort, fields);
        // FastGap is cleared on each open, so a setting from an earlier open does not carry over.
        FastGap.reset();
        // The gap is derived from the baud rate opened with.
        if (fields.FastExchange != 0)
            FastGap = ModbusFrameGap(fields.BaudRate);
        break;
    }
    case rkMoxaClose:
        MoxaCloseAction(AdapterPort);
        break;
    case rkMoxaTransfer:
    case rkMoxaTransferQuiet:
        MoxaTransferAction(
            AdapterPort, request, [&worker](std::uintptr_t lamp) { worker.PostLamp(lamp); },
            FastGap);
        break;
    default:
        break;
    }
}

} // namespace channels
