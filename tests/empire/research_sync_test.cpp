// A client's research mirror kept with the server's web: the join data, message 134 in both directions over ten
// minutes of research, damaged and forged messages, and the research lock the client takes to apply a state.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <tuple>

#include "empire/empire_player_commands.h"
#include "empire/research/internal/CNetworkedWeb.h"
#include "empire/research/CWebItem.h"
#include "empire/research/internal/research_message.h"
#include "empire/research/internal/research_sync.h"
#include "empire/research/technology_file.h"
#include "empire/research/technology_registry.h"
#include "foundation/formula.h"
#include "foundation/random.h"
#include "foundation/thread_data.h"
#include "foundation/wire_encodings.h"
#include "tests/empire/empire_fixture.h"
#include "tests/empire/network_fakes.h"
#include "tests/support/command_loopback.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_thread.h"

using namespace qvtest;
using namespace research;
using namespace std::chrono_literals;

namespace {

// Alpha is known from the start; its links lead on to the others, one of them nowhere. Hidden technologies wait
// for a link, so visibility, link ends and levels all change while the game runs.
const char* const techText = "Technology: Alpha\nStartLevel: 1\nMaxLevel: 12\nCost: 12 * Techs.NextLevel\n"
                             "Link: Beta[15]\nLink: Nowhere[9]\nLink: Gamma[25]\n\n"
                             "Technology: Beta\nMaxLevel: 10\nCost: 40 + 6 * Techs.Level\nLink: Gamma[30]\n"
                             "Link: Delta[35]\n\n"
                             "Technology: Gamma\nMaxLevel: 8\nCost: 70\nLink: Alpha[20]\nLink: Delta[18]\n\n"
                             "Technology: Delta\nStartLevel: 1\nMaxLevel: 6\nCost: 90 * Techs.NextLevel\n";

// What a web shows of one technology. Link ends count only once paid: before that a client cannot know them.
struct ItemView {
    float level, progress, cost, maxLevel;
    std::vector<std::tuple<float, float, std::wstring>> links;
    bool visible;
    bool operator==(const ItemView&) const = default;
};

struct WebView {
    double rate;
    std::wstring target;
    int32_t link;
    std::vector<ItemView> items;
    bool operator==(const WebView&) const = default;
};

std::wstring idOf(const IWebItem* item) { return item ? item->getDescriptor()->getId() : L"-"; }

ItemView viewOf(const IWeb& web, const IWebItem& item)
{
    ItemView v{};
    item.getLevels(v.level, v.progress, v.cost, v.maxLevel);
    for (uint32_t i = 0; i < item.getLinkCount(); ++i) {
        const SWebLink& link = item.getLink(i);
        v.links.emplace_back(link.cost, link.paid, link.paid >= link.cost ? idOf(link.end) : L"?");
    }
    v.visible = web.isTechVisible(item.getDescriptor());
    return v;
}

WebView viewOf(const empire& e)
{
    const IWeb& web = *e.researchWeb;
    WebView v{web.getResearchRate(), L"", -1, {}};
    v.target = idOf(web.getActiveTech(v.link));
    for (unsigned i = 0; i < getTechnologyCount(); ++i)
        v.items.push_back(viewOf(web, *web.getItem(getTechnology(i))));
    return v;
}

std::string describe(const WebView& v)
{
    std::string text = "rate " + std::to_string(v.rate) + " target " + std::string(v.target.begin(), v.target.end()) +
                       ":" + std::to_string(v.link) + "\n";
    for (const ItemView& i : v.items)
        text += "  level " + std::to_string(i.level) + " progress " + std::to_string(i.progress) + " links " +
                std::to_string(i.links.size()) + (i.visible ? " visible\n" : "\n");
    return text;
}

Bytes bytesOf(const BitStream& stream) { return FakeNetwork::bytesOf(stream); }

class ResearchSync : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerEmpireMessages();
        loadTechnologies(data.write("Game Data/Technologies/t.txt", techText));
        mtSeed(threadRandom(), 11);
        host = game.add(1, L"Host", true);
        net.client = true, net.server = false;
        twin = game.add(2, L"Twin", true); // a client's copy of the host's empire
        setActiveEmpire(twin);
        net.client = false, net.server = true;
        ASSERT_NE(dynamic_cast<CNetworkedWeb*>(twin->researchWeb.get()), nullptr);
        ASSERT_NE(dynamic_cast<CWeb*>(host->researchWeb.get()), nullptr);
    }
    void TearDown() override
    {
        setActiveEmpire(nullptr);
        clearEmpires();
        clearTechnologies();
    }

    Bytes joinData()
    {
        BitStream out;
        writeWebItems(out, *host->researchWeb);
        return bytesOf(out);
    }
    void join(const Bytes& bytes)
    {
        BitStream in(bytes.data(), bytes.size(), false);
        readWebItems(in, *twin);
    }
    Bytes state(bool full)
    {
        BitStream out;
        writeResearchState(out, *host, full);
        return bytesOf(out);
    }
    // The receive path of one side.
    bool deliver(const Bytes& bytes, bool toClient, empire* sender = nullptr)
    {
        net.client = toClient, net.server = !toClient;
        const bool handled = toClient ? deliverToClient(bytes) : deliverToHost(bytes, sender);
        net.client = false, net.server = true;
        return handled;
    }
    CWeb& hostWeb() { return static_cast<CWeb&>(*host->researchWeb); }
    CNetworkedWeb& mirror() { return static_cast<CNetworkedWeb&>(*twin->researchWeb); }
    static float formula(empire* e, const wchar_t* text)
    {
        const Formula f = makeFormula(text);
        return calculateFormula(&f, e->formulaSpaces);
    }

    DataFolder data;
    LogCapture log;
    GameEmpires game;
    FakeNetwork net{false, true};
    empire* host = nullptr;
    empire* twin = nullptr;
};

