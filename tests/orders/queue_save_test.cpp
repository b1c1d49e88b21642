// Handler records: queues saved and read back byte for byte, lost targets, long queues, docked units, older files
// and damaged records.
#include <gtest/gtest.h>

#include "app/app_state.h"
#include "orders/internal/ai_records.h"
#include "orders/kinds/autodock_order.h"
#include "orders/kinds/autoundock_order.h"
#include "orders/kinds/defend_order.h"
#include "orders/kinds/dock_order.h"
#include "orders/kinds/goto_order.h"
#include "orders/kinds/guard_order.h"
#include "orders/kinds/move_order.h"
#include "orders/kinds/internal/respond_order.h"
#include "orders/kinds/retrofit_order.h"
#include "orders/kinds/scuttle_order.h"
#include "tests/orders/orders_fixture.h"
#include "universe/docking.h"

using namespace qvtest;

namespace {

// Saves a unit's order handler to a file, loads the record into another ship and compares the
// queue, stance and defend range, and in two tests the bytes of a second save. Tests that change
// the world between saving and loading call saveBytes and loadBack themselves, while the two table
// tests write record bytes by hand. Each save goes to the same file path and replaces the one
// before, so bytes needed later are kept in a string. Targets are checked only after loadBack
// returns, because it runs the fix-up steps once the reader is done.
class QueueSave : public OrdersTest {
protected:
    void SetUp() override
    {
        OrdersTest::SetUp();
        unit = ship({0, 0, 0}, us);
        unit->name = L"Lancer";
        base = carrier({200, 0, 0}, us, 100);
        other = ship({0, 0, 300}, them);
    }
    UnitAI& ai() { return aiOf(unit); }

    // Every kind of this library, in one queue.
    void fillQueue()
    {
        // As typesOf lists them, these orders read 1, 2, 2, 17, 7, 19, 20; the tests compare
        // against exactly that sequence, so a change here must be made there too.
        ai().appendOrder(std::make_unique<move_order>(irr::core::vector3df(10, 20, 30), 4));
        // The one order aimed at `other`, so killing that ship later costs the queue a single
        // entry.
        ai().appendOrder(std::make_unique<goto_order>(other, 15, false));
        ai().appendOrder(std::make_unique<goto_order>(base, -1, true));
        ai().appendOrder(std::make_unique<guard_order>(base, unit));
        ai().appendOrder(std::make_unique<dock_order>(base));
        ai().appendOrder(std::make_unique<autodock_order>(500, false));
        ai().appendOrder(std::make_unique<autoundock_order>());
        ai().stance = AIS_HoldFire; // after the guard order, which holds the unit's position
        // Both values differ from what a record without them gives (AIS_Engage and -1), so a load
        // that lost them would show.
        ai().defendRange = 120;
    }
    // Saves the handler, reads it into a fresh ship and gives back that ship.
    objHulled* roundTrip(std::string* saved = nullptr)
    {
        const std::string bytes = saveBytes([&](SaveFileWriter& out) { ai().save(out); });
        if (saved)
            *saved = bytes;
        objHulled* copy = ship({0, 0, 0}, us);
        loadBack([&](SaveFileReader& in) { loadObjectAI(in, copy); });
        return copy;
    }
    std::vector<unsigned> typesOf(generic_object* object)
    {
        std::vector<unsigned> list;
        for (unsigned i = 0; i < object->getAI()->getOrderCount(); ++i)
            list.push_back(object->getAI()->getOrder(i)->getType());
        return list;
    }

