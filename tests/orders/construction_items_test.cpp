// Construction items: paying and progress, structures and ships built by a planet, retrofits, limits, rebuilds
// and the records of queued items.
#include "foundation/localisation.h"
#include "orders/construction/ship_constructible.h"
#include "orders/construction/internal/structure_constructible.h"
#include "orders/kinds/dock_order.h"
#include "orders/kinds/goto_order.h"
#include "orders/kinds/internal/movement.h"
#include "script/script_state.h"
#include "universe/map_descriptions.h"
#include "universe/object_makers.h"
#include "script/rule_settings.h"
#include "tests/orders/construction_fixture.h"
#include "universe/object_registry.h"

using namespace qvtest;

namespace {

// An item that only pays: what the base class does with its costs.
class PricedItem : public constructible {
public:
    // Each cost lists resource, amount and what is already paid, so a test can start an item
    // part-paid without calling pay.
    explicit PricedItem(std::vector<ItemCost> list) { costs = std::move(list); }
    void build(generic_object*) override {}
};

// Items are driven in two ways here: directly through pay and progress, or by queueing them on a
// planet and running ticks until the queue is empty.
class Construction : public ConstructionTest {
protected:
    void TearDown() override
    {
        // The rule settings live outside the fixture, so a limit set by one test would still hold
        // in the next one if it were not put back to 0.
        scriptState.ruleSettings.shipLimit = 0;
        ConstructionTest::TearDown();
    }
    // Every live object of kind 3 that the empire owns in the galaxy (also in orbit of bodies), but `except`.
    std::vector<generic_object*> shipsOf(const empire* owner, const generic_object* except = nullptr) const
    {
        std::vector<generic_object*> found;
        collectShips(galaxy, owner, except, found); // a new ship may leave a small test system
        return found;
    }
    // Walks the tree depth first. It descends into every child, matching or not, because a ship
    // may hang below a body; `except` itself is left out, but its children are still searched.
    static void collectShips(const generic_object* parent, const empire* owner, const generic_object* except,
                             std::vector<generic_object*>& found)
    {
        for (generic_object* child : parent->getChildren()) {
            // An object that has been replaced or killed is no longer valid and must not be
            // counted, even if its parent still lists it.
            if (child->getKind() == 3 && child->getOwner() == owner && child != except && child->isValid())
                found.push_back(child);
            collectShips(child, owner, except, found);
        }
    }
};

TEST_F(Construction, ProgressIsHalfwayBetweenTheLeastAndTheMeanShare)
{
    struct Case {
        const char* name;
        std::vector<ItemCost> costs;
        float progress;
    };
    // In the second case the paid shares are 5/10 = 0.5 and 4/4 = 1: the least is 0.5, the mean
    // 0.75, and halfway between them lies 0.625. An overpaid cost is capped at a share of 1, and
    // an empty list counts as finished.
    const Case cases[] = {
        {"no costs", {}, 1.f},
        {"half and fully paid", {{L"Ore", 10, 5}, {L"Gas", 4, 4}}, 0.625f},
        {"overpaid counts as paid", {{L"Ore", 10, 20}}, 1.f},
        {"nothing paid", {{L"Ore", 10, 0}, {L"Gas", 10, 0}}, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(PricedItem(c.costs).progress(), c.progress);
    }
}

TEST_F(Construction, PayingTakesAtMostThreeTimesTheRateAndNoMoreThanIsThere)
{
    generic_object* yard = addBody(4, {});
    stock(yard, L"Ore", 1000);
    // Gas is the scarce one: 2 in stock against a cost of 100, while Ore could cover its cost ten
    // times over.
    stock(yard, L"Gas", 2);
    PricedItem item({{L"Ore", 100, 0}, {L"Gas", 100, 0}});
    EXPECT_FALSE(item.pay(yard, 0.1f));
    // Gas allows 2/100 of the cost per step, above the floor of 0.05 x 0.1: both take that share.
    EXPECT_NEAR(item.costs[0].paid, 2.f, 1e-4);
    // The costs advance in step. Ore could have paid 30 in this call, but it is held to the 2 that
    // Gas can match.
    EXPECT_NEAR(item.costs[1].paid, 2.f, 1e-4);
    EXPECT_NEAR(yard->findState(L"Ore")->val, 998.f, 1e-3);
    EXPECT_NEAR(yard->findState(L"Gas")->val, 0.f, 1e-4);

    // With Ore alone and 998 left, stock no longer limits the payment, only the cap does: 3 x 0.1
    // x 100 = 30.
    PricedItem fast({{L"Ore", 100, 0}});
    fast.pay(yard, 0.1f);
    EXPECT_NEAR(fast.costs[0].paid, 30.f, 1e-3) << "three times the rate of the amount";
    PricedItem free({});
    EXPECT_TRUE(free.pay(yard, 0.1f)) << "an item without costs completes at once";
    yard->kill(true);
}

TEST_F(Construction, AMissingResourceHoldsTheItemAndStopsTheCostsAfterIt)
{
    generic_object* yard = addBody(4, {});
    stock(yard, L"Ore", 1000);
    stock(yard, L"Gas", 1000);
    // The order of the list matters: the yard has no Crystal, so Ore stands before the missing
    // cost and Gas after it.
    PricedItem item({{L"Ore", 100, 0}, {L"Crystal", 100, 0}, {L"Gas", 100, 0}});
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(item.pay(yard, 1.f));
    // The missing resource pushes the common share down to the floor of 0.05 x rate. Ten calls at
    // rate 1 therefore pay 10 x 0.05 x 100 = 50 of Ore, and the item never completes.
    EXPECT_NEAR(item.costs[0].paid, 10 * 0.05f * 100, 1e-2) << "costs before it are paid at the floor rate";
    EXPECT_EQ(item.costs[2].paid, 0.f) << "costs after it wait";
    yard->kill(true);
}

TEST_F(Construction, APlanetBuildsAStructureAndAShipThatGoesToTheRallyPoint)
{
    SubSystemDef* mine = priced(L"Mine", {{L"Ore", 20}}, {L"Structure"});
    SubSystemDef* hullPart = priced(L"Frame", {{L"Ore", 10}, {L"Gas", 5}});
    hull_list* scout = design(us, L"Scout", {hullPart});
    objHabitation* forge = planet(us);
    stock(forge, L"Ore", 500);
    stock(forge, L"Gas", 500);
    generic_object* beacon = addBody(4, {300, 0, 0}, nullptr, 4);
    // A finished ship receives its move to the rally point as its first order, which is checked
    // below.
    forge->setRally(beacon);

    forge->addToQueue(new StructureConstructible(mine, forge));
    forge->addToQueue(new ShipConstructible(scout, 1));
    // The cast relies on the ship having been queued second. The UID is copied out because the
    // item leaves the queue once it is built, so the pointer must not be used after the run.
    const auto* item = static_cast<const ShipConstructible*>(forge->getBuildQueue()[1]);
    const unsigned reserved = item->getShipUID();
    EXPECT_NE(reserved, 0u) << "a single ship has its UID from the start";

    run(2, 0.1f);
    EXPECT_EQ(forge->getStructureTotal(), 0u) << "paid over several ticks";
    ASSERT_TRUE(runUntil([&] { return forge->getBuildQueue().empty(); }, 200, 0.1f));
    EXPECT_TRUE(forge->hasStructure(mine));
    EXPECT_NEAR(forge->findState(L"Ore")->val, 500 - 20 - 10, 0.01);
    EXPECT_NEAR(forge->findState(L"Gas")->val, 495, 0.01);
    generic_object* ship = findObjectByID(reserved);
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->getOwner(), us);
    ASSERT_NE(ship->getAI(), nullptr);
    const Order* first = aiOf(ship).getOrder(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getType(), unsigned(OrdT_Goto));
    EXPECT_EQ(first->getTargetObject(), beacon);
    // One message per finished item, in the order of the queue: the mine first, then the ship,
    // whose text links to it by the reserved UID.
    const auto messages = us->getMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].priority, -10) << "structures are minor news";
    EXPECT_EQ(messages[1].priority, 0);
    EXPECT_NE(messages[1].text.find(L"#link:o" + std::to_wstring(reserved) + L"#Scout"), std::wstring::npos);
}

