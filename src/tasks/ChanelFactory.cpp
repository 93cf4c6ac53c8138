#include "channels/modem/TTapiQueueIDChanel.h"
#include "channels/network/TMoxaQueueIDChanel.h"
#include "channels/serial/TComPortQueueIDChanel.h"
#include "tasks/TaskContext.h"

#include <memory>

namespace tasks {

namespace {

// The serial line of the device: 19200 bit/s, a reply ends after 20 ms of
// silence or 1 s in all; DTR low, RTS high.
constexpr std::uint32_t ComPortBaudRate = 19200;
constexpr std::uint32_t ComPortReadTotalMs = 1000;
constexpr std::uint32_t ComPortReadIntervalMs = 20;

ChanelPlan ComPortPlan(const RX58ChanelSetup& setup, platform::UiQueue& ui) {
    ChanelPlan plan;
    auto chanel = std::make_unique<TComPortQueueIDChanel>(ui);
    chanel->SetFastExchange(setup.FastExchange != 0);
    plan.Chanel = std::move(chanel);
    plan.Start = [port = setup.ComPortName](TQueueIDChanel& chanel) {
        channels::SerialOpenOptions line;
        line.BaudRate = ComPortBaudRate;
        line.ReadTotalTimeout = ComPortReadTotalMs;
        line.ReadIntervalTimeout = ComPortReadIntervalMs;
        line.Dtr = false;
        line.Rts = true;
        auto& serial = static_cast<TComPortQueueIDChanel&>(chanel);
        // An opening that was queued ends in a state event; one that was
        // not says why.
        if (serial.Open(port, line) != channels::OpenResult::Started) {
            return serial.LastOpenError();
        }
        return std::string();
    };
    return plan;
}

// The adopted line of a modem call: a reply may take 3 s and ends after
// 50 ms of silence.
constexpr std::uint32_t ModemReadTotalMs = 3000;
constexpr std::uint32_t ModemReadIntervalMs = 50;

ChanelPlan ModemPlan(const RX58ChanelSetup& setup, platform::UiQueue& ui) {
    ChanelPlan plan;
    auto chanel = std::make_unique<TTapiQueueIDChanel>(ui);
    chanel->SetFastExchange(setup.FastExchange != 0);
    plan.Chanel = std::move(chanel);
    plan.Start = [modem = setup.ModemName, phone = setup.PhoneNumber](TQueueIDChanel& chanel) {
        auto& tapi = static_cast<TTapiQueueIDChanel&>(chanel);
        // A dial that could not begin says why; everything after it arrives
        // as state events.
        if (tapi.Dial(modem, phone, ModemReadTotalMs, ModemReadIntervalMs) !=
            channels::DialResult::Started) {
            return tapi.LastDialError();
        }
        return std::string();
    };
    return plan;
}

// The device's serial line through a network serial adapter: the adapter
// gets the line's settings; a reply may take 3 s over the network and ends
// after 50 ms of silence, as TCP may deliver it in pieces.
constexpr std::uint32_t AdapterReadTotalMs = 3000;
constexpr std::uint32_t AdapterReadIntervalMs = 50;

ChanelPlan AdapterPlan(const RX58ChanelSetup& setup, platform::UiQueue& ui) {
    channels::MoxaRequest fields;
    // The stored ports are those of the adapter port the device is on.
    fields.PortNumber = 1;
    fields.SetAdapterHost(setup.AdapterHost);
    fields.DataPortBase = static_cast<std::uint16_t>(setup.AdapterDataPort);
    fields.CommandPortBase = static_cast<std::uint16_t>(setup.AdapterCommandPort);
    fields.BaudRate = ComPortBaudRate;
    fields.ReadTotalTimeout = AdapterReadTotalMs;
    fields.ReadIntervalTimeout = AdapterReadIntervalMs;
    fields.Dtr = 0;
    fields.Rts = 1;
    fields.FastExchange = setup.FastExchange != 0 ? 1 : 0;
    ChanelPlan plan;
    plan.Chanel = std::make_unique<TMoxaQueueIDChanel>(ui);
    plan.Start = [fields](TQueueIDChanel& chanel) {
        // As with the serial port: state events, or why nothing was queued.
        auto& adapter = static_cast<TMoxaQueueIDChanel&>(chanel);
        if (adapter.Open(fields) != channels::OpenResult::Started) {
            return adapter.LastOpenError();
        }
        return std::string();
    };
    return plan;
}

} // namespace

ChanelPlan DefaultChanelFactory(const RX58ChanelSetup& setup, platform::UiQueue& ui) {
    switch (setup.CurrentChanel) {
    case 0:
        return ComPortPlan(setup, ui);
    case 1:
        return ModemPlan(setup, ui);
    case 2:
        return AdapterPlan(setup, ui);
    default:
        return {};
    }
}

} // namespace tasks
