// The universe's view of AI handlers, construction items and the exploration search.
#include "orders/internal/universe_order_link.h"

#include "orders/internal/ai_records.h"
#include "orders/cargo/transfer_order.h"
#include "orders/construction/build_rules.h"
#include "orders/construction/constructible.h"
#include "orders/fleet_ai.h"
#include "orders/order_descriptor.h"
#include "orders/internal/unit_ai_forwarder.h"
#include "universe/generic_object.h"
#include "universe/habitation.h"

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
    bool leads(const FleetAI* fleet, const generic_object* object) const override
    {
        return fleet->getCommander() == object;
    }
    void disband(FleetAI* fleet) override { fleet->disband(); }
    void removeMember(FleetAI* fleet, generic_object* object) override { fleet->removeMember(object); }
    void giveFuelTransfer(ObjectAI* ai, generic_object* target, unsigned char mode) override
    {
        ai->appendOrder(std::make_unique<transfer_order>(mode, target, 1.f, L"Fuel", true));
    }

    bool startCheck(constructible* item, generic_object* object) override { return item->isValid(object); }
    bool advance(constructible* item, generic_object* object, float dt) override { return item->pay(object, dt); }
    void complete(constructible* item, generic_object* object) override { item->build(object); }
    std::wstring displayName(const constructible* item) const override { return item->description(); }
    int itemKind(const constructible* item) const override { return item->messageClass(); }
    constructible* copy(const constructible* item) const override { return item->clone(); }
    void deleteItem(constructible* item) override { delete item; }
    void saveItem(const constructible* item, SaveFileWriter& out) const override { item->save(out); }
    constructible* loadItem(SaveFileReader& in) override { return constructible::load(in); }
    float itemProgress(const constructible* item) const override { return item->progress(); }
    bool evaluateBuildList(build_priorities* list, generic_object* planet) override
    {
        return planet->getKind() == 1 && list->evaluate(static_cast<objHabitation*>(planet));
    }
    void loadBuildQueues(empire* e, irr::io::IXMLReader& xml, const char* reportFile) override
    {
        ::loadBuildQueues(xml, *e, reportFile);
    }
    int costCount(const constructible* item) const override { return int(item->costs.size()); }
    ItemCost costAt(const constructible* item, int index) const override { return item->costs[size_t(index)]; }

    float exploreWeight(solarSystem* system, ExploreContext* context) const override
    {
        return exploreWeightOf ? exploreWeightOf(system, context) : 0.f;
    }

    ObjectAI* createUnitAI(generic_object* object) override { return new UnitAI(object); }
    ObjectAI* createForwarderAI(generic_object* object) override { return new UnitAI_Forwarder(object); }
    bool hasOrder(const ObjectAI* ai, int orderType) const override { return ai->hasOrderOfType(unsigned(orderType)); }
    void giveOrder(ObjectAI* ai, int orderType, bool clear) override
    {
        std::unique_ptr<Order> order = OrderDescriptor(unsigned(orderType)).createOrder();
        if (order && clear)
            ai->setOrder(std::move(order), true);
        else if (order)
            ai->appendOrder(std::move(order));
    }
    int stance(const ObjectAI* ai) const override { return ai->stance; }
    void setStance(ObjectAI* ai, int value) override { ai->stance = AIStance(value); }
    void setDefendRange(ObjectAI* ai, float range) override { ai->defendRange = range; }
    float rateTarget(const ObjectAI* ai, const generic_object* target) const override
    {
        return ai->rateTarget(target);
    }
    void designChanged(ObjectAI* ai) override
    {
        if (const auto* unit = dynamic_cast<const UnitAI*>(ai))
            ai->onDesignChanged(unit->object);
        else if (const auto* fleet = dynamic_cast<const FleetAI*>(ai))
            ai->onDesignChanged(fleet->getCommander());
    }

    void saveAI(const ObjectAI* ai, SaveFileWriter& out) const override { ai->save(out); }
    void loadAI(SaveFileReader& in, generic_object* object) override { loadObjectAI(in, object); }
};
} // namespace

void installUniverseOrderLink(ExploreWeight weight)
{
    static OrderUniverseLink link;
    exploreWeightOf = weight;
    orderLink.install(&link);
}