TEST_F(Construction, ARetrofitKeepsTheShipUntilItIsBuiltAndCostsTheDifference)
{
    SubSystemDef* oldPart = priced(L"OldFrame", {{L"Ore", 100}});
    SubSystemDef* newPart = priced(L"NewFrame", {{L"Ore", 80}, {L"Gas", 10}});
    hull_list* newer = design(us, L"Newer", {newPart});
    // This ship plays no part in the retrofit; it is passed as the exception when the ships are
    // counted at the end.
    objHulled* veteran = ship({50, 0, 0}, us);
    // Costs follow the ship's own design: 80 - 0.5 x 100 is 30 of Ore, Gas as new.
    hull_list* older = design(us, L"Older", {oldPart});
    objHulled* refit = static_cast<objHulled*>(makeShipCore(Hull_Desc{{60, 0, 0}, us, older, 0}, system));
    // The test still asks the old ship whether it is valid after the retrofit has removed it, so
    // it holds on to the object until the end.
    heldPointer keep(refit);
    ShipConstructible cheap(newer, refit, 0.5f);
    ASSERT_EQ(cheap.costs.size(), 2u);
    EXPECT_FLOAT_EQ(costOf(cheap, L"Ore"), 30.f);
    EXPECT_FLOAT_EQ(costOf(cheap, L"Gas"), 10.f);
    // Here 80 - 2 x 100 would be -120; the cost is clamped to 0, so a retrofit never pays
    // resources back.
    EXPECT_FLOAT_EQ(costOf(ShipConstructible(newer, refit, 2.f), L"Ore"), 0.f) << "never below 0";
    EXPECT_TRUE(refit->isValid()) << "queueing a retrofit does not remove the ship";

    // The yard dies before the item is paid: the ship stays.
    objHabitation* yard = planet(us);
    // This yard has no stock, so the item cannot be paid and is still waiting when the yard is
    // killed.
    yard->addToQueue(new ShipConstructible(newer, refit, 0.5f));
    run(1);
    yard->kill(false);
    run(3);
    EXPECT_TRUE(refit->isValid());
    EXPECT_EQ(findObjectByID(refit->getUID()), refit);

    // Built: the old ship leaves, one ship of the new design takes its place.
    objHabitation* second = planet(us);
    // 100 of each covers the 30 of Ore and 10 of Gas that the refit costs.
    stock(second, L"Ore", 100);
    stock(second, L"Gas", 100);
    second->addToQueue(new ShipConstructible(newer, refit, 0.5f));
    ASSERT_TRUE(runUntil([&] { return second->getBuildQueue().empty(); }, 400, 0.1f));
    run(2);
    EXPECT_FALSE(refit->isValid());
    int ofNewer = 0;
    for (generic_object* s : shipsOf(us, veteran)) {
        ofNewer += static_cast<objHulled*>(s)->getHull()->name == L"Newer";
    }
    EXPECT_EQ(ofNewer, 1);
}