    objHulled* unit = nullptr;
    objHulled* base = nullptr;
    objHulled* other = nullptr;
};

using Types = std::vector<unsigned>;

TEST_F(QueueSave, AQueueSavesAndLoadsToIdenticalBytes)
{
    fillQueue();
    std::string first;
    objHulled* copy = roundTrip(&first);
    EXPECT_EQ(typesOf(copy), (Types{1, 2, 2, 17, 7, 19, 20}));
    EXPECT_EQ(copy->getAI()->stance, AIS_HoldFire);
    EXPECT_EQ(copy->getAI()->defendRange, 120.f);
    EXPECT_EQ(copy->getAI()->getOrder(1)->getTargetObject(), other);
    // The getters above cover only part of an order; saving the copy again also compares what they
    // leave out, such as the move's destination.
    const std::string second = saveBytes([&](SaveFileWriter& out) { copy->getAI()->save(out); });
    EXPECT_EQ(first, second);
}

TEST_F(QueueSave, DefenceAndYardOrdersSaveAndLoadToIdenticalBytes)
{
    // The fixture's SetUp registers only the movement kinds, and loading a kind that has no reader
    // fails, so the groups these orders belong to are added first.
    registerCombatOrderKinds();
    registerToolOrderKinds();
    ai().appendOrder(std::make_unique<respond_order>(system));
    ai().appendOrder(std::make_unique<retrofit_order>(base));
    ai().appendOrder(std::make_unique<scuttle_order>(base));
    ai().appendOrder(std::make_unique<defend_order>());
    std::string first;
    objHulled* copy = roundTrip(&first);
    EXPECT_EQ(typesOf(copy), (Types{OrdT_Respond, OrdT_Retrofit, OrdT_Scuttle, OrdT_Defend}));
    // The target here is the system itself, so a saved target need not be a ship.
    EXPECT_EQ(copy->getAI()->getOrder(0)->getTargetObject(), system);
    EXPECT_EQ(static_cast<const yard_order*>(copy->getAI()->getOrder(1))->getYard(), base);
    EXPECT_EQ(static_cast<const yard_order*>(copy->getAI()->getOrder(2))->getYard(), base);
    EXPECT_EQ(first, saveBytes([&](SaveFileWriter& out) { copy->getAI()->save(out); }));
}

TEST_F(QueueSave, AnOrderWhoseTargetIsGoneIsDroppedWithAWarning)
{
    fillQueue();
    const std::string bytes = saveBytes([&](SaveFileWriter& out) { ai().save(out); });
    // Killed only after the save, so the file still names it; loadBack reads that file, not the
    // live queue.
    other->kill(true); // the goto's target: not in the file's object tree any more
    objHulled* copy = ship({0, 0, 0}, us);
    LogCapture log;
    ASSERT_NO_THROW(loadBack([&](SaveFileReader& in) { loadObjectAI(in, copy); }));
    EXPECT_EQ(typesOf(copy), (Types{1, 2, 17, 7, 19, 20})) << "only the goto to the lost ship is gone";
    EXPECT_NE(log.text().find("names object"), std::string::npos) << log.text();
}

TEST_F(QueueSave, TargetsLoadedAfterTheQueueAreFixedUpAfterTheTree)
{
    objHulled* later = ship({0, 0, 100}, us);
    ai().appendOrder(std::make_unique<dock_order>(later));
    const std::string bytes = saveBytes([&](SaveFileWriter& out) { ai().save(out); });
    // Read before the kill, so that the ship made during loading can take the same uid.
    const unsigned uid = later->getUID();
    later->kill(true);
    objHulled* copy = ship({0, 0, 0}, us);
    objHulled* loadedLater = nullptr;
    loadBack([&](SaveFileReader& in) {
        // At this point no object with that uid is in the tree, so the dock order cannot find its
        // carrier until the steps that loadBack runs after this reader.
        loadObjectAI(in, copy);
        loadedLater = new objHulled(nullptr, uid, objHulled::Loading{}); // its record comes after the unit's
        loadedLater->setParent(system);
    });
    ASSERT_EQ(copy->getAI()->getOrderCount(), 1u);
    EXPECT_EQ(static_cast<dock_order*>(copy->getAI()->getOrder(0))->getCarrier(), loadedLater);
}

TEST_F(QueueSave, At255OrdersTheRestIsLeftOutWithOneWarning)
{
    // The count is one byte in the record, so 255 is the longest queue it can hold: the first
    // round must fit without a warning, the second must lose one order.
    for (const unsigned count : {255u, 256u}) {
        SCOPED_TRACE(count);
        // The same unit serves both rounds; without this the second would start with the 255
        // orders of the first.
        ai().clearOrders(true);
        for (unsigned i = 0; i < count; ++i)
            ai().appendOrder(std::make_unique<move_order>(irr::core::vector3df(float(i), 0, 0), 1));
        LogCapture log;
        objHulled* copy = roundTrip();
        EXPECT_EQ(copy->getAI()->getOrderCount(), 255u);
        const std::string text = log.text();
        const size_t warned = text.find("Too many orders when saving 'Lancer'");
        EXPECT_EQ(warned != std::string::npos, count == 256) << text;
        // With 255 orders `warned` is npos, and npos + 1 wraps to 0, so the whole log is searched;
        // with 256 the search starts just past the first warning.
        EXPECT_EQ(text.find("Too many", warned + 1), std::string::npos) << "warned once at most";
    }
}

TEST_F(QueueSave, ADockedUnitSavesItsStanceButNoOrders)
{
    appState.galaxyLive.store(false); // docking keeps the queue as it is
    fillQueue();
    base->bayCapacity = 1000;
    ASSERT_TRUE(dockObject(base, unit));
    objHulled* copy = roundTrip();
    // The unit still had its seven orders when saved, so the empty queue comes from saving a
    // docked unit and not from docking.
    EXPECT_EQ(copy->getAI()->getOrderCount(), 0u);
    EXPECT_EQ(copy->getAI()->stance, AIS_HoldFire);
    EXPECT_EQ(copy->getAI()->defendRange, 120.f);
}

// One hand-written record, the file version it is read as, and what the loaded handler must then
// hold.
struct VersionCase {
    const char* name;
    int32_t version;
    std::vector<uint8_t> body; // the handler record
    Types types;
    int stance;
    float defendRange;
    size_t unread; // bytes the record leaves behind
};

TEST_F(QueueSave, OlderFilesReadTheirOwnLayout)
{
    // Version 49's {1, 2, 1, 20} reads as handler kind 1, stance 2 (AIS_HoldFire), one order, kind
    // 20. In the version 52 rows the four bytes 0, 0, 128, 191 after the stance are the defend
    // range, the little-endian float -1, and the order count follows them.
    const VersionCase cases[] = {
        {"version 14: no stance", 14, {1, 1, 0, 20}, {20}, AIS_Engage, -1, 0},
        {"version 49: no defend range", 49, {1, 2, 1, 20}, {20}, AIS_HoldFire, -1, 0},
        {"version 44: a byte after the count", 44, {1, 3, 1, 0, 20}, {20}, AIS_Defend, -1, 0},
        {"version 21: a goto is its kind byte", 21, {1, 0, 1, 0, 2, 20}, {}, AIS_Engage, -1, 1},
        {"kinds 9 and 14 end at their byte", 52, {1, 0, 0, 0, 128, 191, 3, 9, 14, 20}, {20}, 0, -1, 0},
        {"a lost target of 0 drops the order", 52, {1, 0, 0, 0, 128, 191, 1, 7, 0}, {}, 0, -1, 0},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.name);
        saveBytes([&](SaveFileWriter& out) {
            out.write(c.body.data(), c.body.size());
            // A marker behind the record: a reader that takes one byte too many eats it, and
            // bytesLeft comes out short.
            out.write(uint8_t(0xAB));
        });
        objHulled* copy = ship({0, 0, 0}, us);
        uint64_t left = 0;
        // loadBack only overwrites the version number in the file's header; the body is not
        // converted, so each row must already have the layout of its version.
        loadBack(
            [&](SaveFileReader& in) {
                loadObjectAI(in, copy);
                left = in.bytesLeft();
            },
            c.version);
        EXPECT_EQ(typesOf(copy), c.types);
        EXPECT_EQ(copy->getAI()->stance, c.stance);
        EXPECT_EQ(copy->getAI()->defendRange, c.defendRange);
        // In the version 21 row the goto ends at its kind byte 2, so the 20 and the marker remain:
        // 1 + 1 = 2 bytes.
        EXPECT_EQ(left, c.unread + 1) << "the byte after the record stays unread";
    }
}

