#include "MeteredRead.h"

#include "channels/modem/TTapiQueueIDChanel.h"
#include "channels/serial/TComPortQueueIDChanel.h"
#include "protocol/Modbus.h"

namespace bench {

void NoteRequest(ExchangeLog& log, const std::uint8_t* data, int length) {
    Exchange e;
    e.Sent = e.Replied = Clock::now();
    e.RequestBytes = length;
    e.Function = length > 1 ? data[1] : 0;
    e.ArchiveType = length > 2 && e.Function == mfReadArchivePage ? data[2] : 0;
    log.Exchanges.push_back(e);
}

void MeterChanels(tasks::TaskContext& context, ExchangeLog& log) {
    context.MakeChanel = [&log](const RX58ChanelSetup& setup, platform::UiQueue& ui) {
        // The default plan opens the port as every task does; only the
        // channel object is swapped for the metered one.
        tasks::ChanelPlan plan = tasks::DefaultChanelFactory(setup, ui);
        std::unique_ptr<TComPortQueueIDChanel> metered;
        // The network adapter's channel is not a serial one: left as it is.
        if (!plan.Chanel || setup.CurrentChanel == 2)
            return plan;
        if (setup.CurrentChanel == 1)
            metered = std::make_unique<MeteredChanel<TTapiQueueIDChanel>>(ui, log);
        else
            metered = std::make_unique<MeteredChanel<TComPortQueueIDChanel>>(ui, log);
        metered->SetFastExchange(setup.FastExchange != 0);
        plan.Chanel = std::move(metered);
        return plan;
    };
}

} // namespace bench
