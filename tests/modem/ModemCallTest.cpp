/*
 * Drives TTapi and TTapiConnection against a SimulatedModem on an event loop. Each test opens a
 * line, places a call to one of the modem's numbers and runs the loop until the reported console
 * texts and states reach the expected sequence. CallLog keeps those reports, and the ModemCall
 * fixture builds the service from the modem's line and bounds every wait by Patience.
 * ExpectAllEnded checks that the call count falls to zero and the thread count returns to the
 * fixture's baseline. Further tests cover lines that cannot be opened, lines held by others, the
 * service built from the settings store, TTapiVault and connections that outlive their service.
 */
#include "channels/modem/TTapi.h"
#include "channels/modem/TtapiTexts.h"
#include "channels/serial/comprt/UucpLockFile.h"
#include "persistence/ProgramKeys.h"
#include "persistence/StoredValues.h"
#include "platform/EventLoop.h"
#include "support/ChanelEventLog.h"
#include "support/ChildProcess.h"
#include "support/SimulatedModem.h"
#include "tasks/ProgramTapi.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iomanip>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

namespace modemtest {
namespace {

using channels::testing::SettledThreadCount;
using channels::testing::ThreadBaseline;
using channels::testing::ThreadCount;

// What a connection reported, in order.
struct CallLog {
    // Every console text in order; tests compare the whole list or search it with Said.
    std::vector<std::string> Console;
    // Each reported state in order. The tests expect 1 then 2 for an answered call, 1 then 0 for
    // one that fails after dialling, and 0 alone when nothing was dialled.
    std::vector<int> States;

    // Both handlers capture this, so the log must outlive any report; the tests declare each log
    // before its connection.
    void Listen(TTapiConnection& connection) {
        connection.OnConsole = [this](const std::string& text) { Console.push_back(text); };
        connection.OnState = [this](int state) { States.push_back(state); };
    }
    bool Said(const std::string& text) const {
        return std::find(Console.begin(), Console.end(), text) != Console.end();
    }
    // A call counts as ended when the latest state is 0; an empty log is not ended.
    bool Ended() const { return !States.empty() && States.back() == 0; }
};

class ModemCall : public ::testing::Test {
protected:
    // Must run before Open or Connected, which hand tapi.get() to each new connection.
    void MakeTapi(std::vector<channels::ModemLineConfig> lines) {
        tapi = std::make_unique<TTapi>(loop, std::move(lines));
    }
    void MakeTapi() { MakeTapi({modem->Line()}); }
    std::unique_ptr<TTapiConnection> Open(CallLog& log) {
        auto connection = std::make_unique<TTapiConnection>(tapi.get());
        log.Listen(*connection);
        EXPECT_TRUE(connection->OpenLine(0));
        return connection;
    }
    // A connection whose call to the answering number is up.
    std::unique_ptr<TTapiConnection> Connected(CallLog& log) {
        auto connection = Open(log);
        EXPECT_TRUE(connection->MakeCall(AnsweredNumber));
        // Two states mean both the dialling and the connected state have arrived.
        EXPECT_TRUE(Wait([&] { return log.States.size() == 2; }));
        return connection;
    }
    bool Wait(const std::function<bool()>& done) { return loop.RunUntil(done, Patience); }
    // Every call has ended and no thread of theirs is left.
    void ExpectAllEnded() {
        EXPECT_TRUE(Wait([&] { return tapi->ActiveCalls() == 0; }));
        EXPECT_EQ(SettledThreadCount(baseline), baseline);
    }