// A record that must fail to load, with the SaveFileError code expected: 5 for a kind that cannot
// be read, 4 for a record that ends too early.
struct DamagedCase {
    const char* name;
    std::vector<uint8_t> body;
    int32_t code;
};

TEST_F(QueueSave, DamagedRecordsFailWithTheirErrors)
{
    // Kind 23 stands for a kind this program cannot read: its readers are taken out for the test.
    const OrderKindRecords kept = orderKindRecords(23);
    registerOrderKind(23, {});
    const DamagedCase cases[] = {
        {"unknown handler kind", {7}, 5},
        {"a kind this program cannot read", {1, 0, 0, 0, 128, 191, 1, 23}, 5},
        {"cut in a move record", {1, 0, 0, 0, 128, 191, 1, 1, 0, 0}, 4},
        {"cut in the count", {1, 0, 0, 0, 128, 191}, 4},
    };
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // No marker byte here, since the cut rows must run into the end of the data; after {1, 0,
        // 0, 0, 128, 191} an extra byte would be taken as the order count.
        saveBytes([&](SaveFileWriter& out) { out.write(c.body.data(), c.body.size()); });
        objHulled* copy = ship({0, 0, 0}, us);
        // Kept to compare by pointer: the ship must still have this very handler after the failed
        // load, not a half-filled new one.
        ObjectAI* before = copy->getAI();
        try {
            loadBack([&](SaveFileReader& in) { loadObjectAI(in, copy); });
            ADD_FAILURE() << "no error";
        } catch (const SaveFileError& error) {
            EXPECT_EQ(error.code, c.code);
        }
        EXPECT_EQ(copy->getAI(), before) << "a failed record installs nothing";
    }
    // The registration outlives this test's fixture, so the readers of kind 23 go back for
    // whatever runs next in the process.
    registerOrderKind(23, kept);
}

} // namespace
