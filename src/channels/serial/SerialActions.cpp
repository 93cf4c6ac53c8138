/*
 * Carries out the serial request kinds from rkOpenByIndex to rkPulseLine on one ComPort for the
 * worker thread. Perform dispatches by kind, and the three open kinds read their fields with
 * LoadPortRequest. Those opens then set the exchange mode (Fast and FrameGap) that later transfers
 * use, along with the read time-outs and line levels. Failures are reported by throwing
 * std::runtime_error with a message text. Transfer purges, writes, waits and reads one reply,
 * optionally ending it early with ModbusReplyComplete.
 */
#include "channels/serial/SerialActions.h"

#include "channels/core/ChanelTexts.h"
#include "protocol/ReplyFrame.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace channels {

namespace {

using std::chrono::milliseconds;

// The line pulse keeps both lines high for 800 ms and RTS low for 100 ms, then waits 600 ms after
// the optional byte: 1500 ms in all.
constexpr milliseconds PulseHigh{800};
constexpr milliseconds PulseLow{100};
constexpr milliseconds PulseAfterByte{600};

} // namespace

SerialActions::SerialActions(const platform::CancelToken& cancel, const comprt::ComList& ports)
    : Ports(ports), SerialPort(&cancel) {}

bool SerialActions::Performs(std::int32_t kind) const {
    // Relies on the request kinds being consecutive numbers from rkOpenByIndex to rkPulseLine.
    return kind >= rkOpenByIndex && kind <= rkPulseLine;
}

Completion SerialActions::CompletionOf(std::int32_t kind) const {
    return SerialCompletionOf(kind);
}

Completion SerialCompletionOf(std::int32_t kind) {
    switch (kind) {
    case rkOpenByIndex:
    case rkOpen:
    case rkAttach:
        return Completion::Open;
    case rkClose:
        return Completion::Close;
    case rkTransfer:
        return Completion::Transfer;
    case rkTransferQuiet:
        return Completion::QuietTransfer;
    default:
        return Completion::Nothing; // rkPulseLine
    }
}

void SerialActions::Perform(std::int32_t kind, ChanelCommonStruct& request, TChanelThread& worker) {
    switch (kind) {
    case rkOpenByIndex:
        OpenByIndex(request, worker);
        break;
    case rkOpen:
        OpenByName(request, worker);
        break;
    case rkClose:
        SerialPort.Close();
        break;
    case rkAttach:
        Attach(request, worker);
        break;
    case rkTransfer:
    case rkTransferQuiet:
        Transfer(request, worker);
        break;
    case rkPulseLine:
        PulseLine(request, worker);
        break;
    default:
        // Kinds outside the list are ignored.
        break;
    }
}

void SerialActions::OpenByName(ChanelCommonStruct& request, TChanelThread& worker) {
    const PortRequest fields = LoadPortRequest(request);
    // Refused before any open is attempted, so the empty name stored for it is never opened.
    if (fields.NameTooLong) {
        throw std::runtime_error(std::string(text::PortNotOpen) + ": слишком длинное имя порта");
    }
    SerialPort.Open(fields.GetPortName(), fields.BaudRate, fields.ReadTotalTimeout);
    SetUpOpened(fields, worker);
}

void SerialActions::OpenByIndex(ChanelCommonStruct& request, TChanelThread& worker) {
    const PortRequest fields = LoadPortRequest(request);
    // Number 0 closes the port and still reports failure; it never opens anything.
    if (fields.PortNumber == 0) {
        SerialPort.Close();
        throw std::runtime_error(text::PortNotOpen);
    }
    // Numbers count from 1: 3 opens Ports.Names()[2], and any number above Count() is refused.
    if (fields.PortNumber > Ports.Count()) {
        throw std::runtime_error(std::string(text::PortNotOpen) + ": в списке нет порта номер " +
                                 std::to_string(fields.PortNumber));
    }
    SerialPort.Open(Ports.Names()[fields.PortNumber - 1], fields.BaudRate, 0, comprt::lcDisable);
    SetUpOpened(fields, worker);
}

void SerialActions::SetExchange(const PortRequest& fields) {
    Fast = fields.FastExchange != 0;
    FrameGap = ModbusFrameGap(fields.BaudRate);
}

