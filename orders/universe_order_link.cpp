// The universe's view of AI handlers, construction items and the exploration search.
#include "orders/internal/universe_order_link.h"

#include "orders/internal/ai_records.h"
#include "orders/construction/build_rules.h"
#include "orders/construction/constructible.h"
#include "orders/internal/unit_ai_forwarder.h"
#include "universe/generic_object.h"
#include "universe/habitation.h"

namespace {
ExploreWeight exploreWeightOf = nullptr;

class OrderUniverseLink : public OrderLink {
public:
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
    void loadAI(SaveFileReader& in, generic_object* object) override { loadObjectAI(in, object); }
};
} // namespace

void installUniverseOrderLink(ExploreWeight weight)
{
    static OrderUniverseLink link;
    exploreWeightOf = weight;
    orderLink.install(&link);
}
