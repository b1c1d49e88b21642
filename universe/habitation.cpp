// The planet object: construction, structures and their queries, conditions, space and population figures.
#include "universe/habitation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/common_strings.h"
#include "universe/design_link.h"
#include "universe/empire_link.h"
#include "universe/object_ai.h"
#include "universe/order_link.h"
#include "universe/planet_types.h"

namespace {
const std::wstring tagWeapon = L"Weapon";
const std::wstring tagShipBay = L"ShipBay";
const std::wstring workersState = L"Workers";
constexpr unsigned defendOrder = 4;
constexpr unsigned autoUndockOrder = 20;

// Used in the constructors' initialiser lists, so the base object receives the no-owner empire
// instead of a null owner.
empire* ownerOrNoOwner(empire* owner) { return owner ? owner : empireOf(empireLink->noOwnerEmpire()); }
} // namespace

int truncatedCount(float value)
{
    // NaN is the one value that differs from itself. It has to be caught first, since both range
    // checks below are false for it and it would reach the cast.
    if (!(value == value))
        return 0;
    // float(INT_MAX) rounds up to 2147483648, one past the largest int. With > instead of >=,
    // exactly that value would reach the cast, which is undefined for it.
    if (value >= float(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= float(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}

objHabitation::objHabitation(std::unique_ptr<MoveHandler> moveHandler, empire* firstOwner, unsigned objectUID)
    : generic_object(std::move(moveHandler), nullptr, ownerOrNoOwner(firstOwner), objectUID),
      physicalType(placeholderPlanetType())
{
    startAsOwned();
    setObjectAI(orderLink->createUnitAI(this));
}

// Without an AI, giveDefaultOrdersFor returns at once, so structures added to such a planet bring
// no orders until an AI is set.
objHabitation::objHabitation(std::unique_ptr<MoveHandler> moveHandler, empire* firstOwner, Bare)
    : generic_object(std::move(moveHandler), nullptr, ownerOrNoOwner(firstOwner), 0),
      physicalType(placeholderPlanetType())
{
    startAsOwned();
}

// With no owner yet there is nothing to count or register, so startAsOwned is not called;
// loadOwnPart later copies owner into ownerLink and replaces the placeholder type.
objHabitation::objHabitation(unsigned objectUID, Loading)
    : generic_object(nullptr, nullptr, nullptr, objectUID), physicalType(placeholderPlanetType())
{
}

// An owner set by construction is counted as if it had been given by an owner change.
void objHabitation::startAsOwned()
{
    // Set before the null check, so that ownerLink matches owner for an ownerless planet too.
    // modPopulation relies on the match to skip the empire lookup.
    ownerLink = owner;
    if (!owner)
        return;
    owner->addToStat("Planet", 1, 1.0);
    owner->registerObject(this);
}

objHabitation::~objHabitation()
{
    // Normally the kill has removed every structure; a planet that was never killed frees them here.
    for (structEntry& entry : structures)
        designLink->deleteSubSystem(entry.instance);
}

int objHabitation::getKind() const { return kindPlanet; }

void objHabitation::setPhysicalType(const PlanetPhysicalType* type)
{
    if (type)
        physicalType = type;
}

// Counts against the whole structure space, not what is still free: space 10 and size 3 give 3.33,
// hence 3, however many structures already stand.
int objHabitation::getStructureCapacity(float size) const
{
    // A size of 0 or less would divide by zero: such a structure fits nowhere.
    return size > 0 ? truncatedCount(structureSpace / size) : 0;
}

// The clamp at 0 matters because a negative count turned unsigned would be huge and lift the
// limit: space 12.9 allows 12 structures, space -3 allows none.
unsigned objHabitation::getMaxStructureCount() const { return unsigned(std::max(truncatedCount(structureSpace), 0)); }

void objHabitation::setGovernorType(const std::wstring& listName)
{
    // An empty name is kept as null, which makes saveOwnPart leave out both the flag and the name.
    governorType = listName.empty() ? nullptr : internCommonString(listName);
}

void objHabitation::setMaxPopulation(float value)
{
    maxPopulation = value;
    // The Workers state repeats the planet's figures and must change with them. A population above
    // the new maximum is not cut here.
    State& workers = getOrCreateState(workersState);
    workers.max = maxPopulation;
}

void objHabitation::setPopulation(float value)
{
    // Residents stay as they are, unlike in modPopulation, which moves both figures together.
    population = value;
    getOrCreateState(workersState).val = population;
}

void objHabitation::addStructure(const SubSystemDef* definition)
{
    // Checked before the instance is made, so that a full planet makes nothing to throw away.
    if (!definition || structures.size() >= getMaxStructureCount())
        return;
    // The new instance is handed over at once; from here addBuiltStructure either stores it or
    // frees it.
    if (subSystem* instance = designLink->makeStructure(definition, this))
        addBuiltStructure(instance);
}

void objHabitation::addBuiltStructure(subSystem* instance)
{
    DesignLink& design = *designLink;
    if (!instance)
        return;
    if (structures.size() >= getMaxStructureCount()) {
        design.deleteSubSystem(instance); // handed over, and refused: nobody else would free it
        return;
    }
    // The references below are taken only after this push_back, because growing the vector moves
    // its entries.
    structures.push_back({instance, SysRef{}, design.subsystemFacts(instance)});
    const SubSystemFacts& facts = structures.back().facts;
    SysRef& ref = structures.back().ref;
    ref.state = SS_Active;
    ref.HP = design.durability(instance);
    ref.system = instance;
    // The record is filled in completely, effector states included, before onBuilt receives it.
    ref.makeEffectorStates(facts.effectorCount);
    design.onBuilt(instance, this, ref);
    giveDefaultOrdersFor(facts.definition);
    if (isValidOwner(owner))
        owner->addToStat("Structure", 1, 1.0);
}

// Weapons make a planet defend itself; a ship bay makes it launch what it holds.
void objHabitation::giveDefaultOrdersFor(const SubSystemDef* definition)
{
    if (!ai)
        return;
    DesignLink& design = *designLink;
    // The check for an existing order keeps a second weapon structure from giving the same order
    // again.
    if (design.hasTag(definition, tagWeapon) && !ai->hasOrderOfType(defendOrder))
        ai->giveOrder(defendOrder, false);
    if (design.hasTag(definition, tagShipBay) && !ai->hasOrderOfType(autoUndockOrder))
        ai->giveOrder(autoUndockOrder, false);
}

// The index must be valid; removeStructure checks it. The entry holds a plain pointer, so the
// instance is freed before the erase drops it, and later entries move down by one.
void objHabitation::eraseStructure(unsigned index)
{
    designLink->deleteSubSystem(structures[index].instance);
    structures.erase(structures.begin() + index);
}

subSystem* objHabitation::swapStructureInstance(size_t index, subSystem* instance)
{
    if (index >= structures.size())
        return nullptr;
    subSystem* old = structures[index].instance;
    structures[index].instance = instance;
    structures[index].ref.system = instance;
    // The facts belong to the instance and must be taken again, as range and count queries read
    // them instead of the instance. State, hit points and effector states stay those of the slot,
    // and no build event or statistic follows.
    structures[index].facts = designLink->subsystemFacts(instance);
    return old;
}

void objHabitation::removeStructure(unsigned index)
{
    if (index >= structures.size())
        return;
    DesignLink& design = *designLink;
    structEntry& entry = structures[index];
    // An active structure is deactivated and then destructed, an inactive one is only destructed,
    // and one already marked destroyed gets neither event.
    if (entry.ref.state == SS_Active) {
        design.onDeactivate(entry.instance, this, entry.ref);
        design.onDestruct(entry.instance, this, entry.ref);
    } else if (entry.ref.state != SS_Destroyed) {
        design.onDestruct(entry.instance, this, entry.ref);
    }
    if (index >= structures.size())
        return; // an event removed structures itself
    eraseStructure(index);
    // Losing the last structure starts abandonment, as modPopulation does with 0.5 when the
    // residents run out; setOwner resets the time to -1.
    if (structures.empty())
        abandonTime = 0.01f;
    if (isValidOwner(owner))
        owner->addToStat("Structure", 2, 1.0);
}

namespace {
// The longest reach of any effector of the active structures that pass `accept`.
template <class Accept>
float longestRange(const std::vector<objHabitation::structEntry>& structures, Accept accept)
{
    // The result is 0 when no structure qualifies. With reaches of 40, 60 and an inactive 90, it
    // is 60.
    float best = 0;
    for (const objHabitation::structEntry& entry : structures)
        if (entry.ref.isActive() && accept(entry.facts))
            best = std::max(best, longestEffectorRange(entry.instance, entry.facts));
    return best;
}
} // namespace

float objHabitation::getMaxRange(const std::wstring& tag) const
{
    return longestRange(structures,
                        [&](const SubSystemFacts& facts) { return designLink->hasTag(facts.definition, tag); });
}

float objHabitation::getMaxRange() const
{
    return longestRange(structures, [](const SubSystemFacts& facts) { return facts.providesWeapon; });
}

int objHabitation::getStructureCount(const SubSystemDef* definition) const
{
    // Inactive structures count too, unlike in getMaxRange, and definitions are compared by
    // address.
    return int(std::count_if(structures.begin(), structures.end(),
                             [&](const structEntry& entry) { return entry.facts.definition == definition; }));
}

int objHabitation::getStructureCountWithTag(const std::wstring& tag) const
{
    DesignLink& design = *designLink;
    return int(std::count_if(structures.begin(), structures.end(), [&](const structEntry& entry) {
        return design.hasTag(entry.facts.definition, tag);
    }));
}

bool objHabitation::hasStructure(const SubSystemDef* definition) const { return getStructureCount(definition) > 0; }

bool objHabitation::hasStructureWithTag(const std::wstring& tag) const { return getStructureCountWithTag(tag) > 0; }

int objHabitation::findCondition(const planetCondition* condition) const
{
    auto at = std::find(conditions.begin(), conditions.end(), condition);
    return at == conditions.end() ? -1 : int(at - conditions.begin());
}

void objHabitation::removeCondition(const planetCondition* condition)
{
    const int at = findCondition(condition);
    // Only the first match goes. addCondition does not look for duplicates, so a condition added
    // twice is still found after one removal.
    if (at >= 0)
        conditions.erase(conditions.begin() + at);
}
