// The orders that take a ship to a yard: a retrofit queues the rebuild there and leaves the ship alive until the
// rebuild is built, a scuttle hands half the ship's cost to the yard and its empire; both give up on a yard that is
// gone or changed hands.
#include <gtest/gtest.h>

#include "orders/construction/internal/retrofit_item.h"
#include "orders/construction/ship_constructible.h"
#include "orders/kinds/internal/movement.h"
#include "orders/kinds/retrofit_order.h"
#include "orders/kinds/scuttle_order.h"
#include "tests/orders/construction_fixture.h"
#include "universe/object_registry.h"

namespace qvtest {
namespace {

using irr::core::vector3df;

// Each test makes a ship with shipOf and a planet with yardHere, hands the ship an order through
// its AI, steps the game with run or runUntil, and then reads the outcome from the yard's build
// queue, its Ore state and the ship. SetUp registers retrofits and order kinds before any order is
// made. Designs take their price from the sub-systems made there, so the expected amounts follow
// from those Ore figures.
class YardOrders : public ConstructionTest {
protected:
    void SetUp() override
    {
        ConstructionTest::SetUp();
        installShipRetrofits();
        registerToolOrderKinds();
        frame = priced(L"Frame", {{L"Ore", 100}});
        newFrame = priced(L"NewFrame", {{L"Ore", 80}});
    }
    void TearDown() override
    {
        // The maker is installed through a free function and would outlive the fixture, so it is
        // cleared before the base is torn down.
        installRetrofitItemMaker(nullptr);
        ConstructionTest::TearDown();
    }
    // A flying ship of `us` built from the design.
    objHulled* shipOf(hull_list* layout, const vector3df& at)
    {
        auto mover = std::make_unique<MobileMover>();
        mover->setThrust(20);
        auto* made = new objHulled(std::move(mover), us, layout);
        made->setBaseMass(1);
        made->radius = 1;
        made->setParent(system);
        made->position = at;
        stopUnit(made); // it holds its place unless an order moves it
        return made;
    }
    // The older design, superseded by a newer one.
    hull_list* agedDesign()
    {
        hull_list* older = design(us, L"Older", {frame});
        hull_list* newer = design(us, L"Newer", {newFrame});
        older->obsolete = true;
        // The flag and the link go together: the retrofit test expects the queued design to be the
        // one linked here, while a design with neither ends a retrofit at once.
        older->supercededBy = newer;
        return older;
    }
    // An owned planet at the centre of the system.
    objHabitation* yardHere()
    {
        objHabitation* yard = planet(us);
        yard->position = {0, 0, 0}; // placed after joining the system, in its frame
        return yard;
    }
    static const ShipConstructible* queuedAt(generic_object* yard)
    {
        const auto& queue = yard->getBuildQueue();
        return queue.empty() ? nullptr : dynamic_cast<const ShipConstructible*>(queue.front());
    }

