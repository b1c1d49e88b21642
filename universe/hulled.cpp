// The ship object: construction from a design, its records, and the queries over them.
#include "universe/hulled.h"

#include "universe/design_link.h"
#include "universe/order_link.h"
#include "universe/internal/ship_strength.h"

namespace {
const std::wstring damageState = L"Damage";
constexpr float neverRetarget = 1e35f;
constexpr int firstMilitaryRole = 5;
} // namespace

// What owner changes and reparenting count of a ship: its design's scale squared, military from role 5 on.
bool shipStrengthOf(const generic_object& object, ShipStrength& out)
{
    // Checked: another class may carry the ship kind (test doubles do).
    const auto* ship = dynamic_cast<const objHulled*>(&object);
    if (!ship || !ship->getHull())
        return false;
    const DesignRecord& design = ship->designRecord();
    out.strength = design.scale * design.scale;
    out.military = design.roleCode >= firstMilitaryRole;
    return true;
}

objHulled::objHulled(std::unique_ptr<MoveHandler> moveHandler, empire* firstOwner, hull_list* layout,
                     unsigned objectUID)
    : generic_object(std::move(moveHandler), nullptr, nullptr, objectUID)
{
    systems.setup(layout);
    setObjectAI(orderLink->createUnitAI(this));
    systems.applyToObject(this);
    // The first owner arrives through the owner change, so that its statistics, registration and the design's
    // default orders all follow.
    setOwner(firstOwner);
    DesignLink& design = *designLink;
    State& damage = getOrCreateState(damageState);
    for (unsigned i = 0; i < systems.count(); ++i)
        damage.max += design.durability(systems[i].system);
    makeWeaponEntries();
}

objHulled::objHulled(std::unique_ptr<MoveHandler> moveHandler, hull_list* layout, Bare)
    : generic_object(std::move(moveHandler), nullptr, nullptr, 0), retargetTime(neverRetarget)
{
    systems.setup(layout);
    systems.applyToObject(this);
}

objHulled::objHulled(std::unique_ptr<MoveHandler> moveHandler, unsigned objectUID, Loading)
    : generic_object(std::move(moveHandler), nullptr, nullptr, objectUID)
{
}

objHulled::~objHulled()
{
    for (weaponEntry& entry : weapons)
        releaseTarget(entry);
}

int objHulled::getKind() const { return kindHulled; }

void objHulled::makeWeaponEntries()
{
    weapons.clear();
    for (unsigned i = 0; i < systems.count(); ++i) {
        if (systems.facts(i).effectorCount == 0)
            continue;
        weaponEntry entry;
        entry.sysRef = &systems[i];
        entry.subsystemIndex = int(i);
        weapons.push_back(entry);
    }
}

SysRef* objHulled::getSubSystem(unsigned index) { return index < systems.count() ? &systems[index] : nullptr; }

unsigned objHulled::getSubSystemCount() const { return systems.count(); }

int objHulled::subsystemSlot(const SysRef* record) const { return systems.indexOf(record); }

SysRef* objHulled::subsystemRecord(int slot) const
{
    return slot >= 0 && unsigned(slot) < systems.count() ? &const_cast<hullSystems&>(systems)[unsigned(slot)] : nullptr;
}

SysRef* objHulled::getDamagedSystem(const SysRef* after)
{
    int from = 0;
    if (after) {
        const int at = systems.indexOf(after);
        if (at < 0)
            return nullptr;
        from = at + 1;
    }
    DesignLink& design = *designLink;
    for (unsigned i = unsigned(from); i < systems.count(); ++i)
        if (systems[i].HP < design.durability(systems[i].system))
            return &systems[i];
    return nullptr;
}
