// What an empire keeps besides its statistics: colonisation marks and claims, supply commands, defence needs,
// build lists, script flags and the presence query over a system.
#include <map>
#include <set>
#include <stdexcept>

#include "empire/empire.h"
#include "empire/empire_commands.h"
#include "empire/empire_orders_link.h"
#include "tests/empire/empires_in_universe.h"
#include "tests/universe/idle_ai.h"
#include "universe/habitation.h"
#include "universe/system_stats.h"

using namespace qvtest;

namespace {

// The fake keeps what the commands ask about each handler.
class FakeEmpireOrders : public EmpireOrdersLink {
public:
    // While the fake lives, the commands reach it through the global empireOrders link; the
    // destructor puts null there again, so the link never points at a destroyed fixture member.
    FakeEmpireOrders() { empireOrders.install(this); }
    ~FakeEmpireOrders() override { empireOrders.install(nullptr); }
    // A handler that a test has not listed has no orders waiting, so a test names just the
    // handlers that are meant to be busy.
    unsigned queuedOrders(const ObjectAI* ai) const override
    {
        auto at = queued.find(ai);
        return at == queued.end() ? 0 : at->second;
    }
    bool isSupplying(const ObjectAI* ai) const override { return supplying.count(ai) != 0; }
    // Nothing is carried out here: the arguments are stored as they came, and a test reads from
    // them which ship was picked.
    void giveSupplyOrders(generic_object* supplier, generic_object* target, const std::wstring& resource,
                          bool moveFirst) override
    {
        runs.push_back({supplier, target, resource, moveFirst});
    }

    struct Run {
        generic_object* supplier;
        generic_object* target;
        std::wstring resource;
        bool moveFirst;
    };
    std::map<const ObjectAI*, unsigned> queued;
    std::set<const ObjectAI*> supplying;
    std::vector<Run> runs;
};

// A build list that tells when it is deleted.
class CountedList : public build_priorities {
public:
    // The list keeps a reference to the caller's vector and writes to it from its destructor, so
    // the vector must outlive every list made with it.
    explicit CountedList(std::vector<const build_priorities*>& deletedLists) : deleted(deletedLists) {}
    ~CountedList() override { deleted.push_back(this); }
    bool evaluate(objHabitation*) override { return false; }
    void save(SaveFileWriter&) const override {}

private:
    std::vector<const build_priorities*>& deleted;
};

class EmpireMembers : public EmpiresInUniverse {
protected:
    // The handlers are taken off while the ships still exist, before the base class takes the
    // universe down. The pointers in `ships` are plain ones, so a test must not kill a ship it got
    // from makeShip.
    void TearDown() override
    {
        for (generic_object* ship : ships)
            ship->setObjectAI(nullptr);
        EmpiresInUniverse::TearDown();
    }
    // A null owner gives a free planet, the kind that ColonizePlanetCommand accepts; a planet made
    // for a real empire is refused by its constructor.
    objHabitation* makePlanet(empire* owner, generic_object* parent)
    {
        auto* planet = new objHabitation(nullptr, owner);
        planet->setParent(parent);
        return planet;
    }
    // A ship of `owner` with a handler of its own and a cargo hold.
    CountingObject* makeShip(empire* owner, generic_object* parent, irr::core::vector3df at, float cargo)
    {
        // The handler matters as much as the hold: FakeEmpireOrders looks ships up by their
        // handler, so each ship needs one of its own to be told apart. A cargo of 0 makes a ship
        // that cannot carry supplies.
        CountingObject* ship = addObject(parent, at);
        ship->setOwner(owner);
        ship->cargoCapacity = cargo;
        ship->setObjectAI(new IdleAI);
        ships.push_back(ship);
        return ship;
    }