    // Declared first so it is initialised before the loop and the modem, and counts neither.
    int baseline = ThreadBaseline();
    platform::EventLoop loop;
    std::unique_ptr<SimulatedModem> modem = std::make_unique<SimulatedModem>();
    std::unique_ptr<TTapi> tapi;
};

TEST_F(ModemCall, AnsweredCallReportsItsStatesAndLendsTheLineUntilTheHangUp) {
    // Counted with the modem already running, so the final check needs only the call's own threads
    // to be gone.
    const int withServer = ThreadCount();
    MakeTapi();
    CallLog log;
    auto connection = Open(log);
    ASSERT_TRUE(connection->MakeCall(AnsweredNumber));
    EXPECT_TRUE(connection->HasCall());
    ASSERT_TRUE(Wait([&] { return log.States.size() == 2; }));
    EXPECT_EQ(log.States, (std::vector<int>{1, 2}));
    EXPECT_EQ(log.Console, (std::vector<std::string>{"Набор номера", "Ожидание ответа",
                                                     "Соединение установлено"}));
    // The modem's own log shows the dial string it received.
    EXPECT_TRUE(modem->Logged("dialling 84951234567"));

    // The lent descriptor carries the device's bytes.
    channels::DataLease lease = connection->TakeDataHandle();
    ASSERT_TRUE(lease);
    // The descriptor is lent once per call; a second take gives an empty lease.
    EXPECT_FALSE(connection->TakeDataHandle()) << "lent once";
    const auto request = SimulatedModem::ReadRequest();
    ASSERT_EQ(::write(lease.Fd(), request.data(), request.size()),
              static_cast<ssize_t>(request.size()));
    std::vector<std::uint8_t> reply;
    const auto expected = modem->ExpectedReply();
    // Polls in turns of up to 100 ms, at most 100 turns, until as many bytes as the expected reply
    // have come, since the reply may arrive over several reads.
    for (int turn = 0; turn < 100 && reply.size() < expected.size(); ++turn) {
        pollfd item{lease.Fd(), POLLIN, 0};
        if (::poll(&item, 1, 100) == 1) {
            std::uint8_t buffer[64];
            const ssize_t got = ::read(lease.Fd(), buffer, sizeof buffer);
            ASSERT_GT(got, 0);
            reply.insert(reply.end(), buffer, buffer + got);
        }
    }
    EXPECT_EQ(reply, expected);

    // The hang-up waits for the lease, then escapes and says ATH.
    connection->HangUp();
    // The line reads as closed at once, though the call goes on until the lease is given back.
    EXPECT_FALSE(connection->IsLineOpen());
    // Waits longer than two guard times plus margin, so that ATH would have been sent by now had
    // the held lease not stopped it.
    loop.RunFor(2 * std::chrono::milliseconds(SimGuardTimeMs) + 300ms);
    EXPECT_FALSE(modem->Logged("call ended by ATH")) << "the line is still lent";
    EXPECT_EQ(tapi->ActiveCalls(), 1);
    lease.Release();
    EXPECT_TRUE(Wait([&] { return modem->Logged("call ended by ATH"); }));
    EXPECT_TRUE(Wait([&] { return tapi->ActiveCalls() == 0; }));
    EXPECT_EQ(SettledThreadCount(withServer), withServer);
    // After HangUp this connection gets no further state, not even the end state.
    EXPECT_EQ(log.States.size(), 2u) << "no event after the hang-up";
}

TEST_F(ModemCall, BusyLineIsReportedAndTheCallEnds) {
    MakeTapi();
    CallLog log;
    auto connection = Open(log);
    ASSERT_TRUE(connection->MakeCall(BusyNumber));
    ASSERT_TRUE(Wait([&] { return log.Ended(); }));
    // A busy call goes from dialling straight to ended and is never connected.
    EXPECT_EQ(log.States, (std::vector<int>{1, 0}));
    EXPECT_EQ(log.Console, (std::vector<std::string>{"Набор номера", "Ожидание ответа",
                                                     "Линия занята", "Соединение разорвано"}));
    EXPECT_FALSE(connection->IsLineOpen()) << "the ended call released the line";
    EXPECT_FALSE(connection->TakeDataHandle());
    // The connection and the modem go first so that ExpectAllEnded can compare with the baseline
    // taken before the modem existed.
    connection.reset();
    modem.reset();
    ExpectAllEnded();
}

TEST_F(ModemCall, CallsThatAreNotAnsweredSayWhyBeforeTheyEnd) {
    const struct {
        const char* Number;
        const char* Why;
    } cases[] = {
        {NoAnswerNumber, channels::text::NoAnswer},
        {NoCarrierNumber, channels::text::NoCarrier},
        {NoDialtoneNumber, channels::text::NoDialtone},
    };
    MakeTapi();
    for (const auto& c : cases) {
        CallLog log;
        auto connection = Open(log);
        ASSERT_TRUE(connection->MakeCall(c.Number));
        ASSERT_TRUE(Wait([&] { return log.Ended(); })) << c.Number;
        ASSERT_GE(log.Console.size(), 2u);
        // The reason is the text just before the closing text.
        EXPECT_EQ(log.Console[log.Console.size() - 2], c.Why);
        EXPECT_EQ(log.Console.back(), "Соединение разорвано");
        EXPECT_EQ(log.States, (std::vector<int>{1, 0}));
        // Each case waits for the line to be free before the next call on the same service.
        ASSERT_TRUE(Wait([&] { return tapi->ActiveCalls() == 0; })) << "the line is free again";
    }
    modem.reset();
    ExpectAllEnded();
}

TEST_F(ModemCall, FarEndHangingUpEndsTheCall) {
    MakeTapi();
    CallLog log;
    auto connection = Connected(log);
    channels::DataLease lease = connection->TakeDataHandle();
    ASSERT_TRUE(lease);
    modem->LoseCarrier();
    ASSERT_TRUE(Wait([&] { return log.Ended(); }));
    EXPECT_EQ(log.Console.back(), "Соединение разорвано");
    EXPECT_FALSE(connection->IsLineOpen());
    // No events are asked for, yet poll still reports POLLHUP; that shows the lent descriptor lost
    // its far side along with the carrier.
    pollfd item{lease.Fd(), 0, 0};
    EXPECT_EQ(::poll(&item, 1, 0), 1);
    EXPECT_TRUE(item.revents & POLLHUP) << "the lent line has hung up too";
    lease.Release();
    connection.reset();
    modem.reset();
    ExpectAllEnded();
}

TEST_F(ModemCall, HangingUpWhileDiallingAbortsTheCallAtOnce) {
    modem = std::make_unique<SimulatedModem>(60000); // answers only after a minute
    MakeTapi();
    CallLog log;
    auto connection = Open(log);
    ASSERT_TRUE(connection->MakeCall(AnsweredNumber));
    ASSERT_TRUE(Wait([&] { return log.States.size() == 1; }));
    // The call state may be reported before the dial command reaches the modem.
    ASSERT_TRUE(Wait([&] { return modem->Logged("dialling 8"); }));
    connection->HangUp();
    // The hang-up aborts the dialling without waiting for the minute-long answer.
    EXPECT_TRUE(Wait([&] { return tapi->ActiveCalls() == 0; }));
    EXPECT_TRUE(Wait([&] { return modem->Logged("dialling aborted"); }));
    loop.RunFor(50ms);
    // After the abort only the dialling state was ever reported, with no end state to follow.
    EXPECT_EQ(log.States, (std::vector<int>{1}));
    connection.reset();
    modem.reset();
    ExpectAllEnded();
}

TEST_F(ModemCall, ANewCallOnALineStillHangingUpWaitsItsTurn) {
    MakeTapi();
    CallLog first;
    auto one = Connected(first);
    one->HangUp(); // the escape takes two guard times

    CallLog second;
    auto two = Open(second);
    ASSERT_TRUE(two->MakeCall(AnsweredNumber));
    ASSERT_TRUE(Wait([&] { return second.States.size() == 2; }));
    // The second call first reports that it is waiting for the line, and connects only once the
    // first call has sent ATH.
    EXPECT_EQ(second.Console.front(), channels::text::LineBusyWaiting);
    EXPECT_EQ(second.States, (std::vector<int>{1, 2}));
    EXPECT_TRUE(modem->Logged("call ended by ATH")) << "the first call was over before";
    two.reset();
    one.reset();
    modem.reset();
    ExpectAllEnded();
}

TEST_F(ModemCall, ALineThatCannotBeOpenedSaysWhyAndStartsNothing) {
    channels::ModemLineConfig missing;
    missing.Name = "Нет такого";
    // A path in the temporary folder that does not exist, and /dev/null, which opens but is not a
    // modem line.
    missing.Device = ::testing::TempDir() + "no-such-modem";
    channels::ModemLineConfig notTerminal;
    notTerminal.Name = "Файл";
    notTerminal.Device = "/dev/null";
    MakeTapi({missing, notTerminal});
    for (int index : {0, 1}) {
        CallLog log;
        TTapiConnection connection(tapi.get());
        log.Listen(connection);
        EXPECT_FALSE(connection.OpenLine(index));
        EXPECT_EQ(connection.LastError(), channels::text::LineOpenFailed);
        ASSERT_EQ(log.Console.size(), 1u);
        // The single console text names the device of the line that failed.
        EXPECT_NE(log.Console[0].find(tapi->GetLine(index)->Device), std::string::npos);
        EXPECT_FALSE(connection.IsLineOpen());
        // A call cannot be placed before a line is open.
        EXPECT_FALSE(connection.MakeCall(AnsweredNumber));
    }
    TTapiConnection beyond(tapi.get());
    // Indexes past either end of the two lines, and a connection with no service, are refused.
    EXPECT_FALSE(beyond.OpenLine(2));
    EXPECT_FALSE(beyond.OpenLine(-1));
    TTapiConnection orphan(nullptr);
    EXPECT_FALSE(orphan.OpenLine(0));
    // None of the refused opens or calls left an active call behind.
    EXPECT_EQ(tapi->ActiveCalls(), 0);
}

TEST_F(ModemCall, ALineAnotherProgramHoldsIsRefusedNamingTheHolderAndACallHoldsItsOwnLocks) {
    namespace fs = std::filesystem;
    const std::string device = modem->Line().Device;
    const fs::path lockFile = comprt::DefaultLockFolder() / comprt::LockFileName(device);
    // A live process other than this one, whose pid goes into the lock file.
    support::ChildProcess sleeper("/bin/sleep", {"600"});
    ASSERT_GT(sleeper.Pid, 0);
    MakeTapi();
    // What another program (root's too) holds: the serial programs' flock on
    // the device (this process through another open description conflicts
    // as another process would), or their lock file.
    struct Holder {
        const char* name;
        pid_t pid;
        std::function<std::function<void()>()> take; // returns how to let go
    };
    const Holder holders[] = {
        {"flock", ::getpid(),
         [&]() -> std::function<void()> {
             // Kept open until letGo runs, because closing it drops the flock.
             const int other = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
             EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
             return [other] { ::close(other); };
         }},
        {"lock file", sleeper.Pid,
         [&]() -> std::function<void()> {
             // Writes the sleeper's pid right-aligned in a ten-character field, followed by a
             // newline.
             std::ofstream(lockFile) << std::setw(10) << sleeper.Pid << '\n';
             // Captures by reference; lockFile is a local of the test and outlives every call of
             // letGo.
             return [&] { fs::remove(lockFile); };
         }},
    };
    for (const Holder& holder : holders) {
        SCOPED_TRACE(holder.name);
        const std::function<void()> letGo = holder.take();
        CallLog log;
        TTapiConnection connection(tapi.get());
        log.Listen(connection);
        EXPECT_FALSE(connection.OpenLine(0));
        // Let go before the checks, so that a failing expectation cannot leave the line held for
        // the next holder or for the call below.
        letGo();
        EXPECT_EQ(connection.LastError(), channels::text::LineOpenFailed);
        ASSERT_EQ(log.Console.size(), 1u);
        EXPECT_NE(log.Console[0].find(device), std::string::npos) << log.Console[0];
        // The text must name the device and the holder's pid, which is this process for the flock
        // and the sleeper for the lock file.
        EXPECT_NE(log.Console[0].find("порт занят (процесс " + std::to_string(holder.pid)),
                  std::string::npos)
            << log.Console[0];
    }
    {
        // Scoped so the connection is destroyed here, which ends the call before the final wait.
        CallLog log;
        auto connection = Connected(log);
        EXPECT_TRUE(connection->IsLineOpen());
        ASSERT_TRUE(fs::exists(lockFile)) << "the call holds the line's lock file";
        std::ifstream in(lockFile);
        pid_t owner = 0;
        in >> owner;
        // While the call is up, the lock file names this process.
        EXPECT_EQ(owner, ::getpid());
    }
    EXPECT_TRUE(Wait([&] { return !fs::exists(lockFile); })) << "let go once the call has ended";
}

TEST_F(ModemCall, ANumberThatCannotBeDialledPlacesNoCall) {
    MakeTapi();
    CallLog log;
    auto connection = Open(log);
    // 81 digits exceed the 80-character limit, and the error names the limit.
    EXPECT_FALSE(connection->MakeCall(std::string(81, '1')));
    EXPECT_NE(connection->LastError().find("80"), std::string::npos);
    EXPECT_FALSE(connection->MakeCall("12#x"));
    EXPECT_FALSE(connection->HasCall());
    loop.RunFor(300ms);
    // Neither refusal reported a state or reached the modem, even after the loop has run.
    EXPECT_TRUE(log.States.empty());
    EXPECT_FALSE(modem->Logged("dialling"));
    connection.reset();
    modem.reset();
    ExpectAllEnded();
}

// A modem that never answers: the master side of a pseudo-terminal that
// nobody reads.
struct DeafModem {
    // Throws if any step fails. The master stays open for the object's lifetime, which keeps the
    // slave path from ptsname usable as a device.
    DeafModem() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
            throw std::runtime_error("pseudo-terminal");
        }
        path = ::ptsname(master);
    }
    ~DeafModem() { ::close(master); }
    int master;
    std::string path;
};

