// The research web: how a new empire's web is prepared under each link setting, points over game time raising
// levels and completing links, the technology values formulas read, and the web's save record.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <map>

#include <unistd.h>

#include "app/game_settings.h"
#include "empire/research/research_web.h"
#include "empire/research/technology_file.h"
#include "empire/research/technology_registry.h"
#include "empire/research/web_item_desc.h"
#include "foundation/formula.h"
#include "foundation/random.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "tests/empire/empire_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/log_capture.h"

using namespace qvtest;
using namespace research;

namespace {

// Alpha is known from the start and leads to Beta, to nothing, to Gamma and to Delta; each link costs what its
// end's number says, so a link's cost tells which descriptor it was drawn from.
const char* const webText = "Technology: Alpha\nStartLevel: 1\nCost: 10 * Techs.NextLevel\n"
                            "Link: Beta[5]\nLink: Nowhere[4]\nLink: Gamma[6]\nLink: Delta[7]\n"
                            "OnLevel: 2 unlock Gamma\n\n"
                            "Technology: Beta\nCost: 100 + Techs.Level\n\n"
                            "Technology: Gamma\nCost: 30\n\n"
                            "Technology: Delta\nCost: 40\n";

struct Settings {
    float noDeadEnds, randomize, showAll;
};

class ResearchWebTest : public ::testing::Test {
protected:
    void SetUp() override { gameSettings().clear(); }
    void TearDown() override
    {
        gameSettings().clear();
        clearEmpires();
        clearTechnologies();
    }
    // Loads the technologies, then adds an empire (which prepares its web) with a fixed link draw.
    empire* start(const std::string& text, Settings s = {0, 0, 0}, unsigned seed = 7, unsigned char id = 1)
    {
        if (getTechnologyCount() == 0)
            loadTechnologies(data.write("Game Data/Technologies/t.txt", text));
        setGameSetting(L"RES_NO_DEAD_ENDS", s.noDeadEnds);
        setGameSetting(L"RES_RANDOMIZE_LINKS", s.randomize);
        setGameSetting(L"RES_SHOW_ALL_TECHS", s.showAll);
        mtSeed(threadRandom(), seed);
        empire* e = game.add(id, L"Owner", true);
        EXPECT_NE(e, nullptr);
        return e;
    }
    static CWeb& web(empire* e) { return static_cast<CWeb&>(*e->researchWeb); }
    static IWebItem& item(empire* e, const wchar_t* id) { return *web(e).getItem(findTechnology(id)); }
    static float level(empire* e, const wchar_t* id)
    {
        float l = 0, progress = 0, cost = 0, maxLevel = 0;
        item(e, id).getLevels(l, progress, cost, maxLevel);
        return l;
    }
    static float formula(empire* e, const wchar_t* text)
    {
        const Formula f = makeFormula(text);
        return calculateFormula(&f, e->formulaSpaces);
    }
    static std::wstring endId(const IWebItem* end) { return end ? end->getDescriptor()->getId() : L"-"; }
    static std::vector<std::wstring> linkEnds(const IWebItem& i)
    {
        std::vector<std::wstring> ends;
        for (uint32_t n = 0; n < i.getLinkCount(); ++n)
            ends.push_back(endId(i.getLinkEnd(n)));
        return ends;
    }
    static size_t researchMessages(const empire* e)
    {
        size_t n = 0;
        for (const empire::Message& m : e->getMessages())
            n += m.category == "research";
        return n;
    }
    static void frames(empire* e, int count, float seconds = 1)
    {
        for (int i = 0; i < count; ++i)
            e->update(seconds);
    }

