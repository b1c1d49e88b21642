// Fleets, and the universe's view of handlers and items.
#include "orders/object_ai.h"

#include <algorithm>

#include "universe/generic_object.h"

void FleetAI::removeMember(generic_object* object)
{
    members.erase(std::remove(members.begin(), members.end(), object), members.end());
    if (object->getAI() && object->getAI()->fleet == this)
        object->getAI()->fleet = nullptr;
    if (leader == object)
        leader = nullptr;
}

void FleetAI::disband()
{
    for (generic_object* member : std::vector<generic_object*>(members))
        removeMember(member);
    leader = nullptr;
}

bool UnitAI::hasOrder(int orderType) const
{
    return std::any_of(orders.begin(), orders.end(), [&](const auto& order) { return order->type == orderType; });
}

void UnitAI::giveOrder(int orderType, bool clear)
{
    if (clear)
        orders.clear();
    orders.push_back(std::make_unique<Order>(orderType));
}

namespace {
ExploreWeight exploreWeightOf = nullptr;

class OrderUniverseLink : public OrderLink {
public:
    void grab(ObjectAI* ai) override { ai->grab(); }
    void drop(ObjectAI* ai) override { ai->drop(); }
    void tick(ObjectAI* ai, float dt) override { ai->tick(dt); }
    void clearOrders(ObjectAI* ai, bool all) override { ai->clearOrders(all); }
    void release(ObjectAI* ai) override { ai->release(); }
    FleetAI* fleetOf(const ObjectAI* ai) const override { return ai->fleet; }
    bool isFleetHandler(const ObjectAI* ai) const override { return dynamic_cast<const FleetAI*>(ai) != nullptr; }
    bool leads(const FleetAI* fleet, const generic_object* object) const override { return fleet->leader == object; }
    void disband(FleetAI* fleet) override { fleet->disband(); }
    void removeMember(FleetAI* fleet, generic_object* object) override { fleet->removeMember(object); }
    void giveFuelTransfer(ObjectAI* ai, generic_object* target, unsigned char mode) override
    {
        ai->giveFuelTransfer(target, mode);
    }

    bool startCheck(constructible* item, generic_object* object) override { return item->startCheck(object); }
    bool advance(constructible* item, generic_object* object, float dt) override { return item->advance(object, dt); }
    void complete(constructible* item, generic_object* object) override { item->complete(object); }
    std::wstring displayName(const constructible* item) const override { return item->displayName(); }
    int itemKind(const constructible* item) const override { return item->kind(); }
    constructible* copy(const constructible* item) const override { return item->copy(); }
    void deleteItem(constructible* item) override { delete item; }
    int costCount(const constructible* item) const override { return int(item->costs.size()); }
    ItemCost costAt(const constructible* item, int index) const override { return item->costs[size_t(index)]; }

    float exploreWeight(solarSystem* system, ExploreContext* context) const override
    {
        return exploreWeightOf ? exploreWeightOf(system, context) : 0.f;
    }

    ObjectAI* createUnitAI(generic_object* object) override { return new UnitAI(object); }
    ObjectAI* createForwarderAI(generic_object* object) override { return new UnitAI_Forwarder(object); }
    bool hasOrder(const ObjectAI* ai, int orderType) const override { return ai->hasOrder(orderType); }
    void giveOrder(ObjectAI* ai, int orderType, bool clear) override { ai->giveOrder(orderType, clear); }
    int stance(const ObjectAI* ai) const override { return ai->stance; }
    void setStance(ObjectAI* ai, int value) override { ai->stance = value; }
    void setDefendRange(ObjectAI* ai, float range) override { ai->defendRange = range; }
    float rateTarget(const ObjectAI* ai, const generic_object* target) const override
    {
        return ai->rateTarget(target);
    }
    void designChanged(ObjectAI* ai) override { ai->designChanged(); }
};
} // namespace

void installUniverseOrderLink(ExploreWeight weight)
{
    static OrderUniverseLink link;
    exploreWeightOf = weight;
    orderLink.install(&link);
}
