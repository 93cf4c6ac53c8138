/*
 * Keeps a channel's state and its two lamps on the user-interface thread: a state change raises
 * the state event, FlashLamps paints a lamp yellow and the lamp timer turns it green again.
 */
#include "channels/core/TChanelObject.h"

TChanelObject::TChanelObject(platform::UiQueue& ui)
    : Queue(ui), LampTimer(ui, channels::LampTimerInterval, [this] { OnLampTimer(); }) {}

TChanelObject::~TChanelObject() = default;

void TChanelObject::Disconnect() {
    SetChanelState(csDisconnected);
}

// The base channel sends nothing, so every request reports false until a subclass overrides this.
bool TChanelObject::SendPacket(const std::uint8_t*, int, std::int32_t, bool, std::uint16_t) {
    return false;
}

void TChanelObject::PulseLine(bool) {}

void TChanelObject::TimerTick() {}

void TChanelObject::SetChanelState(ChanelState state) {
    if (state == State) {
        return;
    }
    State = state;
    OnChanelStateEvent(state);
}

void TChanelObject::Console(const std::string& text) {
    ConsoleFunction(text);
}

void TChanelObject::FlashLamps(bool receive, bool transmit) {
    const auto flash = [](channels::LampControl* control, std::int32_t& countdown) {
        if (control) {
            control->SetColor(channels::clYellow);
        }
        countdown = channels::LampFlashTicks;
    };
    if (receive) {
        flash(RxControl, RxCountdown);
    }
    if (transmit) {
        flash(TxControl, TxCountdown);
    }
}

void TChanelObject::OnLampTimer() {
    const auto settle = [](channels::LampControl* control, std::int32_t& countdown) {
        // With LampFlashTicks 2 and 50 ms ticks a lamp stays yellow for two ticks, about 100 ms; a
        // new flash restarts the count, and a count of zero is left alone.
        if (countdown != 0 && --countdown == 0 && control) {
            control->SetColor(channels::clGreen);
        }
    };
    settle(RxControl, RxCountdown);
    settle(TxControl, TxCountdown);
    TimerTick();
}
