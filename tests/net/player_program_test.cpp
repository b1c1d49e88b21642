// End to end: a joined player plays by mouse and the host applies what it does. Two copies of the real program, each
// under its own X server: one hosts, the other joins and plays its lobby row's empire. On the joiner its ships are
// boxed around its homeworld (where its view starts) and sent off by a right click, a research target is clicked in
// the research window, a design is saved in the designer and war is declared in the diplomacy window; the host's
// state digest (asked of the running program) shows each. The host then asks for peace: the war holds until the
// joiner accepts in its window, and then both end it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "tests/net/loopback.h"
#include "tests/net/program_copy.h"
#include "tests/support/wait_until.h"

using namespace std::chrono_literals;

namespace {

using namespace nettest;

std::filesystem::path digestPath(const ProgramCopy& copy) { return copy.home.path() / "digest.txt"; }

// The running program's digest of this moment: the request file is made, and the digest read once the program has
// written it and removed the request. Empty when it never came.
std::string askDigest(ProgramCopy& copy)
{
    const std::filesystem::path digest = digestPath(copy), request = digest.string() + ".request";
    const size_t from = copy.driver.readLog().size();
    qvtest::writeFileBytes(request, "");
    if (!copy.driver.logged("State digest: written", 60s, from) || !qvtest::waitUntil([&] {
            std::this_thread::sleep_for(50ms);
            return !std::filesystem::exists(request);
        }, 10s))
        return {};
    return qvtest::readFileBytes(digest);
}

// Asks for digests until one holds the condition; the last digest read is left in `digest`.
template <class Condition>
bool digestUntil(ProgramCopy& copy, std::string& digest, Condition&& condition, std::chrono::seconds limit)
{
    return qvtest::waitUntil([&] {
        std::this_thread::sleep_for(300ms);
        digest = askDigest(copy);
        return !digest.empty() && condition(digest);
    }, limit);
}

bool hasLine(const std::string& digest, const std::string& line)
{
    return ("\n" + digest).find("\n" + line + "\n") != std::string::npos;
}

// The empires that have statistics lines in a digest (a client writes only its own).
std::set<unsigned> empiresOf(const std::string& digest)
{
    static const std::regex stat("(^|\n)empire (\\d+) stat ");
    std::set<unsigned> ids;
    for (std::sregex_iterator it(digest.begin(), digest.end(), stat), end; it != end; ++it)
        ids.insert(unsigned(std::stoul((*it)[2])));
    return ids;
}

// The research target of the empire in a digest; empty for none.
std::string researchTarget(const std::string& digest, unsigned id)
{
    const std::regex target("(^|\n)empire " + std::to_string(id) + " research target (\\S+) link");
    std::smatch m;
    return std::regex_search(digest, m, target) ? m[2].str() : std::string();
}

std::string relationLine(unsigned of, unsigned to, bool war)
{
    return "empire " + std::to_string(of) + " relation " + std::to_string(to) + " allied 0 war " + (war ? "1" : "0");
}

// The object line of the UID ("<uid> kind ..."); empty when the digest has none.
std::string objectLine(const std::string& digest, unsigned uid)
{
    const std::string head = "\n" + std::to_string(uid) + " kind ";
    const std::string text = "\n" + digest;
    const size_t at = text.find(head);
    return at == std::string::npos ? std::string() : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
}

// The orders of each ship the empire owns, by UID: the order part of its "object" line (", <kind> target ..." for
// each order), empty for a ship without one.
std::map<unsigned, std::string> shipOrders(const std::string& digest, unsigned owner)
{
    static const std::regex ship("(^|\n)(\\d+) kind \\d+ owner (\\d+) in \\d+ design ");
    static const std::regex orders("(^|\n)object (\\d+) queue \\d+ orders \\d+([^\n]*)");
    std::map<unsigned, std::string> ships;
    for (std::sregex_iterator it(digest.begin(), digest.end(), ship), end; it != end; ++it)
        if (unsigned(std::stoul((*it)[3])) == owner)
            ships[unsigned(std::stoul((*it)[2]))] = "";
    for (std::sregex_iterator it(digest.begin(), digest.end(), orders), end; it != end; ++it)
        if (const auto found = ships.find(unsigned(std::stoul((*it)[2]))); found != ships.end())
            found->second = (*it)[3];
    return ships;
}

// The player's own orders in an order part (not its automation's), each ", <kind> target <target>".
std::set<std::string> givenOrders(const std::string& orders)
{
    std::set<std::string> given;
    std::istringstream parts(orders);
    for (std::string part; std::getline(parts, part, ',');)
        if (part.find(" automation ") == std::string::npos && part.find(" target ") != std::string::npos &&
            part.find(" target none") == std::string::npos)
            given.insert(part);
    return given;
}

bool lit(const qvtest::XwdImage& s, int cx, int cy)
{
    int n = 0;
    for (int py = cy - 6; py < cy + 6; ++py)
        for (int px = cx - 6; px < cx + 6; ++px) {
            const qvtest::Rgb p = s.at(px, py);
            n += p.r + p.g + p.b > 90;
        }
    return n > 40;
}

class PlayerProgram : public testing::Test {
protected:
    void SetUp() override
    {
        port = nettest::freeUdpPort();
        ASSERT_NE(port, 0);
        QV_NEED_X_SERVER(host.x);
        QV_NEED_X_SERVER(joiner.x);
        for (ProgramCopy* copy : {&host, &joiner}) {
            copy->environment.erase("QUORVANE_TEST_TRANSFER_PAUSE_MS");
            copy->environment["QUORVANE_TEST_STATE_DIGEST"] = digestPath(*copy).string();
            copy->environment["QUORVANE_TEST_UI_RECTS"] = "1";
        }
        host.environment["QUORVANE_TEST_SEED"] = "4242";
        ASSERT_TRUE(host.start()) << host.driver.readLog();
        ASSERT_TRUE(joiner.start()) << joiner.driver.readLog();

        // The host opens its lobby, the joiner joins it and takes the second row, the host plays.
        host.hostGame(port);
        ASSERT_TRUE(host.driver.logged("Lobby opened", 30s)) << host.driver.text();
        joiner.joinGame(port);
        ASSERT_TRUE(host.driver.logged("New player connected from 127.0.0.1|", 30s)) << host.driver.text();
        std::this_thread::sleep_for(2s); // the host's next lobby state names the joiner's row
        host.click(playX, playY);
        ASSERT_TRUE(host.driver.logged("Game started:", 120s)) << host.driver.text();
        ASSERT_TRUE(joiner.driver.logged("Game started:", 180s)) << joiner.driver.text();
        ASSERT_TRUE(joiner.driver.shown("top_bar.pause", 120s)) << joiner.driver.text();
        ASSERT_TRUE(host.driver.shown("top_bar.pause", 120s)) << host.driver.text();

        // Who plays what: the joiner's digest holds only its own empire's lines.
        const std::string joinerDigest = askDigest(joiner), hostDigest = askDigest(host);
        const std::set<unsigned> own = empiresOf(joinerDigest), all = empiresOf(hostDigest);
        ASSERT_EQ(own.size(), 1u) << joinerDigest;
        ASSERT_EQ(all.size(), 2u) << hostDigest;
        joinerEmpire = *own.begin();
        for (unsigned id : all)
            if (id != joinerEmpire)
                hostEmpire = id;
        ASSERT_TRUE(all.count(joinerEmpire)) << hostDigest;
    }
    void TearDown() override
    {
        for (ProgramCopy* copy : {&joiner, &host})
            if (copy->program && copy->window.id != 0) {
                copy->x.closeWindow(copy->window);
                EXPECT_TRUE(copy->program->wait(120s).ended);
            }
    }

