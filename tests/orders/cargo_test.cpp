// Cargo orders: how much one transfer moves by its mode, who may be drained, and freighters that gather and unload
// on their own until the depot is full.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "empire/empire_orders_link.h"
#include "empire/resources.h"
#include "orders/cargo/internal/cargo.h"
#include "orders/cargo/internal/stock_orders.h"
#include "orders/cargo/internal/supply_resource_order.h"
#include "orders/cargo/internal/trade_order.h"
#include "orders/cargo/transfer_order.h"
#include "orders/construction/constructible.h"
#include "orders/construction/ship_constructible.h"
#include "orders/internal/empire_orders_link.h"
#include "orders/internal/order_records.h"
#include "tests/orders/orders_fixture.h"
#include "tests/support/test_thread.h"
#include "tests/support/wait_until.h"
#include "tests/universe/ticking_system.h"
#include "universe/deep_space.h"
#include "universe/galaxy.h"
#include "universe/object_state.h"
#include "universe/solar_system.h"

namespace qvtest {
namespace {

class Cargo : public OrdersTest {
protected:
    void SetUp() override
    {
        OrdersTest::SetUp();
        loadResources(data.write("resources.xml", "<resources><resource name=\"Metals\"><canBeCargo/>"
                                                  "<canTransfer/></resource></resources>"));
    }
    void TearDown() override
    {
        OrdersTest::TearDown();
        clearResources();
    }
    // A planet of the owner holding `val` of `max` metals.
    Body* planet(const irr::core::vector3df& at, empire* owner, float val, float max, float radius = 5)
    {
        Body* body = addBody(kindPlanet, at, nullptr, radius);
        body->setOwner(owner);
        State& stock = body->getOrCreateState(L"Metals");
        stock.max = max;
        stock.val = val;
        return body;
    }
    static float metals(generic_object* object)
    {
        const State* stock = object->findState(L"Metals");
        return stock ? stock->val + stock->inCargo : 0.f;
    }

    DataFolder data;
};

struct TransferCase {
    const char* name;
    unsigned char mode;
    float amount, keep;
    float sourceHas;
    float moved;  // what the unit holds after one step
    int result;
    float remaining;
};

// Taking from a depot, by each way a transfer counts what it moves.
const TransferCase takingCases[] = {
    {"all of 50 from 20: moves 20 and waits", TM_From | TM_All_Amount, 50, 0, 20, 20, orderIdle, 30},
    {"half of what the source has", TM_From | TM_Percent, 0.5f, 0, 40, 20, orderDone, 0.5f},
    {"a fixed amount", TM_From | TM_Amount, 15, 0, 40, 15, orderDone, 15},
    {"a keep of 10 from 8 available ends at once", TM_From | TM_Amount, 5, 10, 8, 0, orderDone, 5},
    {"everything, limited by the unit's room", TM_From | TM_All_Full, 1, 0, 500, 100, orderIdle, 1},
};

TEST_F(Cargo, ATransferMovesWhatItsModeAsksWithinRoomAndKeep)
{
    for (const TransferCase& c : takingCases) {
        SCOPED_TRACE(c.name);
        objHulled* freighter = ship({0, 0, 0}, us);
        freighter->cargoCapacity = 100;
        Body* depot = planet({4, 0, 0}, us, c.sourceHas, 1000);
        transfer_order order(c.mode, depot, c.amount, L"Metals", true, c.keep);
        EXPECT_EQ(order.execute(freighter), c.result);
        EXPECT_FLOAT_EQ(metals(freighter), c.moved);
        EXPECT_FLOAT_EQ(metals(depot), c.sourceHas - c.moved);
        EXPECT_FLOAT_EQ(order.getRemaining(), c.remaining);
        freighter->kill(true);
        depot->kill(true);
    }
}

// The freighter lies in a second system at the same place as the fixture's, which another processing thread ticks
// with the depot: the exchange reads and changes the depot only under the depot's lock. The same amounts as on one
// thread.
class CargoAcrossThreads : public Cargo {
protected:
    void SetUp() override
    {
        Cargo::SetUp();
        other = new solarSystem();
        other->position = system->position;
        other->setParent(galaxy);
    }
    objHulled* freighterAt(const irr::core::vector3df& at)
    {
        objHulled* freighter = ship(at, us);
        freighter->cargoCapacity = 100;
        freighter->setParent(other);
        freighter->position = at;
        freighter->publishMotion();
        return freighter;
    }
    Body* depotAt(const irr::core::vector3df& at, float has)
    {
        Body* depot = planet(at, us, has, 1000);
        depot->publishMotion();
        return depot;
    }
    // Executes the order for the unit on a second thread that ticks the other system, while this thread ticks the
    // first; `whileWaiting` runs once that thread waits for this one. Answers the order's result, or -1 when the
    // second thread never waited (the test has failed then).
    int executeWhileThisThreadTicks(Order& what, generic_object* unit, const std::function<void()>& whileWaiting = {})
    {
        int result = -1;
        std::optional<TestThread> worker;
        {
            const TickingSystem ticking(*system);
            worker.emplace([&] {
                initThreadData();
                {
                    const TickingSystem own(*other);
                    result = what.execute(unit);
                }
                freeThreadData();
            });
            const bool waited = waitUntil([&] { return system->lockWaiters.load() > 0; });
            EXPECT_TRUE(waited) << "the second thread never waited for this one";
            if (waited && whileWaiting)
                whileWaiting();
        }
        worker->join();
        return result;
    }

