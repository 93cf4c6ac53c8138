#include "channels/core/ChanelTexts.h"
#include "channels/modem/TTapi.h"
#include "channels/modem/TtapiTexts.h"
#include "platform/EventLoop.h"
#include "support/ChanelEventLog.h"
#include "support/SimulatedModem.h"
#include "tasks/TaskContext.h"

#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>

// The program's channel factory: a start that queues nothing and dials
// nothing raises no state event, so it must say why, with the channel's own
// text, or the task would wait for an event that never comes.
namespace {

using modemtest::AnsweredNumber;
using modemtest::Patience;
using modemtest::SimulatedModem;

constexpr const char* ModemName = "Модем стенда";

// What happens to the channel before the start under test.
enum class Before {
    Nothing,
    StartedOnce, // a first start, still under way
    QueueFilled, // nine requests pending, their completions not handled
};

struct Case {
    const char* Name;
    int Kind; // the stored channel kind
    bool Service;
    std::string Modem;
    std::string Phone;
    Before Prior;
    std::string Text; // what the start says; empty: it began
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.Name;
}

class ChanelFactoryTest : public ::testing::TestWithParam<Case> {
protected:
    ~ChanelFactoryTest() override {
        plan.Chanel.reset();
        if (TTapi* tapi = TapiVault().Get()) {
            EXPECT_TRUE(loop.RunUntil([&] { return tapi->ActiveCalls() == 0; }, Patience));
        }
        TapiVault().Clear();
    }

    RX58ChanelSetup Setup(const Case& c) const {
        RX58ChanelSetup setup;
        setup.CurrentChanel = c.Kind;
        // Nothing is opened before the worker runs the request, and the
        // tests never let a completion in: any name does.
        setup.ComPortName = "/dev/rx58-factory-test";
        setup.ModemName = c.Modem;
        setup.PhoneNumber = c.Phone;
        setup.AdapterHost = "127.0.0.1";
        setup.AdapterDataPort = 1;
        setup.AdapterCommandPort = 1;
        return setup;
    }

    platform::EventLoop loop;
    platform::MainQueueScope mainQueue{loop};
    std::unique_ptr<SimulatedModem> modem = std::make_unique<SimulatedModem>(60000);
    tasks::ChanelPlan plan;
};

TEST_P(ChanelFactoryTest, AStartThatCannotBeginSaysWhyAndRaisesNoState) {
    const Case& c = GetParam();
    if (c.Service) {
        ASSERT_TRUE(TapiVault().Make([&] {
            return std::make_unique<TTapi>(loop,
                                           std::vector<channels::ModemLineConfig>{modem->Line()});
        }));
    }
    plan = tasks::DefaultChanelFactory(Setup(c), loop);
    ASSERT_TRUE(plan.Chanel);
    ASSERT_TRUE(plan.Start);
    switch (c.Prior) {
    case Before::Nothing:
        break;
    case Before::StartedOnce:
        ASSERT_EQ(plan.Start(*plan.Chanel), "");
        break;
    case Before::QueueFilled:
        for (int i = 0; i < 9; ++i) {
            plan.Chanel->PulseLine(false);
        }
        break;
    }
    channels::testing::EventLog log;
    log.Listen(*plan.Chanel);
    const ChanelState before = plan.Chanel->GetState();

    EXPECT_EQ(plan.Start(*plan.Chanel), c.Text);
    if (c.Text.empty()) {
        EXPECT_EQ(log.States, std::vector<ChanelState>{csConnecting});
    } else if (c.Text == channels::text::CallCancelled) {
        // The call under way is ended; nothing new is dialled.
        EXPECT_EQ(log.States, std::vector<ChanelState>{csDisconnected});
    } else {
        EXPECT_TRUE(log.States.empty()) << "no state event follows";
        EXPECT_EQ(plan.Chanel->GetState(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryFailure, ChanelFactoryTest,
    ::testing::Values(Case{"SerialBegins", 0, false, "", "", Before::Nothing, ""},
                      Case{"SerialQueueFull", 0, false, "", "", Before::QueueFilled,
                           channels::text::QueueOverflow},
                      Case{"SerialAlreadyOpening", 0, false, "", "", Before::StartedOnce,
                           channels::text::ChanelNotDisconnected},
                      Case{"AdapterAlreadyOpening", 2, false, "", "", Before::StartedOnce,
                           channels::text::ChanelNotDisconnected},
                      Case{"ModemWithoutService", 1, false, ModemName, AnsweredNumber,
                           Before::Nothing, channels::text::TapiNotReady},
                      Case{"ModemNotChosen", 1, true, "", AnsweredNumber, Before::Nothing,
                           channels::text::NoModem},
                      Case{"ModemWithoutNumber", 1, true, ModemName, "", Before::Nothing,
                           channels::text::NoPhoneNumber},
                      Case{"ModemUnknownLine", 1, true, "Нет такого модема", AnsweredNumber,
                           Before::Nothing, channels::text::LineOpenFailed},
                      Case{"ModemUndialableNumber", 1, true, ModemName, "12-34 доб. 5",
                           Before::Nothing, "Недопустимый символ в номере телефона: «д»"},
                      Case{"ModemCallUnderWay", 1, true, ModemName, AnsweredNumber,
                           Before::StartedOnce, channels::text::CallCancelled}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.Name); });

} // namespace
