// Hull layouts: what a design works out from its placed subsystems.
#include "design/hull_list.h"

#include <algorithm>
#include <cmath>

#include "design/subsystem_def.h"

// Turns placed subsystems into a finished layout: the mass and effector count are summed, then
// tags, role and damage lists are worked out, and the record that ships read is filled last. The
// order matters, because findRole searches the sorted tags and fillRecord stores pointers into the
// damage lists. Those lists hold slot indices, so slots must not be reordered once they are built.
const irr::core::vector2df damageImpactPoints[4] = {{4, 0}, {0, -4}, {-4, 0}, {0, 4}};

namespace {

// Orders a side's list: by the definitions' order value, then by how near the subsystem's edge lies to the
// impact point, then by slot (so that equal subsystems always fall in the same order).
void sortForSide(std::vector<int>& list, const std::vector<hull_list::slot>& slots, irr::core::vector2df point,
                 bool preDamage)
{
    auto order = [&](int i) {
        const SubSystemDef* d = slots[size_t(i)].instance->type;
        return preDamage ? d->preDamageOrder : d->damageOrder;
    };
    // Half the square root of the scale serves as the radius. Against point (4, 0), a scale 4
    // subsystem at (3, 0) gives 1 - 1 = 0 and sorts before a scale 1 one at (3.2, 0) with 0.8 -
    // 0.5 = 0.3, though its centre is farther away.
    auto edge = [&](int i) {
        const hull_list::slot& s = slots[size_t(i)];
        return float(s.position.getDistanceFrom(point)) - std::sqrt(s.instance->scale) * 0.5f;
    };
    std::sort(list.begin(), list.end(), [&](int a, int b) {
        if (order(a) != order(b))
            return order(a) < order(b);
        if (edge(a) != edge(b))
            return edge(a) < edge(b);
        return a < b;
    });
}

} // namespace

// Takes the linear size itself, not the hull scale. Loading and copying start from this bare
// layout and must call fillRecord themselves once the rest is set.
hull_list::hull_list(empire* designOwner, float size) : owner(designOwner), linearSize(size) {}

// A hull scale of 9 is kept as linear size 3, which scale() squares again; a negative scale counts
// as 0. The loop reads the slots member because `placed` has been moved from.
hull_list::hull_list(empire* designOwner, float hullScale, std::vector<slot> placed, const DesignSettings& s)
    : owner(designOwner), slots(std::move(placed)), settings(s), linearSize(std::sqrt(std::max(hullScale, 0.f)))
{
    for (const slot& placedSlot : slots) {
        mass += placedSlot.instance->get_mass();
        if (!placedSlot.instance->effectors.empty())
            ++effectorSubsystems;
    }
    collectTags();
    findRole();
    buildDamageLists();
    fillRecord();
}

// After everything it copies is final. The damage lists are the layout's own, so the record's point into them.
void hull_list::fillRecord()
{
    DesignRecord& r = shipRecord;
    r.slots.clear();
    r.slots.reserve(slots.size());
    for (const slot& s : slots)
        r.slots.push_back({s.instance.get(), s.position, factsOf(*s.instance)});
    r.findIdleTickRates();
    for (size_t i = 0; i < damageLists.size(); ++i)
        r.damageLists[i] = {damageLists[i].data(), unsigned(damageLists[i].size())};
    r.effectorSubsystems = effectorSubsystems;
    r.mayTargetShips = settings.allowShipTargets;
    r.mayTargetPlanets = settings.allowPlanetTargets;
    r.multiTarget = settings.multiTarget;
    r.mass = mass;
    r.scale = scale();
    r.linearSize = linearSize;
    r.roleCode = roleCode;
    r.owner = owner;
    r.name = &name;
}

bool hull_list::drop()
{
    // fetch_sub returns the count before the subtraction, so 1 means this was the last holder. The
    // acquire-release order makes other threads' earlier use of the layout complete before the
    // delete.
    if (references.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return false;
    delete this;
    return true;
}

void hull_list::collectTags()
{
    for (const slot& placedSlot : slots)
        for (const std::wstring& tag : placedSlot.instance->type->tags)
            tags.push_back(tag);
    // unique removes only neighbouring repeats, and hasTag does a binary search, so both depend on
    // this sort.
    std::sort(tags.begin(), tags.end());
    tags.erase(std::unique(tags.begin(), tags.end()), tags.end());
}

bool hull_list::hasTag(const std::wstring& tag) const { return std::binary_search(tags.begin(), tags.end(), tag); }

// Earlier tests win: with an engine and no weapon, a colonizer that also has a ship bay gets 4,
// not 2. Without an engine only the weapon matters.
int32_t roleCodeFor(bool engine, bool weapon, bool shipBay, bool colonizer, bool cargoBay)
{
    if (!engine)
        return weapon ? 7 : 3;
    if (weapon)
        return shipBay ? 6 : 5;
    if (colonizer)
        return 4;
    if (shipBay)
        return 2;
    return cargoBay ? 1 : 0;
}

void hull_list::findRole()
{
    roleCode = roleCodeFor(hasTag(L"Engine"), hasTag(L"Weapon"), hasTag(L"ShipBay"), hasTag(L"Colonizer"),
                           hasTag(L"CargoBay"));
}

int hull_list::linkedSlot(unsigned index) const
{
    if (index >= slots.size())
        return -1;
    // Only the forward form yields a slot. A link of -5 says that slot 3 is linked to this one, so
    // the answer here is -1.
    const int32_t link = slots[index].link;
    return link >= 0 && size_t(link) < slots.size() ? link : -1;
}

void hull_list::buildDamageLists()
{
    std::vector<int> all, global;
    for (size_t i = 0; i < slots.size(); ++i) {
        all.push_back(int(i));
        if (slots[i].instance->type->hasPreDamageReactions())
            global.push_back(int(i));
    }
    // Side 2 fills lists 4 and 5, the same index rule that damageList uses to find them.
    for (int side = 0; side < 4; ++side) {
        damageLists[size_t(side) * 2] = all;
        sortForSide(damageLists[size_t(side) * 2], slots, damageImpactPoints[side], false);
        damageLists[size_t(side) * 2 + 1] = global;
        sortForSide(damageLists[size_t(side) * 2 + 1], slots, damageImpactPoints[side], true);
    }
}

const std::vector<int>* hull_list::damageList(irr::core::vector2df point, bool preDamage) const
{
    for (int side = 0; side < 4; ++side)
        if (damageImpactPoints[side] == point)
            return &damageLists[size_t(side) * 2 + (preDamage ? 1 : 0)];
    return nullptr;
}