TEST_F(ResearchSync, TheMirrorFollowsTenMinutesOfResearch)
{
    hostWeb().setResearchRate(6);
    hostWeb().setActiveTech(findTechnology(L"Alpha"), 0);
    join(joinData());
    WebView joined = viewOf(*host);
    joined.rate = 0, joined.target = L"-", joined.link = -1; // the join data carries neither
    EXPECT_EQ(viewOf(*twin), joined) << describe(viewOf(*twin)) << describe(joined);

    int fullStates = 0, shortStates = 0;
    for (int second = 0; second < 600; ++second) {
        host->update(1.0f);
        setActiveEmpire(twin); // the update made the host active, as the server's frame does
        sendResearchState(*host);
        ASSERT_FALSE(net.toPlayers.empty());
        const Bytes sent = net.toPlayers.back().bytes;
        net.toPlayers.clear();
        ASSERT_GE(sent.size(), 3u);
        const bool full = (sent[2] & 0x80) != 0;
        (full ? fullStates : shortStates)++;
        ASSERT_TRUE(deliver(sent, true)) << "second " << second;
        WebView expected = viewOf(*host);
        if (full) { // the full form carries the items alone: rate and target come with the next short one
            const WebView before = viewOf(*twin);
            expected.rate = before.rate, expected.target = before.target, expected.link = before.link;
        }
        ASSERT_EQ(viewOf(*twin), expected) << "second " << second << "\n"
                                           << describe(viewOf(*twin)) << describe(expected);
    }
    EXPECT_GT(fullStates, 3) << "levels and links were completed";
    EXPECT_GT(shortStates, 300);
    EXPECT_FALSE(host->researchChanged.load());
    for (const wchar_t* name : {L"Techs.Alpha.Level", L"Techs.Beta.Level", L"Techs.Gamma.NextLevel"})
        EXPECT_EQ(formula(twin, name), formula(host, name)) << "the mirror publishes its levels";
    float levels = 0;
    for (const ItemView& item : viewOf(*host).items)
        levels += item.level;
    EXPECT_GT(levels, 8) << "ten minutes researched several levels (two at the start)";
}

// A short state carries the target's item; without a target only the rate changes. The mirror shows a target the
// client picked until the server's next state, which has the last word.
TEST_F(ResearchSync, ShortStatesCarryTheRateAndTheServersTarget)
{
    join(joinData());
    hostWeb().setResearchRate(3.5);
    ASSERT_TRUE(deliver(state(false), true));
    EXPECT_EQ(mirror().getResearchRate(), 3.5);
    int32_t link = 0;
    EXPECT_EQ(mirror().getActiveTech(link), nullptr);

    {
        CommandLoopback client;
        client.client = true;
        submit(ResearchTargetCommand(*twin, *findTechnology(L"Delta"), levelTargetLink));
        ASSERT_EQ(client.sent.size(), 1u);
    }
    EXPECT_EQ(idOf(mirror().getActiveTech(link)), L"Delta") << "the mirror shows the player's choice";
    ASSERT_TRUE(deliver(state(false), true));
    EXPECT_EQ(idOf(mirror().getActiveTech(link)), L"Delta") << "a state without target keeps the client's";

    hostWeb().setActiveTech(findTechnology(L"Alpha"), 2);
    hostWeb().addPoints(findTechnology(L"Alpha"), 5, *host);
    ASSERT_TRUE(deliver(state(false), true));
    EXPECT_EQ(idOf(mirror().getActiveTech(link)), L"Alpha");
    EXPECT_EQ(link, 2);
    EXPECT_EQ(viewOf(*twin).items, viewOf(*host).items);
}

