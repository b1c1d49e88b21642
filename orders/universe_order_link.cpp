// The universe's view of AI handlers, construction items and the exploration search.
#include "orders/internal/universe_order_link.h"

#include "orders/internal/ai_records.h"
#include "orders/construction/internal/build_rules.h"
#include "orders/construction/constructible.h"
#include "orders/internal/unit_ai_forwarder.h"
#include "universe/generic_object.h"
#include "universe/habitation.h"
#include "universe/order_link.h"

namespace {
// Gives the universe code its way into the orders code through one OrderLink object, whose methods
// pass each call on to the loaders, handlers and build lists. The exploration weight is a function
// handed over at installation and kept here; while it is null, exploreWeight answers 0.
ExploreWeight exploreWeightOf = nullptr;

class OrderUniverseLink : public OrderLink {
public:
    constructible* loadItem(SaveFileReader& in) override { return loadConstructible(in); }
    bool evaluateBuildList(build_priorities* list, generic_object* planet) override
    {
        // The kind is tested first because the cast holds only for kind 1; other objects give
        // false without the list being evaluated.
        return planet->getKind() == 1 && list->evaluate(static_cast<objHabitation*>(planet));
    }
    void loadBuildQueues(empire* e, irr::io::IXMLReader& xml, const char* reportFile) override
    {
        ::loadBuildQueues(xml, *e, reportFile);
    }

    float exploreWeight(solarSystem* system, ExploreContext* context) const override
    {
        return exploreWeightOf ? exploreWeightOf(system, context) : 0.f;
    }

    ObjectAI* createUnitAI(generic_object* object) override { return new UnitAI(object); }
    ObjectAI* createForwarderAI(generic_object* object) override { return new UnitAI_Forwarder(object); }
    // The returned handler can be ignored: loadObjectAI has already set it on the object.
    void loadAI(SaveFileReader& in, generic_object* object) override { loadObjectAI(in, object); }
};
} // namespace

void installUniverseOrderLink(ExploreWeight weight)
{
    // Static, because the installed pointer is used after this call returns; a further call only
    // replaces the weight.
    static OrderUniverseLink link;
    exploreWeightOf = weight;
    orderLink.install(&link);
}
