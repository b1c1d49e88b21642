// Technology files: every message, the defaults a technology starts with, links, lock names and positions, and the
// level events with the actions they take on an empire's web.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <unistd.h>

#include "empire/research/research_web.h"
#include "empire/research/technology_file.h"
#include "empire/research/technology_registry.h"
#include "empire/research/web_item.h"
#include "foundation/named_values.h"
#include "tests/support/child_process.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_home.h"

using namespace qvtest;
using namespace research;

namespace {

// One technology's state: links {paid, cost, end} and lock names.
class FakeItem : public IWebItem {
public:
    // A fresh link has 0 of 10 paid and no end, which gives the amounts the tests below expect.
    struct Link {
        float paid = 0, cost = 10;
        IWebItem* end = nullptr;
    };
    explicit FakeItem(const IWebItemDesc* technology) : desc(technology) {}
    // What the level events do not use.
    const SWebLink& getLink(uint32_t) const override { return unused; }
    SWebLink& getLink(uint32_t) override { return unused; }
    void buildLinks(empire&, const SWebItemSearch&, const SLinkOptions&) override {}
    void initialise(empire&) override {}
    void getLevels(float&, float&, float&, float&) const override {}
    IWebItem* getLinkEnd(uint32_t) const override { return nullptr; }
    IWebItem* getPossibleLinkEnd(uint32_t) const override { return nullptr; }
    void setPossibleLinkEnd(uint32_t, IWebItem*) override {}
    bool addPoints(float, empire&) override { return false; }
    void publishLevel(empire&) const override {}
    void save(SaveFileWriter&) const override {}
    void load(SaveFileReader&, const SWebItemSearch&) override {}
    const IWebItemDesc* getDescriptor() const override { return desc; }
    uint32_t getLinkCount() const override { return uint32_t(links.size()); }
    void getLinkLevels(uint32_t index, float& paid, float& cost) const override
    {
        // An index past the links leaves the caller's two values as they were.
        if (index < links.size())
            paid = links[index].paid, cost = links[index].cost;
    }
    uint32_t getLockCount() const override { return uint32_t(locks.size()); }
    // Locks are a set: removing a name that is not there does nothing, and adding one twice keeps
    // it once.
    void removeLock(const std::wstring& lock) override { locks.erase(lock); }
    void addLock(const std::wstring& lock) override { locks.insert(lock); }
    // Returns 1 when this payment completes the link, 2 when it was already paid, and 0 when it
    // stays open or the index is out of range. With a cost of 10, paying 5 gives 0 and another 5
    // gives 1. `end` is written just for 1, so a caller may not rely on it otherwise.
    int payLink(float points, uint32_t index, IWebItem*& end) override
    {
        if (index >= links.size())
            return 0;
        Link& l = links[index];
        if (l.paid >= l.cost)
            return 2;
        // The sum is not capped at the cost: 4 paid plus 10 makes 14 of 10.
        l.paid += points;
        if (l.paid < l.cost)
            return 0;
        end = l.end;
        return 1;
    }