    DataFolder data;
    GameEmpires game;
    LogCapture log;
};

using Ends = std::vector<std::wstring>;

TEST_F(ResearchWebTest, PreparedLinksFollowTheSettings)
{
    struct Case {
        Settings settings;
        Ends ends;
        uint32_t visible;
    };
    const Case cases[] = {
        {{0, 0, 0}, {L"Beta", L"-", L"Gamma", L"Delta"}, 1},
        // Each link after a removed dead end is still drawn from its own descriptor.
        {{1, 0, 0}, {L"Beta", L"Gamma", L"Delta"}, 1},
        {{0, 0, 1}, {L"Beta", L"-", L"Gamma", L"Delta"}, 4},
    };
    for (const Case& c : cases) {
        empire* e = start(webText, c.settings);
        const IWebItem& alpha = item(e, L"Alpha");
        EXPECT_EQ(linkEnds(alpha), c.ends);
        const float costOf[] = {5, 6, 7};
        for (uint32_t n = 0; n < alpha.getLinkCount(); ++n) {
            float paid = -1, cost = -1;
            alpha.getLinkLevels(n, paid, cost);
            const std::wstring end = endId(alpha.getLinkEnd(n));
            const float expected = end == L"-" ? 4 : costOf[end == L"Beta" ? 0 : end == L"Gamma" ? 1 : 2];
            EXPECT_EQ(cost, expected) << "link " << n;
            EXPECT_EQ(paid, 0);
        }
        EXPECT_EQ(web(e).getVisibleCount(), c.visible);
        EXPECT_EQ(endId(alpha.getPossibleLinkEnd(0)), L"Beta");
        clearEmpires();
        createSpecialEmpires();
    }
}

TEST_F(ResearchWebTest, ShuffledLinksDifferBetweenEmpiresWhileTheirPossibleEndsKeepOrder)
{
    empire* a = start(webText, {0, 1, 0}, 11, 1);
    empire* b = start(webText, {0, 1, 0}, 12, 2);
    EXPECT_NE(linkEnds(item(a, L"Alpha")), linkEnds(item(b, L"Alpha")));
    for (empire* e : {a, b}) {
        Ends sorted = linkEnds(item(e, L"Alpha"));
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (Ends{L"-", L"Beta", L"Delta", L"Gamma"}));
        Ends possible;
        for (uint32_t n = 0; n < 4; ++n)
            possible.push_back(endId(item(e, L"Alpha").getPossibleLinkEnd(n)));
        EXPECT_EQ(possible, (Ends{L"Beta", L"-", L"Gamma", L"Delta"}));
    }
}

// Six technologies T0..T5, each linking to the next three (round the end), registered in id order, their
// descriptors lying in memory in that order or against it.
class ResearchWebOrderTest : public ResearchWebTest {
protected:
    static constexpr int count = 6;
    static std::wstring id(int i) { return L"T" + std::to_wstring(i % count); }

    // Per id, the order in which a seeded empire's web drew its shuffled links. Empires and technologies are
    // cleared afterwards.
    std::map<std::wstring, Ends> drawnLinks(bool againstIdOrder)
    {
        std::vector<std::unique_ptr<CWebItemDesc>> made;
        for (int i = 0; i < count; ++i)
            made.push_back(std::make_unique<CWebItemDesc>(L""));
        std::sort(made.begin(), made.end(),
                  [](const auto& a, const auto& b) { return std::less<>()(a.get(), b.get()); });
        if (againstIdOrder)
            std::reverse(made.begin(), made.end());
        for (int i = 0; i < count; ++i) {
            CWebItemDesc& desc = *made[size_t(i)];
            desc.idText() = id(i);
            for (int step = 1; step <= 3; ++step)
                desc.addLink().ends.emplace_back(SWebLinkDesc::SWebLinkEndDesc{id(i + step), makeFormula(L"5")},
                                                 1.f);
            desc.setFormulas(makeFormula(L"1"), makeFormula(L"999999999"), makeFormula(L"0"));
            desc.addLock(L"Link");
        }
        for (auto& desc : made)
            EXPECT_NE(addTechnology(std::move(desc)), nullptr);
        std::map<std::wstring, Ends> drawn;
        empire* e = start("", {0, 1, 0}, 23);
        for (int i = 0; i < count; ++i)
            drawn[id(i)] = linkEnds(item(e, id(i).c_str()));
        clearEmpires();
        clearTechnologies();
        createSpecialEmpires();
        return drawn;
    }
};

