// Every command kind of the orders library through the one path: in single play it acts at once, a client's goes
// to the host as its message and does the same there, and another empire's player or a cut message changes
// nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orders/internal/fleet_commands.h"
#include "orders/form_new_fleet.h"
#include "orders/orders_library.h"
#include "orders/internal/synced_fleet_ai.h"
#include "orders/kinds/move_order.h"
#include "orders/internal/order_queue_command.h"
#include "tests/orders/fleet_fixture.h"
#include "tests/support/command_loopback.h"

namespace qvtest {
namespace {

class OrderCommands : public FleetTest {
protected:
    void SetUp() override
    {
        FleetTest::SetUp();
        registerOrderCommands();
        networkLink.install(&host); // a hosted game: fleets are synchronised ones
        unit = ship({0, 0, 40}, us);
        lead = ship({0, 0, 0}, us);
        wing = ship({-10, 0, 0}, us);
        spare = ship({-20, 0, 0}, us);
        fleet = dynamic_cast<SyncedFleetAI*>(fleetOf(lead, {wing}));
        ASSERT_NE(fleet, nullptr);
    }
    void TearDown() override
    {
        for (generic_object* ship : {unit, spare})
            if (FleetAI* formed = asFleet(ship->getAI()))
                formed->disband();
        FleetTest::TearDown();
        networkLink.install(nullptr);
    }

    std::string queue() const
    {
        std::string text;
        for (unsigned i = 0; i < aiOf(unit).getOrderCount(); ++i)
            text += std::to_string(aiOf(unit).getOrder(i)->getType()) + " ";
        return text;
    }
    // A move, a stand-in of kind 19 and a move: the queue each queue case starts from.
    void fillQueue()
    {
        UnitAI& ai = aiOf(unit);
        ai.clearOrders(true);
        ai.appendOrder(std::make_unique<move_order>(irr::core::vector3df(100, 0, 0), 1));
        ai.appendOrder(std::make_unique<ScriptedOrder>(std::vector<int>{orderIdle}, false, false, 19));
        ai.appendOrder(std::make_unique<move_order>(irr::core::vector3df(0, 0, 100), 1));
    }
    CommandCase queueCase(std::function<std::unique_ptr<PlayerCommand>()> make)
    {
        return {"order queue", std::move(make), [this] { return queue(); }, [this] { fillQueue(); }};
    }

    std::string fleetState() const
    {
        std::string text = "lead " + std::to_string(uidOf(fleet->getCommander())) + " members";
        for (unsigned i = 0; i < fleet->getMemberCount(); ++i)
            text += " " + std::to_string(uidOf(fleet->getMember(i)));
        text += " formation " + std::to_string(fleet->getFormationType());
        text += fleet->get_stayInFormation() ? " stays" : " free";
        const std::wstring name = fleet->getName();
        return text + " " + std::string(name.begin(), name.end());
    }
    // The fleet as SetUp made it: led by `lead`, `wing` its one member, a wall that keeps formation.
    void resetFleet()
    {
        if (fleet->getCommander() != lead) {
            fleet->addMember(lead);
            fleet->giveUpCommand(); // the one member in a system takes command
            fleet->addMember(wing);
        }
        fleet->removeMember(spare);
        fleet->addMember(wing);
        fleet->setFormationType(FF_Wall);
        fleet->set_stayInFormation(true);
        fleet->setName(L"Vanguard");
    }
    CommandCase fleetCase(const char* kind, FleetChangeCommand::Change change)
    {
        return {kind, [this, change] { return std::make_unique<FleetChangeCommand>(*fleet, change); },
                [this] { return fleetState(); }, [this] { resetFleet(); }};
    }

    // The fleet the form-fleet case makes: the spare and the unit are alike, so the first named leads.
    std::string formed() const
    {
        const FleetAI* formedFleet = asFleet(spare->getAI());
        return formedFleet ? "led by the spare, members " + std::to_string(formedFleet->getMemberCount()) : "no fleet";
    }
    void unform()
    {
        for (generic_object* ship : {unit, spare})
            if (FleetAI* formedFleet = asFleet(ship->getAI()))
                formedFleet->disband();
    }

    RecordingHost host;
    objHulled* unit = nullptr;
    objHulled* lead = nullptr;
    objHulled* wing = nullptr;
    objHulled* spare = nullptr;
    SyncedFleetAI* fleet = nullptr;
};

TEST_F(OrderCommands, EveryKindActsHereOrOnTheHostForItsOwnerAlone)
{
    const uint32_t uid = unit->getUID();
    const std::vector<CommandCase> table = {
        queueCase([uid] {
            return std::make_unique<OrderQueueCommand>(uid, opAppend,
                                                       std::make_unique<move_order>(irr::core::vector3df(5, 0, 0), 1));
        }),
        queueCase([uid] {
            return std::make_unique<OrderQueueCommand>(uid, opSetOrderClearing,
                                                       std::make_unique<move_order>(irr::core::vector3df(5, 0, 0), 1));
        }),
        queueCase([uid] { return std::make_unique<OrderQueueCommand>(uid, opClearAll); }),
        queueCase([uid] { return std::make_unique<OrderQueueCommand>(uid, opRemoveType, 19u); }),
        queueCase([uid] { return std::make_unique<OrderQueueCommand>(uid, opRemoveAt, 2u); }),
        {"form fleet",
         [this] {
             return std::make_unique<FormFleetCommand>(std::vector<uint32_t>{spare->getUID(), unit->getUID()});
         },
         [this] { return formed(); }, [this] { unform(); }},
        fleetCase("fleet member added", {.code = fleetMemberAdded, .member = spare}),
        fleetCase("fleet member removed", {.code = fleetMemberRemoved, .member = wing}),
        fleetCase("fleet give up command", {.code = fleetGiveUpCommand}),
        fleetCase("fleet formation", {.code = fleetFormationType, .formation = uint8_t(FF_Box)}),
        fleetCase("fleet name", {.code = fleetNewName, .name = L"Lances"}),
        fleetCase("fleet stay in formation", {.code = fleetStayInFormation, .stay = false}),
    };
    for (const CommandCase& row : table)
        checkCommandCase(row, us, them);
    expectEveryKindCovered("orders", table);
}

// The table hands the reader only senders that play an empire; the reader and the receipt refuse a null one too,
// which would otherwise own every ship that has no owner.
TEST_F(OrderCommands, AFleetRequestWithoutASendersEmpireFormsNothingOfOwnerlessShips)
{
    objHulled* stray = ship({0, 30, 0}, nullptr);
    objHulled* other = ship({0, 35, 0}, nullptr);
    CommandLoopback loop;
    loop.client = true;
    submit(FormFleetCommand({stray->getUID(), other->getUID()}));
    ASSERT_EQ(loop.sent.size(), 1u);
    const CommandLoopback::Sent& message = loop.sent[0];
    BitStream in(message.bytes.data(), message.bytes.size(), false);
    in.SetWriteOffset(message.bits);
    in.SetReadOffset(8);
    const NetworkMessageRow* row = findNetworkMessage(136, MessageSide::host, FormFleetCommand::subCode);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->read(in, nullptr));
    EXPECT_EQ(asFleet(stray->getAI()), nullptr);
    EXPECT_EQ(asFleet(other->getAI()), nullptr);
    EXPECT_EQ(aiOf(other).fleet, nullptr);
}

} // namespace
} // namespace qvtest