    solarSystem* other = nullptr;
};

TEST_F(CargoAcrossThreads, ATransferMovesTheSameAmountsAsOnOneThread)
{
    const TransferCase moreCases[] = {
        {"nothing to take: waits for more", TM_From | TM_All_Amount, 50, 0, 0, 0, orderIdle, 50},
        {"given: a fixed amount of what the unit has", TM_Amount, 15, 0, 0, -15, orderDone, 15},
        {"given: a keep above what the unit has", TM_Amount, 15, 45, 0, 0, orderDone, 15},
    };
    const auto check = [&](const TransferCase& c) {
        SCOPED_TRACE(c.name);
        objHulled* freighter = freighterAt({0, 0, 0});
        const float carried = c.mode & TM_From ? 0.f : 40.f;
        if (carried > 0) {
            freighter->getOrCreateState(L"Metals").inCargo = carried;
            freighter->cargoUsed = carried;
        }
        Body* depot = depotAt({4, 0, 0}, c.sourceHas);
        transfer_order order(c.mode, depot, c.amount, L"Metals", true, c.keep);
        {
            const TickingSystem ticking(*other);
            ASSERT_FALSE(depot->tickedByThisThread());
            EXPECT_EQ(order.execute(freighter), c.result);
        }
        EXPECT_FLOAT_EQ(metals(freighter), carried + c.moved);
        EXPECT_FLOAT_EQ(metals(depot), c.sourceHas - c.moved);
        EXPECT_FLOAT_EQ(order.getRemaining(), c.remaining);
        freighter->kill(true);
        depot->kill(true);
    };
    for (const TransferCase& c : takingCases)
        check(c);
    for (const TransferCase& c : moreCases)
        check(c);
}

// While the depot's thread is in the middle of its tick, the freighter's thread waits for it before it touches the
// depot's states.
TEST_F(CargoAcrossThreads, TheExchangeWaitsForTheDepotsThread)
{
    objHulled* freighter = freighterAt({0, 0, 0});
    Body* depot = depotAt({4, 0, 0}, 40);
    transfer_order order(TM_From | TM_Amount, depot, 15, L"Metals", true);
    const int result = executeWhileThisThreadTicks(order, freighter, [&] {
        EXPECT_FLOAT_EQ(metals(depot), 40.f) << "the depot changed under its own thread";
    });
    EXPECT_EQ(result, orderDone);
    EXPECT_FLOAT_EQ(metals(depot), 25.f);
    EXPECT_FLOAT_EQ(metals(freighter), 15.f);
}

// A supplier serving a client that another thread ticks reads the client's queue only under the client's lock.
TEST_F(CargoAcrossThreads, ASupplierReadsItsClientsQueueUnderTheClientsLock)
{
    objHulled* hauler = freighterAt({0, 0, 0});
    Body* client = depotAt({40, 0, 0}, 0);
    client->addToQueue(new ShipConstructible(hauler->getHull(), 1));
    supply_resource_order order(client, true, L"");
    const int result = executeWhileThisThreadTicks(order, hauler);
    EXPECT_EQ(result, orderIdle) << "nothing the first item lacks";
}

// In deep space a search looks at the galaxy's children, which lie in cells that other threads tick: it offers only
// the objects of the searching thread's own cell (a single thread, as ever, every one).
TEST_F(CargoAcrossThreads, ASearchInDeepSpaceOffersOnlyTheObjectsOfItsOwnCell)
{
    galaxy->finishSetup(false);
    const auto drifter = [&](const irr::core::vector3df& at) {
        auto* body = new Body(kindObject, nullptr);
        body->position = at;
        body->setParent(galaxy);
        body->setOwner(us);
        return body;
    };
    const irr::core::vector3df unitAt{20000, 0, 20000};
    const struct {
        const char* name;
        bool fromTheCell; // the search runs on the thread that ticks the unit's cell (else on no processing thread)
        irr::core::vector3df yardAt;
        bool offered;
    } cases[] = {
        {"a yard in another cell, on one thread", false, unitAt + irr::core::vector3df(3000, 0, 0), true},
        {"a yard in another cell, from the unit's cell", true, unitAt + irr::core::vector3df(3000, 0, 0), false},
        {"a yard in the unit's cell, from that cell", true, unitAt + irr::core::vector3df(1, 0, 1), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Body* unit = drifter(unitAt);
        Body* yard = drifter(c.yardAt);
        ASSERT_NE(unit->getDeepSpaceCell(), nullptr);
        ASSERT_EQ(unit->getDeepSpaceCell() == yard->getDeepSpaceCell(), c.offered == c.fromTheCell);
        generic_object* found = nullptr;
        {
            std::optional<TickingSystem> ticking;
            if (c.fromTheCell)
                ticking.emplace(*unit->getDeepSpaceCell());
            found = bestShipyard(*unit, [](const generic_object&, double) { return false; });
        }
        EXPECT_EQ(found, c.offered ? yard : nullptr);
        unit->kill(true);
        yard->kill(true);
    }
}

TEST_F(Cargo, ATransferWithAnotherEmpiresObjectMovesNothing)
{
    objHulled* freighter = ship({0, 0, 0}, us);
    freighter->cargoCapacity = 100;
    freighter->getOrCreateState(L"Metals").val = 0;
    Body* foreign = planet({4, 0, 0}, them, 50, 100);
    transfer_order drain(TM_From | TM_Amount, foreign, 30, L"Metals", true);
    EXPECT_EQ(drain.execute(freighter), orderDone);
    EXPECT_FLOAT_EQ(metals(foreign), 50.f) << "their planet is not drained";
    EXPECT_FLOAT_EQ(metals(freighter), 0.f);

    freighter->getOrCreateState(L"Metals").inCargo = 20;
    freighter->cargoUsed = 20;
    transfer_order fill(TM_Amount, foreign, 10, L"Metals", true);
    EXPECT_EQ(fill.execute(freighter), orderDone);
    EXPECT_FLOAT_EQ(metals(foreign), 50.f) << "nor filled";

    us->setAllied(them, true);
    transfer_order allied(TM_From | TM_Amount, foreign, 30, L"Metals", true);
    EXPECT_EQ(allied.execute(freighter), orderDone);
    EXPECT_FLOAT_EQ(metals(foreign), 20.f) << "an ally's planet trades";
}

// A freighter that collects from a mine and deposits into a depot, on its own, until the depot is full.
TEST_F(Cargo, AFreighterCarriesBetweenPlanetsUntilTheDepotIsFull)
{
    system->radius = 1000;
    objHulled* freighter = ship({0, 0, 0}, us, 20);
    freighter->cargoCapacity = 30;
    // The mine is a station that takes no deposits; the depot reserves all it holds, so nobody collects from it.
    DesignSettings mineSettings;
    mineSettings.allowDeposit = false;
    objHulled* mine = ship({-60, 0, 0}, us, 0, 5, mineSettings);
    State& ore = mine->getOrCreateState(L"Metals");
    ore.max = ore.val = 1000;
    Body* depot = planet({60, 0, 0}, us, 0, 100);
    depot->findState(L"Metals")->required = 100;
    aiOf(freighter).appendOrder(std::make_unique<deposit_order>(L"Metals", 0.5f, false));
    aiOf(freighter).appendOrder(std::make_unique<collect_order>(L"Metals", 0.f, false));
    const bool full = runUntil([&] { return metals(depot) >= 100.f - 1e-3f; }, 20000);
    EXPECT_TRUE(full) << "the depot holds " << metals(depot);
    EXPECT_FLOAT_EQ(metals(mine) + metals(depot) + metals(freighter), 1000.f) << "nothing is lost on the way";
    run(400);
    EXPECT_LE(metals(depot), 100.f) << "a full depot takes no more";
}

TEST_F(Cargo, AShipRunningLowFetchesAndASupplierHandsOut)
{
    objHulled* thirsty = ship({0, 0, 0}, us);
    State& tank = thirsty->getOrCreateState(L"Metals");
    tank.max = 100;
    tank.val = 10;
    Body* depot = planet({30, 0, 0}, us, 500, 1000);
    aiOf(thirsty).appendOrder(std::make_unique<fetch_order>(L"Metals", 0.25f));
    EXPECT_TRUE(runUntil([&] { return metals(thirsty) >= 100.f - 1e-3f; }, 2000)) << metals(thirsty);
    EXPECT_FLOAT_EQ(metals(depot) + metals(thirsty), 510.f);

    objHulled* supplier = ship({0, 0, 20}, us);
    supplier->cargoCapacity = 200;
    supplier->cargoUsed = 200;
    supplier->getOrCreateState(L"Metals").inCargo = 200;
    objHulled* needy = ship({10, 0, 20}, us);
    State& need = needy->getOrCreateState(L"Metals");
    need.max = 40;
    aiOf(supplier).appendOrder(std::make_unique<supply_order>(L"Metals", 0.5f));
    EXPECT_TRUE(runUntil([&] { return metals(needy) >= 40.f - 1e-3f; }, 2000)) << metals(needy);
    EXPECT_FLOAT_EQ(metals(supplier) + metals(needy), 200.f) << "what leaves the supplier arrives";
}

// An item that waits in its queue for ever: it makes its planet a trade partner.
class WaitingItem : public constructible {
public:
    void build(generic_object*) override {}
    bool pay(generic_object*, float) override { return false; }
    constructible* clone() const override { return new WaitingItem(); }
};

TEST_F(Cargo, ATraderBringsGoodsFromARichPlanetToOneThatRunsShort)
{
    system->radius = 1000;
    objHulled* trader = ship({0, 0, 0}, us);
    trader->cargoCapacity = 90;
    Body* shortOne = planet({60, 0, 0}, us, 10, 100);
    shortOne->addToQueue(new WaitingItem());
    Body* rich = planet({-60, 0, 0}, us, 100, 100);
    aiOf(trader).appendOrder(std::make_unique<trade_order>());
    EXPECT_TRUE(runUntil([&] { return metals(shortOne) > 10.f; }, 4000)) << "the short planet got nothing";
    EXPECT_FLOAT_EQ(metals(shortOne) + metals(rich) + metals(trader), 110.f) << "goods are moved, not made";
}

TEST_F(Cargo, ASupplierServesItsClientOnceAndEndsWhenTheClientIsLost)
{
    system->radius = 1000;
    objHulled* hauler = ship({0, 0, 0}, us);
    hauler->cargoCapacity = 50;
    objHulled* mine = ship({-40, 0, 0}, us, 0, 5);
    State& ore = mine->getOrCreateState(L"Metals");
    ore.max = ore.val = 500;
    Body* client = planet({40, 0, 0}, us, 0, 100);
    aiOf(hauler).appendOrder(std::make_unique<supply_resource_order>(client, true, L"Metals"));
    EXPECT_TRUE(runUntil([&] { return metals(client) > 0; }, 4000)) << "the client got nothing";
    EXPECT_FLOAT_EQ(metals(client) + metals(mine) + metals(hauler), 500.f);

    client->setOwner(them);
    run(40);
    EXPECT_EQ(aiOf(hauler).getOrderCount(), 0u) << "a client that changed hands is served no more";
}

// An empire's supply command hands the chosen supplier its run: to its system's centre first when asked, then
// the delivery, then a refill; ahead of what it was doing, in that order.
TEST_F(Cargo, ASupplyRunGoesOutInItsOwnOrderAheadOfTheQueue)
{
    installEmpireOrdersLink();
    for (const bool moveFirst : {true, false}) {
        SCOPED_TRACE(moveFirst ? "moving first" : "from where it is");
        objHulled* supplier = ship({0, 0, 20}, us);
        objHulled* needy = ship({10, 0, 20}, us);
        aiOf(supplier).appendOrder(std::make_unique<trade_order>());
        empireOrders->giveSupplyOrders(supplier, needy, L"Metals", moveFirst);
        std::vector<unsigned> kinds;
        for (unsigned i = 0; i < aiOf(supplier).getOrderCount(); ++i)
            kinds.push_back(aiOf(supplier).getOrder(i)->getType());
        std::vector<unsigned> expected{OrdT_Transfer, OrdT_Collect, OrdT_Trade_Local};
        if (moveFirst)
            expected.insert(expected.begin(), OrdT_Goto);
        EXPECT_EQ(kinds, expected);
        EXPECT_EQ(aiOf(supplier).getOrder(moveFirst ? 1 : 0)->getTargetObject(), needy);
    }
}

struct OldDepositCase {
    const char* name;
    int32_t version;
    std::vector<uint8_t> tail; // after the kind and the threshold; the string table is Metals, Ammo, Fuel
    unsigned kind;
    bool oneTrip;
    const wchar_t* resource;
    uint64_t unread;
};

// Older files held two layouts under the deposit kind: the deposit's own (one-trip byte, resource) and a bare
// resource that was really a supply order. What does not read as a deposit is taken for the other.
TEST_F(Cargo, OldDepositRecordsReadAsDepositsOrAsSupplies)
{
    registerCargoOrderKinds();
    const std::vector<const std::wstring*> table{internCommonString(L"Metals"), internCommonString(L"Ammo"),
                                                 internCommonString(L"Fuel")};
    const OldDepositCase cases[] = {
        {"current layout", 52, {1, 0, 0xEE}, OrdT_Deposit, true, L"Metals", 1},
        {"version 41, one-trip byte and resource", 41, {0, 1, 2, 0xEE}, OrdT_Deposit, false, L"Fuel", 1},
        {"version 41, what follows reads as Ammo", 41, {0, 1, 1}, OrdT_Supply, false, L"Metals", 2},
        {"version 41, what follows is past the table", 41, {1, 2, 1, 9}, OrdT_Supply, false, L"Fuel", 2},
        {"version 41, the resource ends the file", 41, {0}, OrdT_Supply, false, L"Metals", 0},
        {"version 41, a deposit of Ammo", 41, {1, 1, 1}, OrdT_Supply, false, L"Ammo", 1},
    };
    objHulled* unit = ship({0, 0, 0}, us);
    for (const OldDepositCase& c : cases) {
        SCOPED_TRACE(c.name);
        saveBytes([&](SaveFileWriter& out) {
            out.write(uint8_t(OrdT_Deposit));
            out.write(0.3f);
            out.write(c.tail.data(), c.tail.size());
        });
        uint64_t left = 0;
        loadBack(
            [&](SaveFileReader& in) {
                loadOrder(in, aiOf(unit));
                left = in.bytesLeft();
            },
            c.version, table);
        EXPECT_EQ(left, c.unread);
        ASSERT_EQ(aiOf(unit).getOrderCount(), 1u);
        const Order* loaded = aiOf(unit).getOrder(0);
        EXPECT_EQ(loaded->getType(), c.kind);
        // Saved again, the order writes the current layout of its kind.
        const std::string again = saveBytes([&](SaveFileWriter& out) { loaded->save(out); });
        const std::string expected = saveBytes([&](SaveFileWriter& out) {
            out.write(uint8_t(c.kind));
            out.write(0.3f);
            if (c.kind == OrdT_Deposit)
                out.write(uint8_t(c.oneTrip));
            writeCommonStringRef(c.resource, out);
        });
        EXPECT_EQ(again, expected);
        aiOf(unit).clearOrders(true);
    }
    saveBytes([&](SaveFileWriter& out) {
        const uint8_t record[] = {OrdT_Deposit, 0, 0, 0, 0, 1, 9};
        out.write(record, sizeof record);
    });
    try {
        loadBack([&](SaveFileReader& in) { loadOrder(in, aiOf(unit)); }, 41, table);
        ADD_FAILURE() << "an index past the table in both readings loads";
    } catch (const SaveFileError& error) {
        EXPECT_EQ(error.code, 5);
    }
    EXPECT_EQ(aiOf(unit).getOrderCount(), 0u);
}

} // namespace
} // namespace qvtest
