// The auto-retrofit order: an obsolete ship finds a yard, flies there and has the newest revision of its design
// queued there.
#include <gtest/gtest.h>

#include "orders/construction/constructible.h"
#include "orders/construction/internal/retrofit_item.h"
#include "orders/kinds/autoretrofit_order.h"
#include "tests/orders/orders_fixture.h"

namespace qvtest {
namespace {

// What the construction items would queue, as the test sees it.
class RetrofitItem : public constructible {
public:
    RetrofitItem(const hull_list* newest, generic_object* ship, float costFactor)
        : layout(newest), target(ship), factor(costFactor)
    {
    }
    void build(generic_object*) override {}
    bool pay(generic_object*, float) override { return false; }
    constructible* clone() const override { return new RetrofitItem(layout, target, factor); }
    const hull_list* layout;
    generic_object* target;
    float factor;
};

constructible* makeTestItem(const hull_list* layout, generic_object* target, float factor)
{
    return new RetrofitItem(layout, target, factor);
}

class Retrofitting : public OrdersTest {
protected:
    void SetUp() override
    {
        OrdersTest::SetUp();
        installRetrofitItemMaker(makeTestItem);
        system->radius = 1000;
    }
    void TearDown() override
    {
        installRetrofitItemMaker(nullptr);
        OrdersTest::TearDown();
        for (hull_list* layout : revisions)
            layout->drop();
    }
    // Makes the ship's design obsolete, superseded by a new revision (and that one by a newer).
    hull_list* supersede(objHulled* ship, int times)
    {
        hull_list* at = ship->getHull();
        for (int i = 0; i < times; ++i) {
            auto* next = new hull_list(at->owner, 1, {}, DesignSettings{}); // revisions keep their owner
            revisions.push_back(next);
            at->obsolete = true;
            at->supercededBy = next;
            at = next;
        }
        return at;
    }
    // A yard of the owner: an object that is neither planet nor ship, which every search takes.
    Body* yardAt(const irr::core::vector3df& at, empire* owner)
    {
        Body* yard = addBody(kindOddity, at, nullptr, 5);
        yard->setOwner(owner);
        return yard;
    }
    static const RetrofitItem* queuedAt(generic_object* yard)
    {
        const auto& queue = yard->getBuildQueue();
        return queue.empty() ? nullptr : dynamic_cast<const RetrofitItem*>(queue.front());
    }

    std::vector<hull_list*> revisions;
};

TEST_F(Retrofitting, AnObsoleteShipHasTheNewestRevisionQueuedAtAYardOfItsOwner)
{
    objHulled* old = ship({0, 0, 0}, us);
    const hull_list* newest = supersede(old, 2);
    Body* foreign = yardAt({20, 0, 0}, them);
    Body* yard = yardAt({200, 0, 0}, us);
    aiOf(old).appendOrder(std::make_unique<autoretrofit_order>(false));
    ASSERT_TRUE(runUntil([&] { return queuedAt(yard) != nullptr; }, 4000));
    EXPECT_EQ(queuedAt(yard)->layout, newest) << "the newest of the chain";
    EXPECT_EQ(queuedAt(yard)->target, old);
    EXPECT_FLOAT_EQ(queuedAt(yard)->factor, 0.5f) << "queued on arrival";
    EXPECT_LT(old->getPosition().getDistanceFrom(yard->getPosition()), 30.f);
    EXPECT_TRUE(foreign->getBuildQueue().empty()) << "another empire's yard is never used";
    EXPECT_EQ(aiOf(old).getOrderCount(), 0u);
}

TEST_F(Retrofitting, ACurrentDesignStaysAndABusyYardIsDroppedForIdleOnlyOrders)
{
    objHulled* current = ship({0, 0, 0}, us);
    Body* yard = yardAt({100, 0, 0}, us);
    aiOf(current).appendOrder(std::make_unique<autoretrofit_order>(true));
    run(100);
    EXPECT_TRUE(yard->getBuildQueue().empty()) << "nothing to retrofit";
    EXPECT_EQ(aiOf(current).getOrderCount(), 1u) << "it stays, passive, for when the design ages";

    supersede(current, 1);
    ASSERT_TRUE(runUntil([&] { return current->velocity.getLength() > 0.1f; }, 400)) << "it sets off";
    yard->addToQueue(new RetrofitItem(nullptr, nullptr, 0)); // the yard gets busy
    run(400);
    EXPECT_EQ(yard->getBuildQueue().size(), 1u) << "an idle-only order does not queue at a busy yard";
}

} // namespace
} // namespace qvtest