TEST_F(Construction, TheShipLimitStopsAMultiShipItemAtTheLimit)
{
    // A part without prices makes each ship complete at once, so a single tick is enough and only
    // the limit can stop the item.
    SubSystemDef* part = priced(L"Frame", {});
    hull_list* scout = design(us, L"Scout", {part});
    objHabitation* yard = planet(us);
    scriptState.ruleSettings.shipLimit = 3;
    // The limit is checked against the empire's Ship statistic, not against objects in the galaxy.
    // No real ship stands behind this one, so the search below finds only the new ones: 3 - 1 = 2
    // of the five ordered.
    us->modifyStat(L"Ship", 1, 1.0); // one ship already
    yard->addToQueue(new ShipConstructible(scout, 5));
    run(1);
    EXPECT_TRUE(yard->getBuildQueue().empty());
    EXPECT_EQ(shipsOf(us).size(), 2u) << "one existing ship and two new ones reach the limit of 3";
}

TEST_F(Construction, AShipForALostCarrierIsBuiltWithoutADockOrder)
{
    hull_list* fighter = design(us, L"Dart", {priced(L"Frame", {})});
    objHulled* mothership = carrier({40, 0, 0}, us, 50);
    objHabitation* yard = planet(us);
    auto* item = new ShipConstructible(fighter, 1);
    // Choosing a carrier reserves room in its bay straight away, before the ship exists.
    item->setBuildFor(mothership);
    EXPECT_FLOAT_EQ(mothership->bayReserved, 1.f);
    // Read before the item is queued, since the item is gone once the ship is built.
    const unsigned uid = item->getShipUID();
    yard->addToQueue(item);
    // The carrier is lost between queueing and building. The ship must still appear under its UID,
    // but with no order that points at the dead carrier.
    mothership->kill(false);
    run(1);
    generic_object* built = findObjectByID(uid);
    ASSERT_NE(built, nullptr);
    for (unsigned i = 0; i < aiOf(built).getOrderCount(); ++i)
        EXPECT_NE(aiOf(built).getOrder(i)->getType(), unsigned(OrdT_Dock));
}