// The host applies a request only from the player of the empire it names, for a technology that empire sees.
TEST_F(ResearchSync, TheHostTakesOnlyItsPlayersRequestsForVisibleTechnologies)
{
    empire* stranger = game.add(3, L"Stranger", true);
    hostWeb().markAsVisible(hostWeb().getItem(findTechnology(L"Gamma")));
    struct Case {
        const char* what;
        unsigned char empireId;
        empire* sender;
        uint8_t code;
        std::wstring technology;
        uint16_t link;
        size_t cutBytes;
        bool applied;
        int32_t targetLink;
    };
    const Case cases[] = {
        {"a level target", 1, host, 1, L"Gamma", levelTargetLink, 0, true, -1},
        {"a link target", 1, host, 1, L"Alpha", 1, 0, true, 1},
        {"any link with bit 15 is a level", 1, host, 1, L"Alpha", 0x8001, 0, true, -1},
        {"a link past the item's links", 1, host, 1, L"Alpha", 40, 0, false, 0},
        {"another player's empire", 1, stranger, 1, L"Gamma", levelTargetLink, 0, false, 0},
        {"no player", 1, nullptr, 1, L"Gamma", levelTargetLink, 0, false, 0},
        {"no empire", noEmpireID, host, 1, L"Gamma", levelTargetLink, 0, false, 0},
        {"an unknown empire", 9, host, 1, L"Gamma", levelTargetLink, 0, false, 0},
        {"the state sub-code", 1, host, 3, L"Gamma", levelTargetLink, 0, false, 0},
        {"an invisible technology", 1, host, 1, L"Beta", levelTargetLink, 0, false, 0},
        {"an unknown technology", 1, host, 1, L"Omega", levelTargetLink, 0, false, 0},
        {"an empty id", 1, host, 1, L"", levelTargetLink, 0, false, 0},
        {"no link", 1, host, 1, L"Gamma", levelTargetLink, 2, false, 0},
        {"half a link", 1, host, 1, L"Gamma", levelTargetLink, 1, false, 0},
        {"a cut id", 1, host, 1, L"Gamma", levelTargetLink, 6, false, 0},
    };
    for (const Case& c : cases) {
        hostWeb().setActiveTech(findTechnology(L"Delta"), 7);
        BitStream out;
        out.Write(researchMessageId);
        out.WriteBits(c.empireId, 8);
        out.Write(c.code);
        writeWideString(out, c.technology);
        out.Write(c.link);
        Bytes bytes = bytesOf(out);
        bytes.resize(bytes.size() - c.cutBytes);
        EXPECT_EQ(deliver(bytes, false, c.sender), c.applied) << c.what;
        int32_t link = 0;
        const IWebItem* target = hostWeb().getActiveTech(link);
        if (c.applied) {
            EXPECT_EQ(idOf(target), c.technology) << c.what;
            EXPECT_EQ(link, c.targetLink) << c.what;
        } else {
            EXPECT_EQ(idOf(target), L"Delta") << c.what;
            EXPECT_EQ(link, 7) << c.what;
        }
    }
}

// A player's target request on the wire, and that the host acts on it.
TEST_F(ResearchSync, APlayersRequestReachesTheHost)
{
    CommandLoopback client;
    client.client = true;
    submit(ResearchTargetCommand(*host, *findTechnology(L"Alpha"), 2));
    client.client = false;
    ASSERT_EQ(client.sent.size(), 1u);
    const Bytes request = client.sent[0].bytes;
    EXPECT_EQ(request[0], researchMessageId);
    EXPECT_EQ(request[1], host->ID) << "the request names the empire";
    EXPECT_EQ(request[2], researchRequestCode);
    hostWeb().setActiveTech(findTechnology(L"Delta"), 7); // what the client's own copy showed
    EXPECT_TRUE(deliver(request, false, host));
    int32_t link = 0;
    EXPECT_EQ(idOf(hostWeb().getActiveTech(link)), L"Alpha");
    EXPECT_EQ(link, 2);
}