TEST_F(ModemCall, AModemThatDoesNotAnswerOrRefusesTheInitEndsTheCallWithTheReason) {
    DeafModem deaf;
    channels::ModemLineConfig silent;
    silent.Name = "Молчит";
    silent.Device = deaf.path;
    channels::ModemLineConfig refusing = modem->Line("Отказ");
    refusing.Init = "G1"; // no modem command
    MakeTapi({silent, refusing});
    const struct {
        int Index;
        std::string Why;
    } cases[] = {{0, channels::text::ModemSilent}, {1, "Модем не принял команду «ATG1»"}};
    for (const auto& c : cases) {
        CallLog log;
        TTapiConnection connection(tapi.get());
        log.Listen(connection);
        ASSERT_TRUE(connection.OpenLine(c.Index));
        ASSERT_TRUE(connection.MakeCall(AnsweredNumber));
        ASSERT_TRUE(Wait([&] { return log.Ended(); })) << c.Index;
        // Both failures give three texts: the call-failed text, the reason, then the closing text.
        EXPECT_EQ(log.Console, (std::vector<std::string>{channels::text::TapiCallFailed, c.Why,
                                                         "Соединение разорвано"}));
        EXPECT_EQ(log.States, (std::vector<int>{0})) << "never dialled";
    }
    modem.reset();
    ExpectAllEnded();
}