    const IWebItemDesc* desc;
    // Starts empty whatever links the technology has; a test that needs some fills them in itself.
    std::vector<Link> links;
    std::set<std::wstring> locks;
    // Exists so that both getLink overloads have something to refer to.
    SWebLink unused;
};

// One item per registered technology, each with the technology's lock names.
class FakeWeb : public IWeb {
public:
    // Items are made from the registry as it stands now, so a test has to load its files before it
    // makes the web.
    FakeWeb()
    {
        for (unsigned i = 0; i < getTechnologyCount(); ++i) {
            // A map keeps its entries in place, so references to items and link ends pointing at
            // them stay valid while others are added.
            auto& item = items.emplace(getTechnology(i), FakeItem(getTechnology(i))).first->second;
            getTechnology(i)->addLocksTo(item);
        }
    }
    void prepare(empire&, bool) override {}
    bool addPoints(const IWebItemDesc*, float, empire&) override { return false; }
    uint32_t getVisibleCount() const override { return uint32_t(visible.size()); }
    bool isTechVisible(const IWebItemDesc*) const override { return false; }
    bool research(double, empire&) override { return false; }
    void setActiveTech(const IWebItemDesc*, uint16_t) override {}
    void setActiveTech(const IWebItemDesc*) override {}
    IWebItem* getActiveTech(int32_t& link) const override { return nullptr; }
    void save(SaveFileWriter&) const override {}
    double getResearchRate() const override { return 0; }
    void setResearchRate(double) override {}
    void addResearchRate(double) override {}
    IWebItem* getItem(const IWebItemDesc* technology) const override
    {
        // A technology without an item gives null. The web is const here, but the interface hands
        // out an item that may be changed, hence the cast.
        const auto at = items.find(technology);
        return at == items.end() ? nullptr : const_cast<FakeItem*>(&at->second);
    }
    // Just records the item, so a test can see what an event has shown; showing it twice counts
    // once.
    void markAsVisible(IWebItem* item) override { visible.insert(item); }
    // Throws if the technology is unknown or was loaded after the web was made.
    FakeItem& item(const wchar_t* id) { return items.at(findTechnology(id)); }

    std::map<const IWebItemDesc*, FakeItem> items;
    std::set<const IWebItem*> visible;
};

class Technologies : public ::testing::Test {
protected:
    void SetUp() override { folder = makeTempDir("qvtech"); }
    void TearDown() override
    {
        // Links are remembered across loads until they are checked; left in place, they would be
        // reported in a later test.
        checkTechnologyLinks(); // forgets the links read
        clearTechnologies();
        std::filesystem::remove_all(folder);
    }
    // Writes the text to a file, loads it and returns what that one load logged. Using the same
    // name again replaces the file, but the technologies of earlier loads stay registered.
    std::string load(const std::string& text, const char* name = "tech.txt")
    {
        const std::filesystem::path path = folder / name;
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the loader opens it.
        std::ofstream(path, std::ios::binary) << text;
        log.clear();
        loadTechnologies(path.string());
        return log.text();
    }
    const IWebItemDesc& tech(const wchar_t* id)
    {
        const IWebItemDesc* found = findTechnology(id);
        EXPECT_NE(found, nullptr);
        static const CWebItemDesc none(L"");
        return found ? *found : none;
    }
    static float value(const Formula* formula)
    {
        // No names are given a value, so this suits formulas made of plain numbers, such as 10 *
        // 2.
        NamedValues none;
        return calculateFormula(formula, none);
    }