// A new web draws its links from its thread's generator item by item: the items' order must not follow the heap,
// or one seed gives other empires and another galaxy in every process (the loader thread's arena and address
// randomisation move the descriptors between runs).
TEST_F(ResearchWebOrderTest, OneSeedDrawsOneWebWhereverTheDescriptorsLie)
{
    const std::map<std::wstring, Ends> inOrder = drawnLinks(false);
    const std::map<std::wstring, Ends> against = drawnLinks(true);
    EXPECT_EQ(inOrder, against);
    int shuffled = 0;
    for (int i = 0; i < count; ++i)
        shuffled += inOrder.at(id(i)) != Ends{id(i + 1), id(i + 2), id(i + 3)};
    EXPECT_GT(shuffled, 1) << "the links are drawn, so their order shows the draws";
}

// Alpha starts at level 1, so its next level costs 10 * 2; Beta's cost formula reads its own level (0), not
// Alpha's.
TEST_F(ResearchWebTest, PointsOverGameTimeRaiseLevelsAndPublishThem)
{
    empire* e = start(webText);
    EXPECT_EQ(formula(e, L"Techs.Alpha.Level"), 1);
    EXPECT_EQ(formula(e, L"Techs.Alpha.NextLevel"), 2);
    float l = 0, progress = 0, cost = 0, maxLevel = 0;
    item(e, L"Beta").getLevels(l, progress, cost, maxLevel);
    EXPECT_EQ(cost, 100);
    EXPECT_FALSE(web(e).isTechVisible(findTechnology(L"Gamma")));

    web(e).setActiveTech(findTechnology(L"Alpha"));
    web(e).setResearchRate(5);
    frames(e, 3);
    EXPECT_EQ(level(e, L"Alpha"), 1) << "15 of 20 points";
    EXPECT_EQ(researchMessages(e), 0u);
    frames(e, 1);
    EXPECT_EQ(level(e, L"Alpha"), 2);
    EXPECT_EQ(formula(e, L"Techs.Alpha.Level"), 2);
    item(e, L"Alpha").getLevels(l, progress, cost, maxLevel);
    EXPECT_EQ(cost, 30) << "the next level is costed with the new level";
    EXPECT_TRUE(web(e).isTechVisible(findTechnology(L"Gamma"))) << "the level event unlocked it";
    EXPECT_EQ(e->getStat(L"ResLevels"), 1);
    EXPECT_EQ(e->getStat(L"ResMaxLevel"), 2);
    ASSERT_EQ(researchMessages(e), 1u);
    EXPECT_NE(e->getMessages().back().text.find(L"Alpha"), std::wstring::npos);
    EXPECT_TRUE(e->researchChanged.load());
}

TEST_F(ResearchWebTest, AWebWithoutATargetTakesAVisibleTechnologyAndRises)
{
    empire* e = start(webText);
    int32_t link = 0;
    ASSERT_EQ(web(e).getActiveTech(link), nullptr) << "a new web has no target";
    web(e).setResearchRate(1000);
    frames(e, 1);
    EXPECT_EQ(researchMessages(e), 1u) << "the first step is logged like any other";
    frames(e, 2);
    const IWebItem* target = web(e).getActiveTech(link);
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(web(e).isTechVisible(target->getDescriptor()));
    EXPECT_GT(e->getStat(L"ResLevels"), 0) << "research rises with nobody choosing";
}

TEST_F(ResearchWebTest, StepsWithoutTimeOrRateReachNothing)
{
    empire* e = start(webText);
    web(e).setActiveTech(findTechnology(L"Alpha"));
    EXPECT_FALSE(web(e).research(5, *e)) << "no rate";
    web(e).setResearchRate(1000);
    EXPECT_FALSE(web(e).research(0, *e));
    EXPECT_FALSE(web(e).research(-1, *e));
    EXPECT_EQ(level(e, L"Alpha"), 1);
    EXPECT_FALSE(web(e).addPoints(nullptr, 100, *e));
    EXPECT_TRUE(web(e).addPoints(findTechnology(L"Delta"), 40, *e)) << "no visibility needed";
    EXPECT_EQ(level(e, L"Delta"), 1);
}