    FakeEmpireOrders orders;
    std::vector<generic_object*> ships;
};

TEST_F(EmpireMembers, ColonisationMarksAreKeptByUidAndAClaimedPlanetIsNotMarkedAgain)
{
    objGalaxy& g = makeGalaxy({{0, 0, 0}});
    objHabitation* free = makePlanet(nullptr, g.getSystem(0));
    objHabitation* other = makePlanet(nullptr, g.getSystem(0));
    // The command is executed directly instead of being queued on the empire, so its effect can be
    // checked without an update.
    ColonizePlanetCommand(free).execute(*red);
    EXPECT_TRUE(red->isColonizing(free));
    EXPECT_TRUE(red->colonizing.count(free->getUID()));
    // Mark and claim exclude each other here: claiming clears the mark in the same step, and while
    // the claim stands a second command leaves the planet unmarked.
    red->claimColonizeTarget(free);
    EXPECT_FALSE(red->isColonizing(free)) << "a claim takes the mark over";
    EXPECT_TRUE(red->isClaimed(free));
    ColonizePlanetCommand(free).execute(*red);
    EXPECT_FALSE(red->isColonizing(free)) << "a claimed planet is not marked again";
    red->releaseColonizeTarget(free);
    EXPECT_FALSE(red->isClaimed(free));
    red->addColonizing(other);
    // The UID is read before the kill because the planet must not be touched afterwards, while the
    // mark itself has to survive it.
    const unsigned uid = other->getUID();
    other->kill(false);
    EXPECT_TRUE(red->colonizing.count(uid)) << "a UID, not a pointer: nothing dangles when the planet dies";
    EXPECT_FALSE(blue->isColonizing(free));
}

TEST_F(EmpireMembers, CommandConstructorsRefuseBadTargets)
{
    objGalaxy& g = makeGalaxy({{0, 0, 0}});
    objHabitation* owned = makePlanet(red, g.getSystem(0));
    CountingObject* ship = makeShip(red, g.getSystem(0), {}, 1);
    EXPECT_THROW(ColonizePlanetCommand(nullptr), std::invalid_argument);
    // The braces are needed: with round brackets the statement would declare a new variable called
    // `ship` instead of building a command from the existing one.
    EXPECT_THROW(ColonizePlanetCommand{ship}, std::invalid_argument) << "not a planet";
    // A try block is used instead of EXPECT_THROW because the message is compared too. ADD_FAILURE
    // is reached only if the constructor returns normally.
    try {
        ColonizePlanetCommand command(owned);
        ADD_FAILURE() << "a planet with a valid owner is no destination";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Invalid colonization destination");
    }
    try {
        GiveSuppliesCommand command(nullptr, L"Metals", false);
        ADD_FAILURE() << "no target";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Invalid target for Give Supplies Order");
    }
}

TEST_F(EmpireMembers, SuppliesComeFromTheBestPlacedFreeCargoShip)
{
    objGalaxy& g = makeGalaxy({{0, 0, 0}, {5000, 0, 0}});
    solarSystem* home = g.getSystem(0);
    objHabitation* target = makePlanet(red, home);
    // Each rival that stands closer than `near` (20 from the system's centre) is ruled out for a
    // different reason: blue's ship at 1 by its owner, `busy` at 5 by its supply run, this one at
    // 10 by its empty hold, `queued` at 15 by its waiting orders. `far` at 60 is fit for the job
    // but loses on distance.
    makeShip(red, home, {10, 0, 0}, 0);                         // no hold
    CountingObject* busy = makeShip(red, home, {5, 0, 0}, 50);  // already supplying
    CountingObject* far = makeShip(red, home, {60, 0, 0}, 50);
    CountingObject* near = makeShip(red, home, {20, 0, 0}, 50);
    CountingObject* queued = makeShip(red, home, {15, 0, 0}, 50); // nearer, but with orders waiting
    makeShip(blue, home, {1, 0, 0}, 50);                        // not ours
    orders.supplying.insert(busy->getAI());
    // Three waiting orders outweigh a lead of 5 units, 15 against 20, so distance alone does not
    // decide.
    orders.queued[queued->getAI()] = 3;
    red->addCommand(new GiveSuppliesCommand(target, L"Metals", true));
    // One update is enough to run the command and drop it from the queue, which is why
    // commandCount is 0 below.
    red->update(0.1f);
    ASSERT_EQ(orders.runs.size(), 1u);
    EXPECT_EQ(orders.runs[0].supplier, near);
    EXPECT_EQ(orders.runs[0].target, target);
    EXPECT_EQ(orders.runs[0].resource, L"Metals");
    EXPECT_TRUE(orders.runs[0].moveFirst);
    EXPECT_EQ(red->commandCount(), 0u) << "finished at once";
    (void)far;

    orders.runs.clear();
    // Green owns no ship at all, so the command finds no supplier. It must still leave the queue
    // instead of waiting there for a ship to turn up.
    green->addCommand(new GiveSuppliesCommand(target, L"Metals", false));
    green->update(0.1f);
    EXPECT_TRUE(orders.runs.empty()) << "an empire without cargo ships sends nobody";
    EXPECT_EQ(green->commandCount(), 0u);
}

TEST_F(EmpireMembers, DefenceNeedsComeAndGoAndTheMostUrgentNearSystemIsChosen)
{
    objGalaxy& g = makeGalaxy({{0, 0, 0}, {100, 0, 0}, {1000, 0, 0}});
    solarSystem* a = g.getSystem(0);
    solarSystem* b = g.getSystem(1);
    solarSystem* c = g.getSystem(2);
    // A refused report leaves nothing behind: the response added on the next line fails because
    // the system has no need on record.
    EXPECT_FALSE(red->setDefenseNeed(a, 0.0005f, 1)) << "too weak an enemy is no need";
    EXPECT_FALSE(red->addDefenseResponse(a, 1));
    EXPECT_TRUE(red->setDefenseNeed(a, 4, 2));
    EXPECT_TRUE(red->setDefenseNeed(b, 4, 2));
    EXPECT_TRUE(red->setDefenseNeed(c, 400, 1));
    // From x = 90 the guard is 10 away from `b`, 90 from `a` and 910 from `c`.
    CountingObject* guard = addObject(nullptr, {90, 0, 0});
    // `c` has a need of 400 against 4, yet it is passed over with 50 as the second argument and
    // chosen with 0.3, so that argument decides whether distance can rule a system out.
    EXPECT_EQ(red->findDefenseNeed(guard, 50), b) << "within range, the nearer of two equal needs";
    EXPECT_EQ(red->findDefenseNeed(guard, 0.3f), c) << "no range limit: the far emergency wins";
    // A response of 100 far exceeds b's need of 4, so `a` is chosen next although it is nine times
    // as far from the guard.
    EXPECT_TRUE(red->addDefenseResponse(b, 100));
    EXPECT_EQ(red->findDefenseNeed(guard, 200), a) << "help already on its way lowers the need";
    red->setDefenseNeed(b, 4, 2);
    empire::DefenseNeed need{};
    // The struct starts zeroed, so the check on `responding` would pass even if nothing had been
    // filled in; this assertion makes sure that an entry was really found.
    ASSERT_TRUE(red->getDefenseNeed(b, need));
    EXPECT_EQ(need.responding, 0.f) << "a new report starts the response over";
    EXPECT_EQ(blue->findDefenseNeed(guard, 0.3f), nullptr);
    guard->kill(false);
}

TEST_F(EmpireMembers, BuildListsReplacedOrRemovedAreDeletedAndListedByName)
{
    // Declared in the test body and so alive until its end, since the lists write to it when the
    // empire deletes them further down.
    std::vector<const build_priorities*> deleted;
    build_priorities* lists[4];
    for (build_priorities*& list : lists)
        list = new CountedList(deleted);
    red->setBuildList(L"mining", lists[0]);
    red->setBuildList(L"default", lists[1]);
    red->setBuildList(L"mining", lists[2]);
    EXPECT_EQ(deleted, (std::vector<const build_priorities*>{lists[0]})) << "the replaced list goes";
    // Storing the pointer already held must not count as a replacement, or the empire would delete
    // the list and keep a dangling pointer to it.
    red->setBuildList(L"mining", lists[2]);
    EXPECT_EQ(deleted.size(), 1u) << "storing the same list again keeps it";
    EXPECT_EQ(red->findBuildList(L"mining"), lists[2]);
    EXPECT_EQ(red->getBuildListCount(), 2u);
    // The index follows the order of the names, not of storing: "mining" was stored first but
    // comes second. An index past the end gives an empty name.
    EXPECT_EQ(red->getBuildListName(0), L"default");
    EXPECT_EQ(red->getBuildListName(1), L"mining");
    EXPECT_EQ(red->getBuildListName(2), L"");
    // A null list removes the entry and deletes what it held; the name is no longer found
    // afterwards.
    red->setBuildList(L"default", nullptr);
    EXPECT_EQ(deleted.back(), lists[1]);
    EXPECT_EQ(red->findBuildList(L"default"), nullptr);
    const ObjectOwner& asOwner = *red;
    EXPECT_EQ(asOwner.findBuildList(L"mining"), lists[2]) << "planets' governors find it";
    red->setBuildList(L"orbital", lists[3]);
    // Lists 0 and 1 are already gone, so the end of the empires adds 2 and 3 and makes four. `red`
    // must not be used after this line.
    empires.reset(); // the empire's end deletes the lists it still holds
    EXPECT_EQ(deleted.size(), 4u);
    // The fixture gets a fresh set of empires so that its TearDown does not meet a null pointer.
    empires = std::make_unique<GameEmpires>();
}

TEST_F(EmpireMembers, FlagsNeedEveryGivenBit)
{
    constexpr uint32_t lost = 1, user0 = 0x10000;
    red->setFlag(lost, true);
    EXPECT_TRUE(red->getFlag(lost));
    // Asking for two bits while one is set gives false: the query needs the whole mask, not an
    // overlap with it. Clearing one bit later leaves the other alone.
    EXPECT_FALSE(red->getFlag(lost | user0));
    red->setFlag(user0, true);
    EXPECT_TRUE(red->getFlag(lost | user0));
    red->setFlag(lost, false);
    EXPECT_FALSE(red->getFlag(lost));
    EXPECT_TRUE(red->getFlag(user0));
}

TEST_F(EmpireMembers, PresenceIsSplitByHowTheEmpireStandsWithTheOthers)
{
    empire* grey = empires->add(4, L"Grey");
    objGalaxy& g = makeGalaxy({{0, 0, 0}});
    solarSystem* system = g.getSystem(0);
    StatsTable& table = *system->getStats();
    struct Entry {
        empire* e;
        int count;
        float strength;
    };
    // The counts and strengths differ between the empires, so a figure that lands in the wrong
    // group shows up. Green has 4 objects but no strength, which checks that the two sums are kept
    // apart.
    for (const Entry& entry : {Entry{red, 3, 30}, Entry{blue, 2, 20}, Entry{green, 4, 0}, Entry{grey, 1, 5}}) {
        getSystemStats(table, entry.e).presenceCount = entry.count;
        getSystemStats(table, entry.e).militaryStrength = entry.strength;
    }
    // If the special empire were counted among the neutrals, their count would be 10 instead of
    // grey's 1.
    getSystemStats(table, getEmpireByID(specialEmpireID)).presenceCount = 9; // nature counts for nobody
    // The groups are formed from red's side. Grey is given no relation to red and therefore ends
    // up among the neutrals.
    red->setAllied(blue, true);
    red->setEnemy(green, true);
    SysPresence p;
    red->getSystemPresence(system, p);
    EXPECT_EQ(p.us, 3);
    EXPECT_EQ(p.usStr, 30);
    EXPECT_EQ(p.allies, 2);
    EXPECT_EQ(p.alliesStr, 20);
    EXPECT_EQ(p.enemies, 4);
    EXPECT_EQ(p.enemiesStr, 0);
    EXPECT_EQ(p.neutrals, 1);
    EXPECT_EQ(p.neutralsStr, 5);
}

} // namespace