    uint16_t port = 0;
    // A limit far beyond the test: a client's digest run starts only past half of it.
    ProgramCopy host{"3600"}, joiner{"3600"};
    unsigned hostEmpire = 0, joinerEmpire = 0;
};

TEST_F(PlayerProgram, AJoinedPlayersClicksBecomeTheHostsOrdersResearchDesignsAndPeace)
{
    qvtest::GameWindowDriver& hand = joiner.driver;
    const std::string& seen = hand.text();
    std::string why, hostDigest, joinerDigest;
    ASSERT_TRUE(qvtest::onGameWindow({"windowfocus", "--sync"}, joiner.x.display()));
    const int midX = joiner.window.width / 2, midY = joiner.window.height / 2;
    qvtest::XwdImage view;
    ASSERT_TRUE(qvtest::screenUntil(joiner.x.display(), joiner.home.path().string(), view,
                                    [&](const qvtest::XwdImage& s) { return lit(s, midX, midY); }, 300ms, 60s, why))
        << "the joiner's homeworld at its view's centre " << why;

    // 1. The joiner's warships boxed from a wider view and sent off by a right click beside the homeworld: the host
    // gives them the order, flies them, and once they stand again both sides place them alike.
    const std::map<unsigned, std::string> ordersBefore = shipOrders(askDigest(host), joinerEmpire);
    ASSERT_FALSE(ordersBefore.empty()) << "the joiner's empire starts with ships";
    ASSERT_TRUE(hand.moveTo(midX, midY));
    ASSERT_TRUE(qvtest::runXdotool({"click", "--repeat", "8", "--delay", "50", "5"}, joiner.x.display()));
    const size_t beforeBox = hand.readLog().size();
    ASSERT_TRUE(hand.dragUntilLogged({{60, 240}, {600, 500}, {joiner.window.width - 60, joiner.window.height - 184}},
                                     "Selection panel: ", beforeBox))
        << "the box selects the joiner's ships\n" << seen;
    const size_t beforeOrder = host.driver.readLog().size();
    ASSERT_TRUE(hand.clickAt(120, 160, "3")); // empty space, far from any system
    // The ship is the one the host names as it takes the click's order: ships also gain orders of their own
    // meanwhile (a design's default order, a ship just built), so a new order alone does not tell which ship the
    // click reached.
    unsigned ship = 0;
    const std::regex orderFrom("Order from empire " + std::to_string(joinerEmpire) + " for object (\\d+)\n");
    EXPECT_TRUE(qvtest::waitUntil([&] {
        std::this_thread::sleep_for(100ms);
        const std::string& log = host.driver.readLog();
        std::smatch named;
        const std::string since = log.substr(beforeOrder);
        if (!std::regex_search(since, named, orderFrom))
            return false;
        ship = unsigned(std::stoul(named[1]));
        return true;
    }, 60s)) << "the host logs the order\n" << host.driver.text();
    std::string order;
    const bool ordered = ship && digestUntil(host, hostDigest, [&](const std::string& digest) {
        const auto orders = shipOrders(digest, joinerEmpire);
        const auto now = orders.find(ship);
        if (now == orders.end())
            return false;
        const auto before = ordersBefore.find(ship);
        const std::set<std::string> old =
            before == ordersBefore.end() ? std::set<std::string>() : givenOrders(before->second);
        for (const std::string& given : givenOrders(now->second))
            if (!old.count(given))
                order = given;
        return !order.empty();
    }, 60s);
    EXPECT_TRUE(ordered) << "the host gives the joiner's ship " << ship << " its order\n" << hostDigest
             << hand.readLog().substr(beforeBox) << "\nthe host:\n" << host.driver.readLog().substr(beforeOrder)
             << "\nthe joiner's digest:\n" << (ordered ? std::string() : askDigest(joiner));
    if (ordered) {
        const std::regex flight("Flight: \\S+ \\S+ " + std::to_string(ship) + " ");
        EXPECT_TRUE(qvtest::waitUntil([&] {
            std::this_thread::sleep_for(300ms);
            const std::string& log = host.driver.readLog();
            return std::regex_search(log.begin() + long(beforeOrder), log.end(), flight);
        }, 60s)) << "the host flies ship " << ship << "\n" << host.driver.text();
        EXPECT_TRUE(digestUntil(host, hostDigest, [&](const std::string& digest) {
            return shipOrders(digest, joinerEmpire)[ship].find(order) == std::string::npos;
        }, 240s)) << "ship " << ship << " carries out" << order << "\n" << hostDigest;
        const std::string hostShip = objectLine(hostDigest, ship);
        EXPECT_FALSE(hostShip.empty());
        EXPECT_TRUE(digestUntil(joiner, joinerDigest, [&](const std::string& digest) {
            return objectLine(digest, ship) == hostShip;
        }, 60s)) << "host: " << hostShip << "\njoiner: " << objectLine(joinerDigest, ship);
    }

    // 2. A technology other than the target, clicked in the joiner's research window, is the host's target for it.
    const std::string targetBefore = researchTarget(askDigest(host), joinerEmpire);
    const size_t beforeResearch = hand.readLog().size();
    ASSERT_TRUE(hand.keyUntilShown("F3", "research")) << seen;
    std::string chosen;
    static const std::regex techMark("UI rect \"research\\.tech:([^\"]+)\": -?\\d+ -?\\d+ \\d+ \\d+\n");
    for (std::sregex_iterator it(seen.begin() + long(beforeResearch), seen.end(), techMark), end; it != end; ++it)
        if ((*it)[1] != targetBefore) {
            chosen = (*it)[1];
            break;
        }
    ASSERT_FALSE(chosen.empty()) << "a technology besides the target shows\n" << seen;
    ASSERT_TRUE(hand.clickMark("research.tech:" + chosen, beforeResearch)) << seen;
    EXPECT_TRUE(digestUntil(host, hostDigest, [&](const std::string& digest) {
        return researchTarget(digest, joinerEmpire) == chosen;
    }, 60s)) << "the host's target for empire " << joinerEmpire << " is " << chosen << "\n" << hostDigest;
    EXPECT_TRUE(hand.escapeUntilHidden("research")) << seen;

    // 3. A design saved in the joiner's designer exists on the host.
    const size_t beforeDesign = hand.readLog().size();
    ASSERT_TRUE(hand.keyUntilShown("F2", "designer")) << seen;
    for (const char* step : {"designer.hull:Hull", "designer.part:Engine", "designer.cell:1,2",
                             "designer.part:Autocannon", "designer.cell:7,1", "designer.name"})
        ASSERT_TRUE(hand.clickMark(step, beforeDesign)) << step << "\n" << seen;
    ASSERT_TRUE(qvtest::runXdotool({"type", "--delay", "50", "Joined Frigate"}, joiner.x.display()));
    ASSERT_TRUE(hand.clickMark("designer.save", beforeDesign)) << seen;
    const std::string designLine = "empire " + std::to_string(joinerEmpire) + " design Joined Frigate obsolete 0";
    EXPECT_TRUE(digestUntil(host, hostDigest, [&](const std::string& digest) { return hasLine(digest, designLine); },
                            60s))
        << designLine << "\n" << hostDigest;
    EXPECT_TRUE(hand.escapeUntilHidden("designer")) << seen;

    // 4. War declared in the joiner's diplomacy window on the host's empire, its only row: at war on both sides.
    const size_t beforeWar = hand.readLog().size();
    ASSERT_TRUE(hand.keyUntilShown("F4", "diplomacy")) << seen;
    const std::optional<qvtest::UiRect> empires = hand.shown("diplomacy.empires", 60s, beforeWar);
    ASSERT_TRUE(empires) << seen;
    ASSERT_TRUE(hand.clickAt(empires->x + 30, empires->y + 8));
    ASSERT_TRUE(hand.clickMark("diplomacy.war", beforeWar)) << seen;
    const auto atWar = [&](const std::string& digest, bool war) {
        return hasLine(digest, relationLine(hostEmpire, joinerEmpire, war)) &&
               hasLine(digest, relationLine(joinerEmpire, hostEmpire, war));
    };
    ASSERT_TRUE(digestUntil(host, hostDigest, [&](const std::string& d) { return atWar(d, true); }, 60s))
        << relationLine(hostEmpire, joinerEmpire, true) << "\n" << hostDigest;

    // The host asks for peace in its window (the declaration may have brought it up already).
    qvtest::GameWindowDriver& hostHand = host.driver;
    ASSERT_TRUE(qvtest::onGameWindow({"windowfocus", "--sync"}, host.x.display()));
    const size_t beforePeace = hand.readLog().size();
    std::optional<qvtest::UiRect> hostEmpires = qvtest::shownUiRect(hostHand.text(), "diplomacy.empires");
    if (!hostEmpires) {
        ASSERT_TRUE(hostHand.keyUntilShown("F4", "diplomacy")) << hostHand.text();
        hostEmpires = hostHand.shown("diplomacy.empires", 60s);
    }
    ASSERT_TRUE(hostEmpires) << hostHand.text();
    ASSERT_TRUE(hostHand.clickAt(hostEmpires->x + 30, hostEmpires->y + 8));
    ASSERT_TRUE(hostHand.clickMark("diplomacy.peace", 0)) << hostHand.text();

    // The joiner's window shows the offer; until it is answered the war holds on both sides.
    ASSERT_TRUE(hand.logged("Diplomacy window: waiting from ", 60s, beforePeace)) << seen;
    hostDigest = askDigest(host);
    EXPECT_TRUE(atWar(hostDigest, true)) << "peace waits for the answer\n" << hostDigest;
    EXPECT_TRUE(digestUntil(joiner, joinerDigest, [&](const std::string& d) {
        return hasLine(d, relationLine(joinerEmpire, hostEmpire, true));
    }, 30s)) << "the joiner's own empire is at war\n" << joinerDigest;

    // Accept, in the joiner's window: peace on the host, and in the joiner's own digest.
    ASSERT_TRUE(hand.clickMark("diplomacy.accept", beforeWar)) << seen;
    EXPECT_TRUE(digestUntil(host, hostDigest, [&](const std::string& d) { return atWar(d, false); }, 60s))
        << hostDigest;
    EXPECT_TRUE(digestUntil(joiner, joinerDigest, [&](const std::string& d) {
        return hasLine(d, relationLine(joinerEmpire, hostEmpire, false));
    }, 60s)) << joinerDigest;
    EXPECT_EQ(hand.readLog().find("Script Exception"), std::string::npos) << seen;
    EXPECT_EQ(hostHand.readLog().find("Script Exception"), std::string::npos) << hostHand.text();
}

} // namespace