    SubSystemDef* frame = nullptr;
    SubSystemDef* newFrame = nullptr;
};

TEST_F(YardOrders, ARetrofitIsQueuedAtTheYardAndTheShipOutlivesALostYard)
{
    objHulled* veteran = shipOf(agedDesign(), {60, 0, 0});
    heldPointer keep(veteran);
    objHabitation* yard = yardHere();
    aiOf(veteran).setOrder(std::make_unique<retrofit_order>(yard), true);
    // A hard stop on failure, since the checks below dereference the queued item, which is null
    // until the ship arrives.
    ASSERT_TRUE(runUntil([&] { return queuedAt(yard) != nullptr; }, 600));
    EXPECT_TRUE(queuedAt(yard)->isRetrofit());
    EXPECT_EQ(queuedAt(yard)->getShipUID(), veteran->getUID()) << "the rebuild takes the ship's place";
    EXPECT_EQ(queuedAt(yard)->getDesign()->name, L"Newer");
    EXPECT_LT(distanceBetween(veteran, yard), 35.f) << "queued on arrival, within twice the radii of the surface";
    EXPECT_FALSE(aiOf(veteran).hasOrderOfType(OrdT_Retrofit)) << "the order ends once the yard has the item";

    yard->kill(false); // before the rebuild is paid
    run(5);
    EXPECT_TRUE(veteran->isValid());
    EXPECT_EQ(findObjectByID(veteran->getUID()), veteran);
}

TEST_F(YardOrders, OrdersForAYardThatCannotServeEndAtOnce)
{
    enum Change { none, changesHands, dies };
    struct Case {
        const char* name;
        bool scuttle, aged, atItself;
        Change afterwards;
    };
    // The aged design in the later retrofit rows rules out the first row's reason for ending, so
    // the cause must lie in the target.
    const Case cases[] = {
        {"retrofit of a current design", false, false, false, none},
        {"retrofit at the ship itself", false, true, true, none},
        {"retrofit at a yard that changed hands", false, true, false, changesHands},
        {"scuttle at the ship itself", true, true, true, none},
        {"scuttle at a yard that changed hands", true, true, false, changesHands},
        {"scuttle at a dead yard", true, true, false, dies},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The ship starts about 70.7 units from the yard (the root of 50² + 50²), twice the 35
        // used as the arrival bound above, so it is not at the yard from the start.
        objHulled* unit = shipOf(c.aged ? agedDesign() : design(us, L"Current", {frame}), {50, 0, 50});
        objHabitation* yard = yardHere();
        heldPointer keep(yard); // read after its death too
        generic_object* at = c.atItself ? static_cast<generic_object*>(unit) : yard;
        if (c.scuttle)
            aiOf(unit).setOrder(std::make_unique<scuttle_order>(at), true);
        else
            aiOf(unit).setOrder(std::make_unique<retrofit_order>(at), true);
        // The change comes after the order was given for a good yard, so the order has to notice
        // it while running.
        if (c.afterwards == changesHands)
            yard->setOwner(them);
        else if (c.afterwards == dies)
            yard->kill(true);
        run(2);
        EXPECT_EQ(aiOf(unit).getOrderCount(), 0u);
        EXPECT_TRUE(unit->isValid());
        EXPECT_TRUE(yard->getBuildQueue().empty());
        EXPECT_EQ(yard->findState(L"Ore"), nullptr) << "nothing salvaged";
        unit->kill(true);
        // The cases share one system and put their yard at the same spot, so both objects go
        // before the next case; a yard that died in its own case is not killed twice.
        if (yard->isValid())
            yard->kill(true);
        run(1);
    }
}

TEST_F(YardOrders, AScuttledShipGivesHalfItsCostToTheYardAndHalfOfWhatDoesNotFitToItsEmpire)
{
    struct Case {
        const char* name;
        float room;
        float yardGets, empireGets;
    };
    // Half of the 100 Ore is 50. With room for 20 the yard takes 20, 30 are left over, and half of
    // those, 15, go to the empire.
    const Case cases[] = {
        {"room for all", 1000, 50, 0},
        {"room for 20", 20, 20, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        objHulled* hauler = shipOf(design(us, L"Hauler", {frame}), {60, 0, 0});
        heldPointer keep(hauler);
        objHabitation* yard = yardHere();
        State& ore = yard->getOrCreateState(L"Ore");
        ore.max = c.room;
        // The same empire serves both cases, so its gain is measured as a difference.
        const double statBefore = us->getStat(L"Ore");
        aiOf(hauler).setOrder(std::make_unique<scuttle_order>(yard), true);
        ASSERT_TRUE(runUntil([&] { return !hauler->isValid(); }, 600));
        EXPECT_FLOAT_EQ(ore.val, c.yardGets);
        EXPECT_NEAR(us->getStat(L"Ore") - statBefore, c.empireGets, 1e-4);
        yard->kill(true);
        run(1);
    }
}

} // namespace
} // namespace qvtest
