// Build queues as objects run them: items advance, complete with a message to the owner, repeat, and refund what
// was paid when removed.
#include "empire/empire.h"
#include "empire/resources.h"
#include "empire/universe_empire_link.h"
#include "orders/construction/constructible.h"
#include "orders/internal/universe_order_link.h"
#include "tests/empire/empire_fixture.h"
#include "tests/universe/universe_fixture.h"
#include "universe/order_link.h"

using namespace qvtest;

namespace {

// Finishes after `steps` advances.
class TimedItem : public constructible {
public:
    TimedItem(int steps, std::wstring itemName, int* built) : left(steps), text(std::move(itemName)), count(built) {}
    // The owner and the amount are ignored, so no resource is ever spent. An item made with 2
    // steps answers false at the first call (1 left) and true at the second (0 left).
    bool pay(generic_object*, float) override { return --left <= 0; }
    void build(generic_object*) override { ++*count; }
    std::wstring name() const override { return text; }
    // A copy starts with 2 steps whatever the original had, and shares its counter, so repeated
    // items add to the same total.
    constructible* clone() const override { return new TimedItem(2, text, count); }

    int left;
    std::wstring text;
    int* count;
};

class BuildQueue : public UniverseTest {
protected:
    // The links are installed before the empire is created, and both stay in place for as long as
    // objects and empires exist.
    void SetUp() override
    {
        UniverseTest::SetUp();
        installUniverseEmpireLink();
        installUniverseOrderLink();
        empires = std::make_unique<GameEmpires>();
        owner = empires->add(1, L"Player", true);
    }
    // The order matters: the universe goes first, while the owner its objects refer to and both
    // links are still there; then the empires, then the resources, and the links last.
    void TearDown() override
    {
        UniverseTest::TearDown();
        empires.reset();
        clearResources();
        empireLink.install(nullptr);
        orderLink.install(nullptr);
    }
    std::unique_ptr<GameEmpires> empires;
    empire* owner = nullptr;
    int built = 0;
};

TEST_F(BuildQueue, FinishedItemsAreAnnouncedAndRepeatedWhenAsked)
{
    CountingObject* yard = addObject(nullptr, {});
    yard->name = L"Yard";
    yard->setOwner(owner);
    yard->addToQueue(new TimedItem(2, L"Scout", &built));
    yard->setRepeatQueue(true);
    // The copy queued on completion advances in the same tick: 2 ticks for the first, 1 for each after.
    for (int i = 0; i < 4; ++i)
        yard->tick(0.1f);
    // Tick 2 finishes the first item and takes its copy from 2 steps to 1. Ticks 3 and 4 then
    // finish one copy each, which makes three built and three messages, with a fourth item left at
    // 1 step.
    EXPECT_EQ(built, 3);
    EXPECT_EQ(yard->getBuildQueue().size(), 1u) << "the repeated copy waits";
    const auto messages = owner->getMessages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].category, "build");
    EXPECT_EQ(messages[0].priority, 0);
    // Searching backwards from position 0 can match only at the start, so this requires the
    // message to begin with the link to the yard, made of its id and name.
    EXPECT_EQ(messages[0].text.rfind(L"#link:o" + std::to_wstring(yard->getUID()) + L"#Yard", 0), 0u);
    EXPECT_NE(messages[0].text.find(L": Scout#link#"), std::wstring::npos);
    // The waiting copy has one step left, so a single tick would finish it if the pause were not
    // respected.
    yard->setPauseQueue(true);
    yard->tick(0.1f);
    yard->tick(0.1f);
    EXPECT_EQ(built, 3) << "a paused queue does not advance";
    yard->kill(true);
}

TEST_F(BuildQueue, RemovingAnItemRefundsItsPaidCostsUpToTheMaximum)
{
    DataFolder data;
    loadResources(data.write("resources.xml", "<resources><resource name=\"Ore\"><recycle pct=\"0.5\"/>"
                                              "</resource></resources>"));
    CountingObject* yard = addObject(nullptr, {});
    State& stock = yard->getOrCreateState(L"Ore");
    stock.max = 100;
    stock.val = 90;
    auto* item = new TimedItem(5, L"Station", &built);
    // The refund goes by the paid amount, 30, and not by the price of 40. With the recycle share
    // of 0.5 it is 15, and 90 + 15 = 105 is cut to the maximum of 100. The second entry has next
    // to nothing paid.
    item->costs = {{L"Ore", 40, 30}, {L"Ore", 10, 0.0005f}};
    // No tick runs between adding and removing, so the paid amounts are still those set above.
    yard->addToQueue(item);
    yard->removeFromQueue(item);
    EXPECT_FLOAT_EQ(yard->findState(L"Ore")->val, 100.f) << "15 back, capped at the maximum";
    EXPECT_TRUE(yard->getBuildQueue().empty());
    yard->kill(true);
}

TEST_F(BuildQueue, MovingInTheQueueShiftsTheItemsBetween)
{
    CountingObject* yard = addObject(nullptr, {});
    std::vector<constructible*> items;
    // Nothing ticks in this test, so the items never finish and their pointers can be compared to
    // the end.
    for (int i = 0; i < 4; ++i) {
        items.push_back(new TimedItem(9, std::to_wstring(i), &built));
        yard->addToQueue(items.back());
    }
    yard->moveInQueue(0, 9); // clamps to the last place
    EXPECT_EQ(yard->getBuildQueue(), (std::vector<constructible*>{items[1], items[2], items[3], items[0]}));
    // Item 0 is now in place 3. Moving it to place 1 pushes items 2 and 3 back by one, while item
    // 1 in front of them keeps its place.
    yard->moveInQueue(3, 1);
    EXPECT_EQ(yard->getBuildQueue(), (std::vector<constructible*>{items[1], items[0], items[2], items[3]}));
    yard->kill(true);
}

} // namespace