TEST_F(ModemCall, TheServiceListsPortsAndTheUsersLinesFromTheStore) {
    // The pid in the name keeps separate runs apart; any file left by an earlier run is removed
    // first.
    const std::string file =
        ::testing::TempDir() + "rx58-modem-store-" + std::to_string(::getpid()) + ".reg";
    std::filesystem::remove(file);
    persistence::SettingsStore store(file);
    ASSERT_TRUE(store.Update([&](persistence::RegistryDocument& document) {
        const std::string key = std::string(persistence::ModemsKey) + "\\Стенд";
        document.Set(key, persistence::ModemDeviceValue, persistence::TextValue(modem->Path()));
        document.Set(key, persistence::ModemInitValue, persistence::TextValue("ATX4"));
    }));
    // The given serial port is listed first and the stored line after it, so the stored line has
    // index 1.
    tapi = tasks::MakeProgramTapi(loop, store, {{"COM1", "/dev/ttyS0"}});
    ASSERT_EQ(tapi->GetDeviceCount(), 2);
    EXPECT_EQ(tapi->GetDeviceName(0), "COM1");
    EXPECT_EQ(tapi->GetDeviceName(1), "Стенд");
    // An index past the end gives an empty name, and an unknown id gives -1.
    EXPECT_EQ(tapi->GetDeviceName(2), "");
    EXPECT_EQ(tapi->FindDevice("Стенд"), 1);
    EXPECT_EQ(tapi->FindDevice("стенд"), -1) << "names match exactly";
    EXPECT_EQ(tapi->GetDeviceId(1), 1);
    EXPECT_EQ(tapi->GetDeviceId(5), -1);
    EXPECT_EQ(tapi->GetLine(1)->Init, "ATX4");

    // The user's init string is sent before the call.
    CallLog log;
    TTapiConnection connection(tapi.get());
    log.Listen(connection);
    ASSERT_TRUE(connection.OpenLine(1));
    // A busy number ends the call without connecting, which is enough to show that the stored init
    // string did not stop the dialling.
    ASSERT_TRUE(connection.MakeCall(BusyNumber));
    ASSERT_TRUE(Wait([&] { return log.Ended(); }));
    EXPECT_TRUE(log.Said("Линия занята"));
    std::filesystem::remove(file);
}

