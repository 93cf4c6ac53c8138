#include "tasks/RX58Task.h"

#include "channels/core/ChanelTexts.h"
#include "channels/modem/TtapiTexts.h"
#include "channels/network/TcpEndpoint.h"
#include "protocol/Crc16.h"
#include "protocol/Modbus.h"
#include "tasks/TaskTexts.h"

#include <chrono>
#include <exception>

using namespace tasks;

namespace {

// The connection's states as the exchange log tells them.
constexpr const char* LogConnecting = "Подключение";
constexpr const char* LogOpened = "Канал открыт";
constexpr const char* LogClosed = "Канал закрыт";
// A time-out's retry: the task's own text for it names the end of the
// retries, which would read wrongly beside the retries still left.
constexpr const char* LogTimedOut = "Истекло время ожидания ответа";

} // namespace

RX58Task::RX58Task(const TaskContext& context, bool start)
    : Context(context), State(start ? tsRunning : tsStopped) {}

RX58Task::~RX58Task() {
    DestroyChanel();
}

void RX58Task::Stop() {
    if (State == tsRunning) {
        State = tsStopped;
        StoppedOnce = true;
    }
}

void RX58Task::Start() {
    // A task made without the start flag starts here; a stopped one never
    // runs again (its handlers are gone from the channel).
    if (State == tsStopped && !StoppedOnce)
        State = tsRunning;
}

bool RX58Task::IsChanged() {
    const bool changed = Changed;
    Changed = false;
    return changed;
}

int RX58Task::GetProgress() {
    return Progress;
}

void RX58Task::Tick() {
    // A failure of the channel (a full queue, say) must never reach the
    // timer that drives the task.
    try {
        if (State == tsRunning)
            TickRunning();
        else if (State == tsStopped)
            TickStopped();
    } catch (const std::exception& e) {
        if (State == tsRunning)
            Fail(e.what());
    } catch (...) {
        if (State == tsRunning)
            Fail("Внутренняя ошибка задачи");
    }
}

void RX58Task::TickRunning() {
    if (!Waiting) {
        const StepResult result = DoStep(Step);
        Changed = true;
        TimeoutTicks = 0;
        if (State != tsRunning)
            return; // the step ended the task
        switch (result) {
        case srWaitEvent:
            Waiting = true;
            break;
        case srNext:
            NextStep();
            break;
        case srWaitReply:
            TimeoutTicks = GetTimeout(Step);
            Waiting = true;
            break;
        case srRestart:
            SetStep(Step, true);
            break;
        }
        return;
    }
    if (TimeoutTicks != 0 && --TimeoutTicks == 0)
        Retry(texts::RetriesExhausted);
}

void RX58Task::TickStopped() {
    Step = 0;
    if (!Chanel || Chanel->GetState() == csDisconnected)
        return;
    if (StopCloseQueued && Chanel->GetQueueCount() > 0)
        return; // our close is still waiting its turn
    DetachHandlers();
    StopCloseQueued = true;
    CloseChanel();
}

void RX58Task::SetStep(int step, bool resetRetries) {
    Step = step;
    if (resetRetries)
        RetriesLeft = GetRetryCount(step);
    Waiting = false;
    Progress = step * 100 / GetStepCount();
}

void RX58Task::NextStep() {
    if (Step < GetStepCount())
        SetStep(Step + 1, true);
    else
        Finish("");
}

void RX58Task::Retry(const std::string& text) {
    Retried = true;
    if (ExchangeLogged())
        LogExchange(channels::ExchangeKind::Retry,
                    text == texts::RetriesExhausted ? LogTimedOut : text,
                    RetriesLeft > 0 ? RetriesLeft - 1 : -1);
    if (RetriesLeft > 0) {
        --RetriesLeft;
        SetStep(Step, false);
    } else {
        Fail(text);
    }
}

void RX58Task::Fail(const std::string& text) {
    Step = 0;
    State = tsFailed;
    Progress = 0;
    Changed = true;
    Waiting = false;
    TimeoutTicks = 0;
    if (!text.empty())
        StatusText = text;
}