TEST_F(ResearchWebTest, ACompletedLinkRevealsItsEndAndMovesOn)
{
    empire* e = start(webText);
    web(e).setActiveTech(findTechnology(L"Alpha"), 0);
    web(e).setResearchRate(5);
    frames(e, 1);
    EXPECT_TRUE(web(e).isTechVisible(findTechnology(L"Beta")));
    int32_t link = 0;
    EXPECT_EQ(web(e).getActiveTech(link), &item(e, L"Beta"));
    EXPECT_EQ(link, -1);
    ASSERT_EQ(researchMessages(e), 1u);
    EXPECT_NE(e->getMessages().back().text.find(L"Beta"), std::wstring::npos);

    // A dead end gives a tenth of its cost back to the item it starts from.
    web(e).setActiveTech(findTechnology(L"Alpha"), 1);
    web(e).setResearchRate(4);
    frames(e, 1);
    float l = 0, progress = 0, cost = 0, maxLevel = 0;
    item(e, L"Alpha").getLevels(l, progress, cost, maxLevel);
    EXPECT_FLOAT_EQ(progress, 0.4f);
    EXPECT_EQ(researchMessages(e), 2u);
}

// Shields are locked behind the study of optics: a completed link alone does not show them, the level event
// that removes the lock does.
TEST_F(ResearchWebTest, ALockedTechnologyWaitsForItsLock)
{
    empire* e = start("Technology: Optics\nStartLevel: 1\nCost: 10\nLink: Shields[2]\nOnLevel: 2 unlock Shields:Optics\n\n"
                      "Technology: Shields\nLocks: Optics\n");
    EXPECT_EQ(item(e, L"Shields").getLockCount(), 1u);
    web(e).setActiveTech(findTechnology(L"Optics"), 0);
    web(e).setResearchRate(1);
    EXPECT_TRUE(web(e).research(2, *e)) << "the link completes";
    EXPECT_FALSE(web(e).isTechVisible(findTechnology(L"Shields")));
    web(e).addPoints(findTechnology(L"Optics"), 10, *e);
    EXPECT_TRUE(web(e).isTechVisible(findTechnology(L"Shields")));
    EXPECT_EQ(item(e, L"Shields").getLockCount(), 0u);
}

// A link that costs nothing (or one paid already) ends the step: the research moves on instead of reporting the
// same link every frame.
TEST_F(ResearchWebTest, AFreeLinkIsNotReportedEveryFrame)
{
    empire* e = start("Technology: Alpha\nStartLevel: 1\nCost: 1000\nLink: Beta[0]\n\nTechnology: Beta\n");
    web(e).setActiveTech(findTechnology(L"Alpha"), 0);
    web(e).setResearchRate(1);
    frames(e, 100);
    EXPECT_LE(researchMessages(e), 1u);
    int32_t link = 0;
    web(e).getActiveTech(link);
    EXPECT_EQ(link, -1);

    web(e).setActiveTech(findTechnology(L"Alpha"), 0);
    EXPECT_FALSE(web(e).research(1, *e));
}

// Runs `body` in a child process, so that a hang fails the test instead of holding it: true when the child
// ended within ten seconds and `body` returned true there.
template <class Body>
bool holdsInChild(Body&& body)
{
    const pid_t child = fork();
    if (child == 0)
        _exit(body() ? 0 : 1);
    if (child < 0)
        return false;
    const ProgramEnd end = waitForChild(child, std::chrono::seconds(10));
    return end.ended && end.exitCode == 0;
}