TEST(TapiVault, KeepsTheFirstServiceAndStaysEmptyWhenMakingItFails) {
    platform::EventLoop loop;
    TTapiVault vault;
    EXPECT_TRUE(vault.IsEmpty());
    // A factory that throws, or no factory at all, reports false and leaves the vault empty.
    EXPECT_FALSE(vault.Make([]() -> std::unique_ptr<TTapi> { throw std::runtime_error("x"); }));
    EXPECT_TRUE(vault.IsEmpty());
    EXPECT_FALSE(vault.Make(nullptr));
    EXPECT_TRUE(vault.Make(
        [&] { return std::make_unique<TTapi>(loop, std::vector<channels::ModemLineConfig>{}); }));
    TTapi* first = vault.Get();
    // A second Make reports success but keeps the first service.
    EXPECT_TRUE(vault.Make(
        [&] { return std::make_unique<TTapi>(loop, std::vector<channels::ModemLineConfig>{}); }));
    EXPECT_EQ(vault.Get(), first);
    vault.Clear();
    EXPECT_TRUE(vault.IsEmpty());
}

TEST(TapiService, ConnectionsOutlivingTheServiceAreDetachedNotDeleted) {
    platform::EventLoop loop;
    SimulatedModem modem;
    auto tapi = std::make_unique<TTapi>(loop, std::vector<channels::ModemLineConfig>{modem.Line()});
    TTapiConnection connection(tapi.get());
    ASSERT_TRUE(connection.OpenLine(0));
    ASSERT_TRUE(connection.MakeCall(AnsweredNumber));
    // The service is destroyed while a call is placed. The connection survives with no owner and a
    // closed line, and it can no longer open one.
    tapi.reset();
    EXPECT_EQ(connection.GetOwner(), nullptr);
    EXPECT_FALSE(connection.IsLineOpen());
    EXPECT_FALSE(connection.OpenLine(0));
}

} // namespace
} // namespace modemtest