void RX58Task::Finish(const std::string& text) {
    Step = 0;
    State = tsDone;
    Progress = 100;
    Changed = true;
    Waiting = false;
    TimeoutTicks = 0;
    if (!text.empty())
        StatusText = text;
}

int RX58Task::GetRetryCount(int) const {
    return 3;
}

StepResult RX58Task::DoStep(int) {
    return srNext;
}

int RX58Task::GetTimeout(int) const {
    return Setup.CurrentChanel == 0 ? ComPortTimeoutTicks : ModemTimeoutTicks;
}

bool RX58Task::CheckReply(const std::uint8_t* data, std::uint16_t length, std::int32_t id) {
    // The reply's address and function code are deliberately not compared
    // with the request's: that is how this device's protocol is handled. A
    // reply belongs to its request through the step id (one request is out
    // on the line at a time); here only the CRC and the exception bit are
    // checked, and each step checks the length and content it needs.
    if (length < 4 || id != Step)
        return false;
    if (!Crc16Matches(data, length)) {
        Retry(texts::CrcError);
        return false;
    }
    if (data[1] & 0x80) {
        Fail(ModbusErrorText(data[2]));
        return false;
    }
    return true;
}

void RX58Task::OnRecvPacket(const std::uint8_t*, std::uint16_t, std::int32_t) {}

void RX58Task::HandleRecvPacket(const std::uint8_t* data, std::uint16_t length, std::int32_t id) {
    Retried = false;
    OnRecvPacket(data, length, id);
    // Only a reply that was taken hurries the next request: after a bad
    // one the line is given its tick, as without fast exchange.
    if (State == tsRunning && !Waiting && !Retried && IsFastExchange() && ReadyHandler)
        ReadyHandler();
}

void RX58Task::OnLostPacket(std::int32_t id) {
    if (State == tsRunning && id == Step)
        Retry(texts::NoReply);
}

void RX58Task::OnChanelState(ChanelState state) {
    if (State != tsRunning)
        return;
    switch (state) {
    case csConnected:
        StatusText = texts::Connected;
        Changed = true;
        NextStep();
        break;
    case csConnecting:
        StatusText = texts::Connecting;
        Changed = true;
        break;
    case csDisconnected:
        if (Step == 1)
            Fail(texts::NotConnected);
        else if (Step == GetStepCount())
            Finish("");
        else
            Fail(texts::ConnectionLost);
        break;
    }
}

bool RX58Task::CreateChanel() {
    StartFailure.clear();
    ChanelMessage.clear();
    Setup = RX58ChanelSetup{};
    if (!Setup.Load(Context.Store))
        return false;
    if (Context.AdjustSetup)
        Context.AdjustSetup(Setup);
    DestroyChanel();

    platform::UiQueue& ui = Context.Queue ? *Context.Queue : platform::MainQueue();
    ChanelPlan plan =
        Context.MakeChanel ? Context.MakeChanel(Setup, ui) : DefaultChanelFactory(Setup, ui);
    if (!plan.Chanel)
        return false;
    Chanel = std::move(plan.Chanel);
    Chanel->SetExchangeSink(Context.ExchangeLog);
    Chanel->RxControl = Context.RxLamp;
    Chanel->TxControl = Context.TxLamp;
    AttachHandlers(*Chanel);
    if (plan.Start)
        StartFailure = plan.Start(*Chanel);
    return Chanel != nullptr;
}

StepResult RX58Task::DoConnectStep() {
    if (!CreateChanel()) {
        Fail(texts::ChanelCreateError);
        return srWaitEvent;
    }
    // A connection attempt that could not even begin raises no state event:
    // waiting for one would wait forever.
    if (!StartFailure.empty() && State == tsRunning)
        Fail(StartFailure);
    return srWaitEvent;
}

void RX58Task::CloseChanel() {
    if (Chanel)
        Chanel->Disconnect();
}

void RX58Task::DestroyChanel() {
    Chanel.reset();
}