// A level that costs nothing, less than nothing or not a number would be paid for ever (a cost that is a plain
// number is refused by the loader; these depend on the game), and a huge grant would pay millions of levels at
// once on the thread that grants it. Each ends: a free level leaves the level where it was with an error line, a
// huge grant pays a bounded number of levels per grant and keeps the rest as progress.
TEST_F(ResearchWebTest, FreeLevelsAndHugeGrantsEnd)
{
    struct Case {
        const char* what;
        const char* technology;
        float points, levelAfter;
        const char* logged;
    };
    const Case cases[] = {
        {"a cost that becomes 0", "Technology: Alpha\nCost: Techs.Level * 0\n", 1, 0, "costs 0 points at level 0"},
        {"a negative cost", "Technology: Alpha\nCost: Techs.Level - 5\n", 1, 0, "costs -5 points at level 0"},
        {"a cost that is not a number", "Technology: Alpha\nCost: (Techs.Level - 1) ^ 0.5\n", 1, 0,
         "its research stops there"},
        {"a free level near 2^24", "Technology: Alpha\nStartLevel: 16777200\nCost: Techs.Level * 0\n", 1,
         16777200, "its research stops there"},
        {"a huge grant (two grants: 1000 levels each)", "Technology: Alpha\nCost: 1\n", 1e12f, 2000, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        empire* e = start(c.technology);
        log.clear();
        EXPECT_TRUE(holdsInChild([&] {
            web(e).addPoints(findTechnology(L"Alpha"), c.points, *e);
            web(e).addPoints(findTechnology(L"Alpha"), 0, *e); // a free level says so once, not on every grant
            const std::string text = log.text();
            const size_t at = c.logged ? text.find(c.logged) : std::string::npos;
            const bool loggedOnce = c.logged ? at != std::string::npos && text.find(c.logged, at + 1) == std::string::npos
                                             : text.empty();
            return level(e, L"Alpha") == c.levelAfter && loggedOnce;
        }));
    }
}

TEST_F(ResearchWebTest, TheSaveRecordRestoresTheWeb)
{
    empire* e = start(webText, {0, 1, 0});
    web(e).setResearchRate(3);
    web(e).addPoints(findTechnology(L"Alpha"), 25, *e);
    web(e).setActiveTech(findTechnology(L"Alpha"), 2);
    web(e).research(1, *e);
    {
        SaveFileWriter out("web");
        out.writeDescription(L"Owner", L"today");
        web(e).save(out);
        ASSERT_TRUE(out.commit());
    }
    empire* other = start(webText, {0, 0, 0}, 7, 2);
    SaveFileReader in("web");
    in.readDescription();
    CWeb loaded(*other, in);
    EXPECT_EQ(loaded.getResearchRate(), 3);
    EXPECT_EQ(loaded.getVisibleCount(), web(e).getVisibleCount());
    int32_t link = 0, loadedLink = 0;
    EXPECT_EQ(loaded.getActiveTech(loadedLink)->getDescriptor(), web(e).getActiveTech(link)->getDescriptor());
    EXPECT_EQ(loadedLink, link);
    for (const auto& original : web(e).allItems()) {
        const IWebItem& copy = *loaded.getItem(original->getDescriptor());
        float a[4], b[4];
        original->getLevels(a[0], a[1], a[2], a[3]);
        copy.getLevels(b[0], b[1], b[2], b[3]);
        EXPECT_EQ(std::vector<float>(a, a + 4), std::vector<float>(b, b + 4));
        EXPECT_EQ(linkEnds(copy), linkEnds(*original));
        for (uint32_t n = 0; n < copy.getLinkCount(); ++n) {
            float pa = 0, ca = 0, pb = 0, cb = 0;
            original->getLinkLevels(n, pa, ca);
            copy.getLinkLevels(n, pb, cb);
            EXPECT_EQ(pa, pb);
            EXPECT_EQ(ca, cb);
        }
    }
    EXPECT_EQ(formula(other, L"Techs.Alpha.Level"), 2) << "a loaded item publishes its level";
}

TEST_F(ResearchWebTest, DamagedRecordsThrowTheirCodes)
{
    empire* e = start(webText);
    {
        SaveFileWriter out("cut");
        out.writeDescription(L"Owner", L"today");
        out.write<double>(1);
        out.write<uint16_t>(1);
        ASSERT_TRUE(out.commit());
    }
    {
        SaveFileReader in("cut");
        in.readDescription();
        try {
            CWeb loaded(*e, in);
            ADD_FAILURE() << "a short record loaded";
        } catch (const SaveFileError& error) {
            EXPECT_EQ(error.code, 4);
        }
    }
    {
        SaveFileWriter out("unknown");
        out.writeDescription(L"Owner", L"today");
        out.write<double>(1);
        out.write<uint16_t>(1);
        writeSaveString(L"Omega", out);
        ASSERT_TRUE(out.commit());
    }
    SaveFileReader in("unknown");
    in.readDescription();
    try {
        CWeb loaded(*e, in);
        ADD_FAILURE() << "an unknown technology loaded";
    } catch (const SaveFileError& error) {
        EXPECT_EQ(error.code, 5);
    }
}

} // namespace