// Every cut of a state and a state the client does not take leave the mirror exactly as it was.
TEST_F(ResearchSync, ACutOrForgedStateChangesNothing)
{
    join(joinData());
    hostWeb().setResearchRate(9);
    hostWeb().setActiveTech(findTechnology(L"Alpha"), 0);
    for (int i = 0; i < 40; ++i)
        host->update(1.0f);
    setActiveEmpire(twin);
    const WebView before = viewOf(*twin);
    ASSERT_NE(before, viewOf(*host));
    for (bool full : {true, false}) {
        const Bytes whole = state(full);
        for (size_t size = 1; size < whole.size(); ++size) {
            EXPECT_FALSE(deliver(Bytes(whole.begin(), whole.begin() + ptrdiff_t(size)), true)) << full << " " << size;
            ASSERT_EQ(viewOf(*twin), before) << (full ? "full" : "short") << " state cut to " << size << " bytes";
        }
    }
    Bytes request = state(true);
    request[1] = researchRequestCode;
    EXPECT_FALSE(deliver(request, true)) << "a client takes no requests";
    setActiveEmpire(host);
    EXPECT_FALSE(deliver(state(true), true)) << "the active empire's web is no mirror";
    setActiveEmpire(twin);
    EXPECT_EQ(viewOf(*twin), before);
    EXPECT_TRUE(deliver(state(true), true));
    EXPECT_EQ(viewOf(*twin).items, viewOf(*host).items);
}

// A cut join record keeps what was read; a link position the technology does not have leaves its record; a count
// cannot make an item hold more links than the data could describe.
TEST_F(ResearchSync, DamagedJoinDataStaysWithinItsRecords)
{
    BitStream out;
    const IWebItem& alpha = *hostWeb().getItem(findTechnology(L"Alpha"));
    writeJoinState(out, alpha);
    const Bytes whole = bytesOf(out);
    CWebItem& item = *mirror().mirrorItem(findTechnology(L"Alpha"));

    Bytes cut(whole.begin(), whole.begin() + 16 + 1 + 9 + 4); // levels, count, one link, half of the next
    BitStream cutIn(cut.data(), cut.size(), false);
    readJoinState(cutIn, item, mirror());
    float level = 0, progress = 0, cost = 0, maxLevel = 0;
    item.getLevels(level, progress, cost, maxLevel);
    EXPECT_EQ(level, 1);
    EXPECT_EQ(maxLevel, 12);
    ASSERT_EQ(item.getLinkCount(), 1u) << "only the link whose record is whole";
    EXPECT_EQ(item.getLink(0).cost, alpha.getLink(0).cost);

    Bytes moved = whole;
    moved[16 + 1 + 8] = 3; // the first link's position: Alpha has three links
    BitStream movedIn(moved.data(), moved.size(), false);
    readJoinState(movedIn, item, mirror());
    ASSERT_EQ(item.getLinkCount(), 3u);
    EXPECT_EQ(item.getLink(0).desc, nullptr);
    EXPECT_EQ(item.getLink(1).desc, &findTechnology(L"Alpha")->getLink(1));
    EXPECT_EQ(idOf(item.getPossibleLinkEnd(0)), L"Beta");

    Bytes boastful(whole.begin(), whole.begin() + 17);
    boastful[16] = 255;
    BitStream boastfulIn(boastful.data(), boastful.size(), false);
    readJoinState(boastfulIn, item, mirror());
    EXPECT_EQ(item.getLinkCount(), 0u);
}

// Interface scripts read the mirror under the research lock on another thread: a state waits for it.
TEST_F(ResearchSync, TheClientAppliesAStateUnderTheResearchLock)
{
    join(joinData());
    hostWeb().setResearchRate(7);
    const Bytes bytes = state(false);
    std::promise<void> held, done;
    qvtest::TestThread reader([&] {
        initThreadData();
        {
            RWLockGuard hold(twin->memberLock(lockResearch), false);
            held.set_value();
            done.get_future().wait_for(30s);
        }
        freeThreadData();
    });
    ASSERT_EQ(held.get_future().wait_for(30s), std::future_status::ready);
    net.client = true, net.server = false;
    std::atomic<bool> handled{false};
    qvtest::TestThread applied([&] {
        initThreadData();
        BitStream in(bytes.data(), bytes.size(), false);
        handled = dispatchNetworkMessage(in, MessageSide::client, nullptr);
        freeThreadData();
    });
    const bool waited = !applied.endsWithin(200ms);
    const double rateWhileHeld = mirror().getResearchRate();
    done.set_value();
    reader.join();
    applied.join();
    EXPECT_TRUE(waited) << "applied while a reader holds the lock";
    EXPECT_EQ(rateWhileHeld, 0);
    EXPECT_TRUE(handled.load());
    EXPECT_EQ(mirror().getResearchRate(), 7);
    net.client = false, net.server = true;
}

} // namespace
