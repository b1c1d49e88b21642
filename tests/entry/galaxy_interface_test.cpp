// The galaxy's own interface in a small game: the orders the right-click menu offers for pairs of selection and
// target, a chosen order as the ship's order list reads it back, and the tooltip, the selection panel, the menu of
// orders and the escape menu opened and closed over every kind of object without a script exception.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tests/entry/interface_probe.h"

namespace {

// The comma-separated keys after "<label>: " in the probe's lines; the line must be there.
std::vector<std::string> offered(const qvtest::ProbeRun& run, const std::string& label)
{
    const std::string head = label + ": ";
    const auto line = std::find_if(run.lines.begin(), run.lines.end(),
                                   [&](const std::string& l) { return l.rfind(head, 0) == 0; });
    if (line == run.lines.end()) {
        ADD_FAILURE() << "no line " << label;
        return {};
    }
    std::vector<std::string> keys;
    std::stringstream rest(line->substr(head.size()));
    for (std::string key; std::getline(rest, key, ',');)
        keys.push_back(key);
    return keys;
}

bool has(const std::vector<std::string>& keys, const std::string& key)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

bool hasLine(const qvtest::ProbeRun& run, const std::string& line)
{
    return std::find(run.lines.begin(), run.lines.end(), line) != run.lines.end();
}

class GalaxyInterface : public testing::Test {
protected:
    static void SetUpTestSuite() { run = new qvtest::ProbeRun(qvtest::runInterfaceProbe(qvtest::probeFile("entry", "galaxy_orders.as"))); }
    static void TearDownTestSuite()
    {
        delete run;
        run = nullptr;
    }
    static qvtest::ProbeRun* run;
};

qvtest::ProbeRun* GalaxyInterface::run = nullptr;

TEST_F(GalaxyInterface, TheMenuOffersTheOrdersThatFitTheSelectionAndTarget)
{
    ASSERT_TRUE(run->done) << run->log;
    struct Case {
        const char* pair;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        {"ship on free planet", {"move", "go_to_system"}, {"attack", "guard", "dock", "rally", "form_fleet"}},
        {"ship on home", {"move", "go_to_system", "guard"}, {"attack", "colonise", "rally"}},
        {"ship on system", {"go_to_system"}, {"move", "guard", "attack"}},
        {"home on free planet", {"rally"}, {"move", "go_to_system", "park", "form_fleet"}},
        {"two ships on home", {"move", "form_fleet"}, {"rally", "attack"}},
        {"nothing on home", {}, {"move", "go_to_system", "rally", "clear_orders"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pair);
        const std::vector<std::string> keys = offered(*run, c.pair);
        for (const std::string& key : c.present)
            EXPECT_TRUE(has(keys, key)) << key;
        for (const std::string& key : c.absent)
            EXPECT_FALSE(has(keys, key)) << key;
    }
}

TEST_F(GalaxyInterface, AChosenOrderIsTheShipsOrderAndClearingRemovesIt)
{
    ASSERT_TRUE(run->done) << run->log;
    EXPECT_TRUE(hasLine(*run, "move gives a goto order true")) << run->log;
    EXPECT_TRUE(hasLine(*run, "cleared to 0")) << run->log;
}

TEST_F(GalaxyInterface, WindowsOpenAndCloseOverEveryKindWithoutAScriptException)
{
    ASSERT_TRUE(run->done) << run->log;
    EXPECT_TRUE(hasLine(*run, "windows shown for 5 kinds")) << run->log;
    EXPECT_EQ(run->log.find("Script Exception"), std::string::npos) << run->log;
}

} // namespace