void RX58Task::OnChanelConsole(const std::string& text) {
    // A failed dial ends by repeating its failure and saying the call ended,
    // neither of which says why: the reason said before them is kept.
    if (!text.empty() && text != channels::text::LineOpenFailed &&
        text != channels::text::CallEnded)
        ChanelMessage = text;
    // While connected the console only repeats why a transfer failed,
    // which the channel's worker has logged with the transfer itself.
    const bool connected = Chanel && Chanel->GetState() == csConnected;
    if (!text.empty() && !connected && ExchangeLogged())
        LogExchange(channels::ExchangeKind::Line, text);
}

void RX58Task::HandleChanelState(ChanelState state) {
    if (ExchangeLogged()) {
        switch (state) {
        case csConnecting:
            LogExchange(channels::ExchangeKind::Line,
                        std::string(LogConnecting) + ": " + ChanelTarget());
            break;
        case csConnected:
            LogExchange(channels::ExchangeKind::Line, LogOpened);
            break;
        case csDisconnected:
            LogExchange(channels::ExchangeKind::Line, LogClosed);
            break;
        }
    }
    OnChanelState(state);
}

bool RX58Task::ExchangeLogged() const {
    return Context.ExchangeLog && Context.ExchangeLog->Listening();
}

void RX58Task::LogExchange(channels::ExchangeKind kind, std::string text, int retriesLeft) {
    channels::ExchangeEvent event;
    event.Kind = kind;
    event.Time = std::chrono::system_clock::now();
    event.Text = std::move(text);
    event.RetriesLeft = retriesLeft;
    Context.ExchangeLog->Record(std::move(event));
}

std::string RX58Task::ChanelTarget() const {
    switch (Setup.CurrentChanel) {
    case 0:
        return Setup.ComPortName;
    case 1:
        return Setup.ModemName + ", " + Setup.PhoneNumber;
    case 2:
        return channels::TcpEndpointText(
            {Setup.AdapterHost, static_cast<std::uint16_t>(Setup.AdapterDataPort)});
    default:
        return {};
    }
}

std::string RX58Task::GetFailureText() const {
    // Only failures of the line itself; a device that answered wrongly is
    // told by the task's text alone.
    const bool lineFailure = StatusText == texts::NotConnected || StatusText == texts::NoReply ||
                             StatusText == texts::ConnectionLost ||
                             StatusText == channels::text::LineOpenFailed;
    if (State != tsFailed || !lineFailure)
        return StatusText;
    // The line as its kind names it; a modem's number is no part of it.
    const std::string port = Setup.CurrentChanel == 1 ? Setup.ModemName : ChanelTarget();
    std::string detail = ChanelMessage;
    // The port's own message names the device already: its leading
    // "COM-порт не открыт" would only repeat the task's text. A modem
    // line's names its device, which the line's name may not be: whole.
    const std::string notOpen = std::string(channels::text::PortNotOpen) + ": ";
    if (detail.starts_with(notOpen))
        detail.erase(0, notOpen.size());
    else if (!port.empty() && !channels::text::IsModemNotOpen(detail))
        detail = detail.empty() || detail == StatusText ? port : port + ": " + detail;
    return detail.empty() ? StatusText : StatusText + " — " + detail;
}

void RX58Task::AttachHandlers(TQueueIDChanel& chanel) {
    chanel.ConsoleFunction = {this, &RX58Task::OnChanelConsole};
    chanel.OnChanelStateEvent = {this, &RX58Task::HandleChanelState};
    chanel.OnRecvPacketEvent = {this, &RX58Task::HandleRecvPacket};
    chanel.OnLostPacketEvent = {this, &RX58Task::OnLostPacket};
}

void RX58Task::DetachHandlers() {
    if (!Chanel)
        return;
    Chanel->ConsoleFunction = nullptr;
    Chanel->OnChanelStateEvent = nullptr;
    Chanel->OnRecvPacketEvent = nullptr;
    Chanel->OnLostPacketEvent = nullptr;
}

void RX58Task::SendFrame(int length, std::uint16_t replyRecordSize) {
    if (Chanel)
        Chanel->SendPacket(Frame, length, Step, false, replyRecordSize);
}
