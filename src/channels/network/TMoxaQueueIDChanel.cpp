#include "channels/network/TMoxaQueueIDChanel.h"

#include "channels/network/MoxaActions.h"

#include <memory>

TMoxaQueueIDChanel::TMoxaQueueIDChanel(platform::UiQueue& ui) : TQueueIDThreadChanel(ui) {
    JoinActions(std::make_unique<channels::MoxaActions>(&Worker().Cancellation()));
}

TMoxaQueueIDChanel::~TMoxaQueueIDChanel() {
    Shutdown();
}

channels::OpenResult TMoxaQueueIDChanel::Open(const channels::MoxaRequest& fields) {
    return StartOpening([&] {
        channels::StoreMoxaRequest(NextItem().Request, fields);
        Put(rkMoxaOpen, qoAlways);
    });
}

void TMoxaQueueIDChanel::Disconnect() {
    // A close already on its way brings the state down; more of them would
    // only fill the queue of a caller that asks on every tick.
    if (!IsQueued(rkMoxaClose)) {
        Put(rkMoxaClose, qoAlways);
    }
}

std::int32_t TMoxaQueueIDChanel::TransferKind(bool quiet) const {
    return quiet ? rkMoxaTransferQuiet : rkMoxaTransfer;
}
