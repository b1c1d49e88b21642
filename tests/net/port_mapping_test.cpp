// The port-mapping thread against a gateway on 127.0.0.1: no gateway at all, gateways that map, refuse or forget
// the port, and a host that stops at once. Discovery goes to the loopback interface only (the test hook).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/internal/port_mapping.h"
#include "tests/net/fake_gateway.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_thread.h"
#include "tests/support/wait_until.h"

namespace {

using qvtest::FakeGateway;
using Lines = std::vector<std::string>;
using Arguments = std::map<std::string, std::string>;

constexpr uint16_t gamePort = 24701;
// With the hook discovery takes about four seconds without a gateway and one with it; a wait this long has failed.
constexpr std::chrono::seconds settleLimit{30};

class PortMappingTest : public testing::Test {
protected:
    void SetUp() override { setenv("QUORVANE_TEST_UPNP_LOOPBACK", "1", 1); }
    void TearDown() override { unsetenv("QUORVANE_TEST_UPNP_LOOPBACK"); }

    // Destroys the mapping on a helper thread: a destructor that never returns fails the test instead of hanging it.
    static void destroy(std::unique_ptr<PortMapping>& mapping)
    {
        qvtest::TestThread destroyer([&] { mapping.reset(); });
        EXPECT_TRUE(destroyer.endsWithin(settleLimit)) << "the port mapping's destructor did not return";
        destroyer.join();
    }

    static std::vector<Arguments> callsOf(const FakeGateway& gateway, const std::string& action)
    {
        std::vector<Arguments> found;
        for (const FakeGateway::Call& call : gateway.calls())
            if (call.action == action)
                found.push_back(call.arguments);
        return found;
    }
};

TEST_F(PortMappingTest, WithoutAGatewayTheThreadLogsOneLineAndEnds)
{
    for (const bool stopAtOnce : {false, true}) {
        SCOPED_TRACE(stopAtOnce ? "stopped during discovery" : "stopped after the thread ended");
        FakeGateway gateway(FakeGateway::Mode::silent);
        ASSERT_EQ(gateway.problem(), "");
        qvtest::LogCapture log;
        auto mapping = std::make_unique<PortMapping>(gamePort);
        if (!stopAtOnce) {
            EXPECT_TRUE(qvtest::waitUntil([&] { return !log.lines().empty(); }, settleLimit));
        }
        destroy(mapping);
        EXPECT_EQ(log.lines(), Lines{"No UPnP gateway found\n"});
        EXPECT_TRUE(qvtest::waitUntil([&] { return gateway.searches() > 0; }, settleLimit))
            << "discovery did not search on 127.0.0.1";
    }
}

// A gateway that maps the port keeps the mapping while the game hosts and loses it when the host stops; one that
// refuses is never asked to remove a mapping that is another machine's.
TEST_F(PortMappingTest, TheMappingLastsWhileTheGameHosts)
{
    const std::string port = std::to_string(gamePort);
    const std::string external = FakeGateway::externalAddress;
    const std::string mappedLine = "External " + external + ":" + port + " UDP => Internal 127.0.0.1:" + port + "\n";
    const Arguments ours = {{port, "127.0.0.1:" + port}};
    struct Case {
        const char* name;
        FakeGateway::Mode mode;
        Lines whileHosting; // after the gateway's and the addresses' lines
        Arguments mappedWhileHosting;
        Lines atStop;
        size_t removals;
    };
    const Case cases[] = {
        {"maps", FakeGateway::Mode::maps, {mappedLine}, ours, {}, 1},
        {"refuses",
         FakeGateway::Mode::refuses,
         {"UPNP_AddPortMapping(" + port + ", " + port + ", 127.0.0.1) failed: code 718 (ConflictInMappingEntry)\n",
          "External " + external + ":" + port + " UDP => Internal 127.0.0.2:" + port + "\n"},
         {},
         {},
         0},
        {"forgets",
         FakeGateway::Mode::forgets,
         {mappedLine},
         ours,
         {"UPNP_DeletePortMapping(" + port + ") failed: code 714 (NoSuchEntryInArray)\n"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeGateway gateway(c.mode);
        ASSERT_EQ(gateway.problem(), "");
        qvtest::LogCapture log;
        auto mapping = std::make_unique<PortMapping>(gamePort);

        Lines expected = {"Valid IGD: " + gateway.controlUrl() + "\n", "Local IP: 127.0.0.1\n",
                          "External IP: " + external + "\n"};
        expected.insert(expected.end(), c.whileHosting.begin(), c.whileHosting.end());
        ASSERT_TRUE(qvtest::waitUntil([&] { return log.lines().size() >= expected.size(); }, settleLimit))
            << log.text();
        EXPECT_EQ(log.lines(), expected);
        EXPECT_EQ(gateway.mappings(), c.mappedWhileHosting);
        const std::vector<Arguments> added = callsOf(gateway, "AddPortMapping");
        ASSERT_EQ(added.size(), 1u);
        for (const auto& [name, value] : Arguments{{"NewExternalPort", port}, {"NewInternalPort", port},
                                                   {"NewInternalClient", "127.0.0.1"}, {"NewProtocol", "UDP"},
                                                   {"NewRemoteHost", ""}, {"NewLeaseDuration", "0"}})
            EXPECT_EQ(added[0].count(name) ? added[0].at(name) : "(absent)", value) << name;
        EXPECT_TRUE(callsOf(gateway, "DeletePortMapping").empty()) << "removed while the game still hosts";

        destroy(mapping);
        expected.insert(expected.end(), c.atStop.begin(), c.atStop.end());
        EXPECT_EQ(log.lines(), expected);
        EXPECT_TRUE(gateway.mappings().empty()) << "the mapping outlived the host";
        const std::vector<Arguments> removed = callsOf(gateway, "DeletePortMapping");
        ASSERT_EQ(removed.size(), c.removals);
        const Arguments removal = {{"NewExternalPort", port}, {"NewProtocol", "UDP"}, {"NewRemoteHost", ""}};
        if (!removed.empty()) {
            EXPECT_EQ(removed[0], removal);
        }
    }
}

// However far the thread got when the host stopped, nothing it added stays on the gateway.
TEST_F(PortMappingTest, StoppingAtOnceLeavesNoMapping)
{
    FakeGateway gateway(FakeGateway::Mode::maps);
    ASSERT_EQ(gateway.problem(), "");
    auto mapping = std::make_unique<PortMapping>(gamePort);
    destroy(mapping);
    EXPECT_TRUE(gateway.mappings().empty());
    EXPECT_EQ(callsOf(gateway, "AddPortMapping").size(), callsOf(gateway, "DeletePortMapping").size());
}

}
