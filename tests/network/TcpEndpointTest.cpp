#include "channels/network/TcpEndpoint.h"

#include <gtest/gtest.h>

// An adapter's address is shown as the user writes it, so that a text taken
// from a log or a table can be given back to --tcp or a route as it stands.
namespace {

struct EndpointCase {
    channels::TcpEndpoint Endpoint;
    std::string Text;
};

TEST(TcpEndpoint, TheTextOfAnEndpointReadsBackToTheSameEndpoint) {
    const EndpointCase cases[] = {
        {{"10.0.0.5", 4001}, "10.0.0.5:4001"},
        {{"adapter-3.local", 1}, "adapter-3.local:1"},
        {{"fe80::1", 4002}, "[fe80::1]:4002"},
        {{"::1", 65535}, "[::1]:65535"},
    };
    for (const EndpointCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(channels::TcpEndpointText(c.Endpoint), c.Text);
        channels::TcpEndpoint back;
        ASSERT_EQ(channels::ParseTcpEndpoint(c.Text, back), "");
        EXPECT_EQ(back.Host, c.Endpoint.Host);
        EXPECT_EQ(back.Port, c.Endpoint.Port);
    }
}

} // namespace