    std::filesystem::path folder;
    LogCapture log;
};

struct MessageCase {
    const char* text;
    const char* message; // "{file}" stands for the file's path
};

// Lines are counted from 1 with the empty ones: a second MaxLevel after a blank line is reported
// at 4. A message shows the calculated value, so 2 - 7 appears as -5. The invalid value is
// reported under the technology's Name, here Alpha, whereas the numbered errors use its id.
const MessageCase messages[] = {
    {"Technology: A\nTechnology: A\n", "Multiple instances of technology(A)\n"},
    {"Cost: 5\n", "Attempted to define a value without beginning a technology.\n"},
    {"Technology: A\nName: Alpha\nColour: red\n", "Invalid value(Colour) in technology(Alpha)\n"},
    {"Technology: A\nCost: 1\nCost: 2\n", "{file}(3) error R009: Duplicate 'Cost' line in Technology 'A'\n"},
    {"Technology: A\nMaxLevel: 1\n\nMaxLevel: 2\n", "{file}(4) error R009: Duplicate 'MaxLevel' line in Technology 'A'\n"},
    {"Technology: A\nStartLevel: 1\nStartLevel: 2\n",
     "{file}(3) error R009: Duplicate 'StartLevel' line in Technology 'A'\n"},
    {"Technology: A\nPosition: 1\n", "{file}(2) error R051: Position requires 2 numbers (x,y)\n"},
    {"Technology: A\nPosition: 1,2,3\n", "{file}(2) error R051: Position requires 2 numbers (x,y)\n"},
    {"Technology: A\nOnLevel: 3 level 5\n", "Unrecognized OnLevel line: '3 level 5'\n"},
    {"Technology: A\nOnLevel: 3 unlock\n", "Unrecognized OnLevel line: '3 unlock'\n"},
    {"Technology: A\nOnLevel: 1-999999999 link_pay_rand 5\n",
     "Unrecognized OnLevel line: '1-999999999 link_pay_rand 5'\n"},
    {"Technology: A\nCost: 0\n", "{file}(2) error R052: Cost 0 of Technology 'A' must be above 0; it costs 1\n"},
    {"Technology: A\nCost: 2 - 7\n", "{file}(2) error R052: Cost -5 of Technology 'A' must be above 0; it costs 1\n"},
    {"Technology: A\n\nStartLevel: -2\n",
     "{file}(3) error R057: StartLevel -2 of Technology 'A' is no level: it starts at 0\n"},
    {"Technology: A\nStartLevel: 0/0\n", "{file}(2) error Fm001: Formula Error: Divided by 0 in '0/0'\n"},
    {"Technology: A\nLink: A [5]\n", "{file}(2) error R056: Technology 'A' links to itself: the link is dropped\n"},
    {"Technology: A\nLink: B [0]\n", "{file}(2) error R059: Link of Technology 'A' to 'B' costs 0: it is free\n"},
    {"Technology: A\nLink: B [3 - 5]\n", "{file}(2) error R059: Link of Technology 'A' to 'B' costs -2: it is free\n"},
    {"Technology: A\nCost: 5 *\n",
     "{file}(2) error Fm001: Formula Error: Insufficient parameters for operator '*' in formula '5 *'\n"},
};

// Levels a float cannot count to one at a time: the events are refused at once, where registering them one level
// at a time would never end (a loader that hangs fails in its child process).
TEST_F(Technologies, OnLevelLinesBeyondCountableLevelsAreRefused)
{
    const std::string infinite(40, '9'); // past the largest float: infinity
    // From 16777216, which is 2^24, adding 1 to a float no longer reaches the next whole number.
    // The second range starts below that and crosses it, so checking the first level alone would
    // not be enough.
    const std::string cases[] = {"16777216-16777218", "16777210-16777300", infinite, "1-" + infinite, "-3"};
    for (const std::string& levels : cases) {
        SCOPED_TRACE(levels);
        clearTechnologies();
        const std::string line = "OnLevel: " + levels + " link_pay 0 5\n";
        // The load runs in a child process: a hang can be ended from outside, and whatever the
        // child registers does not reach this process.
        const pid_t child = fork();
        if (child == 0) {
            const std::string text = load("Technology: A\nLink: B[10]\n" + line + "Technology: B\n");
            // The OnLevel line is the third of the text, after the technology and its link.
            const bool refused = text.find("(3) error R053: OnLevel levels '" + levels) != std::string::npos;
            // _exit skips the fixture's TearDown in the child, which would otherwise remove the
            // folder the parent still uses. An event count of 0 shows that no part of the range
            // was registered before the refusal.
            _exit(refused && static_cast<CWebItemDesc*>(findTechnology(L"A"))->levelEventCount() == 0 ? 0 : 1);
        }
        ASSERT_GT(child, 0);
        const ProgramEnd end = waitForChild(child, std::chrono::seconds(10));
        EXPECT_TRUE(end.ended && end.exitCode == 0) << "the loader hung or let the line through";
    }
}

TEST_F(Technologies, EveryMessageAsTheFileEarnsIt)
{
    for (const MessageCase& c : messages) {
        // Nearly every case defines A again; without this the later ones would be reported as
        // repeated ids.
        clearTechnologies();
        std::string expected = c.message;
        // Messages that do not name the file have no placeholder and are compared as they stand.
        // The search is for a part of the log, so further messages do not fail a case.
        if (const size_t at = expected.find("{file}"); at != std::string::npos)
            expected.replace(at, 6, (folder / "tech.txt").string());
        const std::string text = load(c.text);
        EXPECT_NE(text.find(expected), std::string::npos) << "expected: " << expected << "got:\n" << text;
    }
}

// A damaged start level or link costs its line and says so once; a link to a technology of a later file is no error.
TEST_F(Technologies, DamagedLevelsAndLinksAreOneLineEachAndFallBack)
{
    load("Technology: A\nStartLevel: -4\nLink: A[1]\nLink: B[2]\nLink: Nowhere[3]\n");
    const std::string file = (folder / "tech.txt").string();
    const std::string later = load("Technology: B\n", "later.txt");
    EXPECT_EQ(later.find("error"), std::string::npos) << later;
    log.clear();
    // Whether a link's target exists is decided here, once both files are loaded. The whole log is
    // compared, so a complaint about B would fail as well.
    checkTechnologyLinks();
    EXPECT_EQ(log.text(), file + "(5) error R058: Link to the unknown technology 'Nowhere'\n");
    const Formula *cost, *maxLevel, *startLevel;
    tech(L"A").getFormulas(cost, maxLevel, startLevel);
    EXPECT_FLOAT_EQ(value(startLevel), 0);
    // The links to B and to Nowhere remain: an unknown target is reported, but its link is kept.
    // With the self link gone, B is at index 0.
    ASSERT_EQ(tech(L"A").getLinkCount(), 2u) << "the link to itself is dropped";
    EXPECT_EQ(tech(L"A").getLink(0).ends[0].first.id, L"B");
}

TEST_F(Technologies, ARepeatedIdIgnoresItsWholeBlock)
{
    load("Technology: A\nCost: 5\n");
    // The second A is refused, which leaves its Cost and Name lines without a technology to belong
    // to. Each logs one message, making the two counted below, until B starts a block of its own.
    const std::string text = load("Technology: A\nCost: 9\nName: Other\nTechnology: B\n", "more.txt");
    size_t count = 0;
    // Moves on one character after each find, so every occurrence is counted once.
    for (size_t at = text.find("without beginning"); at != std::string::npos; at = text.find("without beginning", at + 1))
        ++count;
    EXPECT_EQ(count, 2u) << text;
    EXPECT_EQ(tech(L"A").getName(), L"A");
    const Formula *cost, *maxLevel, *startLevel;
    tech(L"A").getFormulas(cost, maxLevel, startLevel);
    EXPECT_FLOAT_EQ(value(cost), 5);
    EXPECT_EQ(getTechnologyCount(), 2u);
    EXPECT_EQ(getTechnology(1), findTechnology(L"B")) << "load order";
}

TEST_F(Technologies, DefaultsTextsLinksAndLocks)
{
    const std::string text = load("Technology: Plain\n"
                                  "Technology: Full\nName: \"Full Name\nDescription: 'Said'\nIcon: icon_full\n"
                                  "Cost: 10 * 2\nStartLevel: 1\nMaxLevel: 5\nPosition: 1, -2.5\n"
                                  "Locks: A, B\nTags: Basic, Old\n"
                                  "Link: Plain[40]\nLink: Nowhere [ 3 + 1 ]\nLink: NoBrackets\nLink: Bad]x[\n"
                                  "Technology: Gaps\nLocks: A,,B\n");
    // Leaves out the first letter so that both "Error" and "error" are caught.
    EXPECT_EQ(text.find("rror"), std::string::npos) << text;
    const IWebItemDesc& plain = tech(L"Plain");
    const Formula *cost, *maxLevel, *startLevel;
    plain.getFormulas(cost, maxLevel, startLevel);
    EXPECT_FLOAT_EQ(value(cost), 1);
    EXPECT_FLOAT_EQ(value(startLevel), 0);
    // As a float this is rounded to 1000000000; the formula's value is a float too, so both sides
    // are rounded alike.
    EXPECT_FLOAT_EQ(value(maxLevel), 999999999.f);
    EXPECT_EQ(plain.getName(), L"Plain");
    EXPECT_EQ(plain.getIcon(), L"res_no_icon");
    FakeItem item(&plain);
    plain.addLocksTo(item);
    // A technology without a Locks line gets the single lock name "Link".
    EXPECT_EQ(item.locks, (std::set<std::wstring>{L"Link"}));

    const IWebItemDesc& full = tech(L"Full");
    EXPECT_EQ(full.getName(), L"Full Name") << "the closing quote may be missing";
    EXPECT_EQ(full.getDescription(), L"Said");
    EXPECT_EQ(full.getIcon(), L"icon_full");
    full.getFormulas(cost, maxLevel, startLevel);
    EXPECT_FLOAT_EQ(value(cost), 20);
    EXPECT_FLOAT_EQ(value(startLevel), 1);
    EXPECT_FLOAT_EQ(value(maxLevel), 5);
    float x = 0, y = 0;
    full.getPosition(x, y);
    EXPECT_FLOAT_EQ(x, 1);
    EXPECT_FLOAT_EQ(y, -2.5f);
    // Tags are split at the commas without the space that follows, and upper and lower case are
    // told apart.
    EXPECT_TRUE(full.hasTag(L"Old"));
    EXPECT_FALSE(full.hasTag(L"old"));
    ASSERT_EQ(full.getLinkCount(), 2u) << "lines without '[' before ']' are ignored";
    EXPECT_EQ(full.getLink(1).ends.size(), 1u);
    // The spaces around the name and inside the brackets do not count; the cost 3 + 1 is
    // calculated to 4.
    EXPECT_EQ(full.getLink(1).ends[0].first.id, L"Nowhere");
    EXPECT_FLOAT_EQ(value(&full.getLink(1).ends[0].first.cost), 4);
    EXPECT_FLOAT_EQ(full.getLink(1).ends[0].second, 1);
    FakeItem fullItem(&full), gapsItem(&tech(L"Gaps"));
    full.addLocksTo(fullItem);
    tech(L"Gaps").addLocksTo(gapsItem);
    EXPECT_EQ(fullItem.locks, (std::set<std::wstring>{L"A", L"B"}));
    // The empty name between the two commas is dropped: it adds neither an empty lock nor the
    // default one.
    EXPECT_EQ(gapsItem.locks, fullItem.locks);
}

// The events of a range register one per whole level, and only events at exactly the reached level fire.
TEST_F(Technologies, LevelEventsFireAtTheirLevelsOnly)
{
    load("Technology: Drive\nLink: Hull[10]\nLink: Hull[10]\n"
         "OnLevel: 2-4 link_pay 0 50%\nOnLevel: 3 link_pay 1 4\nOnLevel: 6 link_pay_rand 100%\n"
         "Technology: Hull\n");
    auto* drive = static_cast<CWebItemDesc*>(findTechnology(L"Drive"));
    // The range 2-4 gives three events, the lines for level 3 and level 6 one each.
    EXPECT_EQ(drive->levelEventCount(), 5u);
    FakeWeb web;
    FakeItem& item = web.item(L"Drive");
    // Two links to match the two Link lines, each costing 10. Just the first gets an end, so Hull
    // can become visible through that one alone.
    item.links.resize(2);
    item.links[0].end = &web.item(L"Hull");
    // 2.5 lies inside the range 2-4 but is none of its levels, and 1 lies below it, so neither
    // pays anything.
    drive->fireLevelEvents(web, item, 2.5f);
    drive->fireLevelEvents(web, item, 1);
    EXPECT_FLOAT_EQ(item.links[0].paid, 0);
    // 50% of the cost of 10 pays 5, which leaves the link open, so nothing is shown yet.
    drive->fireLevelEvents(web, item, 2);
    EXPECT_FLOAT_EQ(item.links[0].paid, 5) << "half of the cost";
    EXPECT_TRUE(web.visible.empty());
    // Two events share this level: the range pays another 5 on link 0, which completes it at 10,
    // and the other pays a plain 4 on link 1.
    drive->fireLevelEvents(web, item, 3);
    EXPECT_FLOAT_EQ(item.links[0].paid, 10);
    EXPECT_FLOAT_EQ(item.links[1].paid, 4) << "a plain amount";
    EXPECT_EQ(web.visible, (std::set<const IWebItem*>{&web.item(L"Hull")})) << "a completed link shows its end";
    EXPECT_EQ(web.item(L"Hull").locks.count(L"Link"), 1u) << "paying through an event removes no lock";
    drive->fireLevelEvents(web, item, 6);
    // Which link the event picks is random, so the check holds for either choice: link 0 is
    // already paid, and link 1 can just gain.
    EXPECT_TRUE(item.links[0].paid >= 10 && item.links[1].paid >= 4);
    FakeItem bare(drive);
    drive->fireLevelEvents(web, bare, 6); // a random link of an item without links: nothing
    drive->fireLevelEvents(web, bare, 3); // a link number past the item's links: nothing
}

// An unlock may name a technology of a later file; it removes its lock name and shows the target once no lock
// is left.
TEST_F(Technologies, UnlocksRemoveTheirLockAndShowTheTarget)
{
    // Three ways to write an unlock: a target with a lock name, a target alone, and the first form
    // quoted with spaces around the colon, which has to mean the same as without them.
    load("Technology: Study\nOnLevel: 3 unlock Shields:Alpha\nOnLevel: 4 unlock Shields\n"
         "OnLevel: 5 unlock \"Shields : Beta\"\nOnLevel: 7 unlock Nothing\n");
    load("Technology: Shields\nLocks: Alpha, Beta\n", "later.txt");
    // Made after both loads, so that Shields from the later file has its item too.
    FakeWeb web;
    FakeItem& study = web.item(L"Study");
    FakeItem& shields = web.item(L"Shields");
    const IWebItemDesc& desc = tech(L"Study");
    desc.fireLevelEvents(web, study, 3);
    EXPECT_EQ(shields.locks, (std::set<std::wstring>{L"Beta"}));
    EXPECT_TRUE(web.visible.empty()) << "a lock is left";
    // Level 4 is passed over here: firing a level does not bring in the events below it. Beta was
    // the last lock, so its removal shows Shields.
    desc.fireLevelEvents(web, study, 5);
    EXPECT_TRUE(shields.locks.empty());
    EXPECT_EQ(web.visible.count(&shields), 1u);
    web.visible.clear();
    // No event names this lock, so Shields can become visible below just by the unlock that has no
    // lock name.
    shields.locks = {L"Gamma"};
    desc.fireLevelEvents(web, study, 4);
    EXPECT_EQ(web.visible.count(&shields), 1u) << "without a lock name the target is shown at once";
    desc.fireLevelEvents(web, study, 7); // names no technology: nothing
}

TEST_F(Technologies, ATechnologyEndsWithItsFile)
{
    load("Technology: A\n");
    // The second file begins with no current technology, so its Cost has nowhere to go and A keeps
    // the default of 1.
    const std::string text = load("Cost: 7\n", "next.txt");
    EXPECT_NE(text.find("without beginning"), std::string::npos);
    const Formula *cost, *maxLevel, *startLevel;
    tech(L"A").getFormulas(cost, maxLevel, startLevel);
    EXPECT_FLOAT_EQ(value(cost), 1);
    log.clear();
    // Calls the loader directly, because load() would create the file first.
    loadTechnologies((folder / "absent.txt").string());
    EXPECT_EQ(log.text(), "") << "an unreadable file is skipped silently";
}

} // namespace
