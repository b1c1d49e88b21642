// Planet structure items: costs from a fresh instance, building, capacity and duplicate checks, names, records.
#include "orders/construction/internal/structure_constructible.h"

#include <memory>

#include "design/subsystem.h"
#include "design/subsystem_def.h"
#include "foundation/localisation.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "universe/design_link.h"
#include "universe/habitation.h"

namespace {
// Makes queue items for new and rebuilt planet structures. Both kinds create the structure
// instance when the item is made, take the costs from it and own it until build() hands it to the
// planet; clearing the pointer then keeps the destructor from deleting it. A new structure is
// added to the planet, whereas a rebuild finds the slot of the old instance at build time and
// replaces it there.
constexpr uint8_t itemStructure = 1;
constexpr int kindPlanet = 1;

objHabitation* asPlanet(generic_object* object)
{
    return object && object->getKind() == kindPlanet ? static_cast<objHabitation*>(object) : nullptr;
}

bool hasRoom(const objHabitation& planet) { return planet.getStructureTotal() < planet.getMaxStructureCount(); }
} // namespace

StructureConstructible::StructureConstructible(const SubSystemDef* def, objHabitation* target)
    : definition(def), planet(target)
{
    // Can come back null: the item then has no costs and build() does nothing.
    instance = designLink->makeStructure(def, target);
    if (instance)
        addCostsOf(*this, *instance, 1.f);
}

StructureConstructible::~StructureConstructible() { delete instance; }

void StructureConstructible::build(generic_object* object)
{
    objHabitation* target = asPlanet(object);
    if (!target || !instance)
        return;
    planet = target;
    subSystem* handed = instance;
    instance = nullptr;
    target->addBuiltStructure(handed);
}

bool StructureConstructible::isValid(generic_object* object)
{
    const objHabitation* target = asPlanet(object);
    // The room limit concerns planets; any other object passes here, though build() does nothing
    // on it.
    return !target || hasRoom(*target);
}

std::wstring StructureConstructible::name() const { return definition ? definition->name : std::wstring(); }

constructible* StructureConstructible::clone() const
{
    // A loaded item has no planet until build() sets it, so cloning it earlier gives null. Room
    // and suitability are checked again because the planet may have changed since the first item
    // was made.
    if (!planet || !planet->isValid() || !hasRoom(*planet) || !definition->canBuildOn(planet))
        return nullptr;
    return new StructureConstructible(definition, planet);
}

void StructureConstructible::save(SaveFileWriter& out) const
{
    if (!instance) {
        constructible::save(out);
        return;
    }
    writeSaveByte(itemStructure, out);
    saveCosts(out);
    instance->save(out);
}

StructureConstructible* StructureConstructible::loadItem(SaveFileReader& in)
{
    std::unique_ptr<StructureConstructible> item(new StructureConstructible());
    item->loadCosts(in);
    item->instance = subSystem::load(in).release();
    // The definition is not stored separately; it follows from the loaded instance.
    item->definition = item->instance->type;
    return item.release();
}

namespace {
// Whether the fresh instance raises the first level-dependent value that differs.
bool improves(const subSystem& fresh, const subSystem& old)
{
    for (uint32_t index : fresh.type->levelValues) {
        if (index >= fresh.values.size() || index >= old.values.size())
            continue;
        // One raised value is enough, even if others fall: old values 10 and 5 against fresh 9 and
        // 6 count as an improvement. Equal values throughout do not.
        if (fresh.values[index] > old.values[index])
            return true;
    }
    return false;
}

// Compares by pointer, so two structures of the same type are told apart.
int slotOf(const objHabitation& planet, const subSystem* instance)
{
    for (size_t i = 0; i < planet.getStructureTotal(); ++i)
        if (planet.getStructure(i).instance == instance)
            return int(i);
    return -1;
}
} // namespace

RebuildStructureConstructible::RebuildStructureConstructible(subSystem* old, objHabitation* planet)
    : oldInstance(old)
{
    // Held by unique_ptr because the destructor does not run when a constructor throws; the fresh
    // instance would otherwise leak.
    std::unique_ptr<subSystem> fresh(designLink->makeStructure(old->type, planet));
    if (!fresh || !improves(*fresh, *old))
        throw InvalidConstruct();
    const float* newCosts = fresh->costList();
    const float* oldCosts = old->costList();
    // The costs lie between costsAt and consumptionAt, so the difference is their number. Taking
    // the smaller one keeps the loop inside both lists.
    const size_t n = std::min(fresh->consumptionAt - fresh->costsAt, old->consumptionAt - old->costsAt);
    // Charges 90% of the new cost less 74% of the old: 100 new and 50 old give 90 - 37 = 53.
    for (size_t i = 0; newCosts && oldCosts && i < n && i < old->type->costs.size(); ++i)
        addCost(old->type->costs[i].name, float(0.9 * double(newCosts[i]) - 0.74 * double(oldCosts[i])));
    newInstance = fresh.release();
}

RebuildStructureConstructible::~RebuildStructureConstructible() { delete newInstance; }

void RebuildStructureConstructible::build(generic_object* object)
{
    objHabitation* planet = asPlanet(object);
    const int slot = planet ? slotOf(*planet, oldInstance) : -1;
    if (slot < 0 || !newInstance)
        return;
    SysRef& ref = *planet->getStructureRef(size_t(slot));
    // The hooks receive the slot reference, so it points at the new instance while that one is set
    // up, and back at the old one while that is taken down.
    ref.system = newInstance;
    // An active structure is constructed and activated, a disabled one only constructed. In other
    // states no hooks run and the instances are just swapped.
    if (ref.state == SS_Active) {
        newInstance->onConstruct(planet, ref);
        newInstance->onActivate(planet, ref);
    } else if (ref.state == SS_Disabled) {
        newInstance->onConstruct(planet, ref);
    }
    ref.system = oldInstance;
    if (ref.state == SS_Active) {
        oldInstance->onDeactivate(planet, ref);
        oldInstance->onDestruct(planet, ref);
    } else if (ref.state == SS_Disabled) {
        oldInstance->onDestruct(planet, ref);
    }
    delete planet->swapStructureInstance(size_t(slot), newInstance);
    // The planet owns the new instance from here, and the old one must not be referred to again.
    newInstance = nullptr;
    oldInstance = nullptr;
}

bool RebuildStructureConstructible::isValid(generic_object* object)
{
    // A structure that was replaced or removed meanwhile has nothing left to rebuild: drop the item unpaid.
    const objHabitation* planet = asPlanet(object);
    if (planet && slotOf(*planet, oldInstance) < 0)
        return false;
    for (const constructible* queued : object->getBuildQueue()) {
        // Skips itself, since the item may already be in the queue it is checked against.
        const auto* other = dynamic_cast<const RebuildStructureConstructible*>(queued);
        if (other && other != this && other->oldInstance == oldInstance)
            return false;
    }
    return true;
}

std::wstring RebuildStructureConstructible::name() const
{
    // After build() the instance is gone, and with it the name.
    if (!newInstance)
        return {};
    return translate(L"#rebuild") + L" " + newInstance->type->name;
}
