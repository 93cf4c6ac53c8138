// The rx58sim program as a technician runs it: it prints where to connect,
// serves, and ends cleanly on a signal.

#include "SimProbe.h"
#include "support/ChildProcess.h"

#include <csignal>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// Binds ChildProcess to the rx58sim executable, so the tests pass only its arguments.
class Child : public support::ChildProcess {
public:
    explicit Child(const std::vector<std::string>& args) : ChildProcess(RX58SIM_PATH, args) {}
};

} // namespace

TEST(Executable, ServesOnTcpLogsExchangesAndEndsOnSigterm) {
    // --tcp 0 lets the system pick a free port, and the program prints the endpoint as its first
    // output line. -v logs each exchange to stderr.
    Child child({"--tcp", "0", "--edition", "2", "--address", "5", "-v"});
    ASSERT_GT(child.Pid, 0);
    const std::string endpoint = child.TakeOutputLine(10s);
    ASSERT_EQ(endpoint.rfind("127.0.0.1:", 0), 0u) << endpoint;
    simtest::TestClient client;
    ASSERT_TRUE(client.OpenTcp(endpoint));
    simtest::SimProbe probe(client, 5);
    const simtest::Answer ident = probe.Ident();
    // Frame[9] of the 13-byte identification answer must match --edition 2.
    ASSERT_EQ(ident.Frame.size(), 13u);
    EXPECT_EQ(ident.Frame[9], 2);
    const std::string logged = child.TakeErrorLine(10s);
    EXPECT_NE(logged.find("0x11 identification -> version 2"), std::string::npos) << logged;
    ::kill(child.Pid, SIGTERM);
    // SIGTERM ends it with status 0.
    EXPECT_EQ(child.Wait(10s), 0);
}

TEST(Executable, ABadOptionEndsWithTheReasonAndExitCode2) {
    Child child({"--edition", "5"});
    ASSERT_GT(child.Pid, 0);
    const std::string reason = child.TakeErrorLine(10s);
    EXPECT_EQ(reason, "rx58sim: недопустимое значение параметра --edition: 5");
    EXPECT_EQ(child.TakeErrorLine(10s), "Справка: rx58sim --help");
    // An empty string means no further line came.
    EXPECT_EQ(child.TakeErrorLine(10s), "") << "the one error, not the whole usage";
    EXPECT_EQ(child.Wait(10s), 2);
}