TEST_F(Construction, ARebuildReplacesTheStructureOnlyWhenItImprovesIt)
{
    SubSystemDef* mine = priced(L"Mine", {{L"Ore", 100}}, {L"Structure"});
    objHabitation* forge = planet(us);
    forge->addStructure(mine);
    subSystem* old = forge->getStructure(0).instance;
    EXPECT_THROW(RebuildStructureConstructible(old, forge), InvalidConstruct) << "same level: nothing to gain";

    // Lowering the level stored in this one instance makes it older than its definition, so a
    // rebuild now has something to improve.
    old->values[size_t(mine->levelIndex)] -= 1; // the structure was built at a lower level
    auto* rebuild = new RebuildStructureConstructible(old, forge);
    ASSERT_EQ(rebuild->costs.size(), 1u);
    // A rebuild costs 0.9 of the new price less a credit of 0.74 of the old structure's: 90 - 74 =
    // 16 of Ore. Both prices are 100 because the cost is a constant that ignores the level.
    EXPECT_FLOAT_EQ(rebuild->costs[0].value, 0.9f * 100 - 0.74f * 100);
    forge->addToQueue(rebuild);
    // Both items name the same old structure. Once the first has replaced it, the second has no
    // target left and must go without being paid.
    forge->addToQueue(new RebuildStructureConstructible(old, forge));
    stock(forge, L"Ore", 100);
    ASSERT_TRUE(runUntil([&] { return forge->getBuildQueue().empty(); }, 200, 0.1f))
        << "the duplicate rebuild is dropped once the first is done";
    ASSERT_EQ(forge->getStructureTotal(), 1u);
    // Only the address of `old` is compared, because the structure behind it has been replaced.
    EXPECT_NE(forge->getStructure(0).instance, old);
    // The structure's reference has to follow the swap; left alone, it would still point at the
    // replaced instance.
    EXPECT_EQ(forge->getStructure(0).ref.system, forge->getStructure(0).instance);
    // One payment leaves 100 - 16 = 84; paying the duplicate too would leave 68.
    EXPECT_NEAR(forge->findState(L"Ore")->val, 100 - 16, 0.01) << "only one rebuild was paid";
}

TEST_F(Construction, QueuedItemsSaveAndLoadToIdenticalBytes)
{
    SubSystemDef* mine = priced(L"Mine", {{L"Ore", 40}}, {L"Structure"});
    hull_list* scout = design(us, L"Scout", {priced(L"Frame", {{L"Ore", 10}})});
    objHabitation* forge = planet(us);
    objHulled* mothership = carrier({40, 0, 0}, us, 50);
    auto* forCarrier = new ShipConstructible(scout, 1);
    forCarrier->setBuildFor(mothership);
    // These items are never queued, so no planet takes them over and the test deletes them itself
    // at the end.
    std::vector<constructible*> items = {new StructureConstructible(mine, forge), new ShipConstructible(scout, 3),
                                         forCarrier};
    // A part payment has to survive saving, so that a loaded item does not start over.
    items[0]->costs[0].paid = 12.5f;
    forge->addStructure(mine);
    forge->getStructure(0).instance->values[size_t(mine->levelIndex)] -= 1;
    std::unique_ptr<constructible> rebuild(new RebuildStructureConstructible(forge->getStructure(0).instance, forge));

    const std::string first = saveBytes([&](SaveFileWriter& out) {
        for (constructible* item : items)
            item->save(out);
        // The rebuild goes last. It is saved as a single zero byte, which loads as no item, and
        // the second save writes that byte by hand so that the two results can match.
        rebuild->save(out);
    });
    std::vector<std::unique_ptr<constructible>> loaded;
    loadBack([&](SaveFileReader& in) {
        for (int i = 0; i < 4; ++i)
            loaded.emplace_back(loadConstructible(in));
    });
    EXPECT_EQ(loaded[3], nullptr) << "a rebuild item is not kept";
    auto* ship = dynamic_cast<ShipConstructible*>(loaded[2].get());
    ASSERT_NE(ship, nullptr);
    // The carrier is still alive while loading, so the saved link must lead back to the very same
    // object.
    EXPECT_EQ(ship->getBuildFor(), mothership);
    EXPECT_FLOAT_EQ(loaded[0]->costs[0].paid, 12.5f);
    // Saving the loaded items again and comparing bytes also covers the fields that are not
    // checked one by one.
    const std::string second = saveBytes([&](SaveFileWriter& out) {
        for (const auto& item : loaded)
            if (item)
                item->save(out);
            else
                out.write(uint8_t(0));
    });
    EXPECT_EQ(first, second);
    for (constructible* item : items)
        delete item;
}

TEST_F(Construction, DamagedItemRecordsAreRefused)
{
    hull_list* scout = design(us, L"Scout", {priced(L"Frame", {{L"Ore", 10}})});
    ShipConstructible item(scout, 1);
    const std::string bytes = saveBytes([&](SaveFileWriter& out) { item.save(out); });
    // The record was written under the old name, so after the renaming no design answers to it.
    scout->name = L"Renamed";
    loadBack([&](SaveFileReader& in) {
        try {
            // The result is deleted so that an item accepted by mistake is not leaked as well.
            delete loadConstructible(in);
            ADD_FAILURE() << "a design the game does not have was accepted";
        } catch (const SaveFileError& e) {
            EXPECT_EQ(e.code, 5);
        }
    });
    // A count of costs that the file cannot hold is refused before anything is allocated.
    saveBytes([&](SaveFileWriter& out) {
        out.write(uint8_t(1));
        // The record ends here: it announces 60000 costs and holds none of them.
        out.write(uint16_t(60000));
    });
    loadBack([&](SaveFileReader& in) { EXPECT_THROW(delete loadConstructible(in), SaveFileError); });
}

} // namespace