void SerialActions::SetUpOpened(const PortRequest& fields, TChanelThread& worker) {
    SetExchange(fields);
    // Fixed time-outs skip the line levels and the pause after opening.
    if (fields.FixedTimeouts) {
        SetReadTimeouts(FixedReadTotalTimeout, FixedReadIntervalTimeout);
        return;
    }
    SetReadTimeouts(fields.ReadTotalTimeout, fields.ReadIntervalTimeout);
    if (fields.Dtr) {
        SerialPort.SetDtr();
    } else {
        SerialPort.ClrDtr();
    }
    if (fields.Rts) {
        SerialPort.SetRts();
    } else {
        SerialPort.ClrRts();
    }
    // Only the name and index opens that set their lines pause here; Attach pauses on its own.
    worker.Pause(PauseAfterOpen);
}

void SerialActions::Attach(ChanelCommonStruct& request, TChanelThread& worker) {
    const PortRequest fields = LoadPortRequest(request);
    SerialPort.Attach(fields.CommHandle);
    SetExchange(fields);
    SetReadTimeouts(fields.ReadTotalTimeout, fields.ReadIntervalTimeout);
    // Changes on the attached descriptor are posted to the worker's notify address as WmUser + 2.
    SerialPort.WatchEvents(comprt::EV_RLSD, worker.Notify(), platform::WmUser + 2);
    worker.Pause(PauseAfterOpen);
}

void SerialActions::SetReadTimeouts(std::uint32_t total, std::uint32_t interval) {
    comprt::CommTimeouts timeouts = SerialPort.GetTimeouts();
    timeouts.ReadTotalTimeoutConstant = total;
    timeouts.ReadIntervalTimeout = interval;
    // The multipliers are zeroed so the read deadline is the constant alone, whatever the byte
    // count.
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.WriteTotalTimeoutMultiplier = 0;
    timeouts.WriteTotalTimeoutConstant = 0;
    SerialPort.SetTimeouts(timeouts);
}

void SerialActions::Transfer(ChanelCommonStruct& request, TChanelThread& worker) {
    // Cleared first, so a failed transfer leaves no earlier reply behind.
    request.RxLength = 0;
    SerialPort.Purge();
    worker.PostLamp(LampTransmit);
    // At most ChanelDataSize bytes are sent, whatever TxLength says.
    const std::size_t length = std::min<std::size_t>(request.TxLength, ChanelDataSize);
    SerialPort.Write(request.TxData, length);
    // One millisecond per byte sent lets the frame leave a half-duplex line.
    worker.Pause(milliseconds(length));
    comprt::ComPort::FrameComplete complete;
    if (Fast) {
        // The test captures the request by reference and is used only while this call runs.
        complete = [&request, length](const std::uint8_t* data, std::size_t count) {
            return ModbusReplyComplete(request.TxData, length, data, count,
                                       request.ReplyRecordSize);
        };
    }
    const std::size_t got = SerialPort.Read(request.RxData, ChanelDataSize, complete, FrameGap);
    // Not one byte before the time-outs means a silent device, reported by throwing.
    if (got == 0) {
        throw std::runtime_error(text::DeviceSilent);
    }
    request.RxLength = static_cast<std::uint16_t>(got);
    worker.PostLamp(LampReceive);
    // A whole frame: the read itself has waited out the gap between frames.
    // Anything else (cut short, damaged, noise) may still have bytes on
    // their way: the pause lets them come and be purged before the next
    // request, as without fast exchange.
    if (!complete || !complete(request.RxData, got))
        worker.Pause(PauseAfterReply);
}

void SerialActions::PulseLine(ChanelCommonStruct& request, TChanelThread& worker) {
    const PortRequest fields = LoadPortRequest(request);
    // DTR is raised together with RTS and stays high after the pulse.
    SerialPort.SetDtr();
    SerialPort.SetRts();
    worker.Pause(PulseHigh);
    SerialPort.ClrRts();
    worker.Pause(PulseLow);
    if (fields.SendFF) {
        const std::uint8_t ff = 0xFF;
        SerialPort.Write(&ff, 1);
    }
    worker.Pause(PulseAfterByte);
}

} // namespace channels
