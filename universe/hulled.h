// Ships and stations: a design's subsystems with their hit points, damage by facing, repair, derelicts, the
// subsystem tick rates, and weapons that pick, weigh and fire at targets.
#pragma once
#include <irrlicht/vector2d.h>

#include <string>
#include <vector>

#include "foundation/class_pools.h"
#include "universe/generic_object.h"
#include "universe/internal/hull_systems.h"
#include "universe/internal/shown_damage.h"

class SaveFileReader;
struct DamageList;

// Its pool: 12500 blocks a pool, more pools as needed.
inline constinit PooledClass hulledPool{"objHulled", 12500, true};

// Script type `HulledObj`, kind 3. Ticked by its system's processing thread under the system lock; scripts reach
// it under the same lock. Ships come from a pool of their own.
class objHulled : public generic_object, public PoolAllocated<objHulled, hulledPool> {
public:
    // One subsystem that provides effectors, with the target it fires at.
    struct weaponEntry {
        SysRef* sysRef = nullptr;
        generic_object* target = nullptr; // one reference, or null
        int subsystemIndex = 0;
        bool manual = false; // given by an order or a script: only the effectors' target conditions judge it
    };

    // The full construction: a unit AI, every subsystem built, the first owner given through setOwner. UID 0 takes
    // the next UID.
    objHulled(std::unique_ptr<MoveHandler> mover, empire* owner, hull_list* layout, unsigned uid = 0);
    // The bare construction of replicas: no owner, no AI, never searching for targets.
    struct Bare {};
    objHulled(std::unique_ptr<MoveHandler> mover, hull_list* layout, Bare);
    // For the tree loader: no owner or design until `loadOwnPart`.
    struct Loading {};
    objHulled(std::unique_ptr<MoveHandler> mover, unsigned uid, Loading);
    ~objHulled() override;

    void saveOwnPart(SaveFileWriter& out) const override;
    // The part after the base record: the systems, the targeting countdown and the tick accumulators. Throws
    // SaveFileError 4 on a short file, 5 for a design that cannot be found.
    void loadOwnPart(SaveFileReader& in);
    int getKind() const override;
    void damage(EffectEvent& event) override;
    void setOwner(empire* newOwner) override;
    void setParent(generic_object* newParent) override;
    void tick(float dt) override;
    void kill(bool silent) override;

    // The ship's own operations, in the order of its virtual slots.
    SysRef* getSubSystem(unsigned index);
    unsigned getSubSystemCount() const;
    // The first record after `after` (from the first when null) whose hit points are below its durability.
    SysRef* getDamagedSystem(const SysRef* after);
    virtual void damageSystem(EffectEvent& event, SysRef* ref);
    virtual void repairSystem(float amount, SysRef* ref);
    void repair(float amount) override;
    int subsystemSlot(const SysRef* record) const override;
    SysRef* subsystemRecord(int slot) const override;
    bool seenDamage(float& val, float& max) const override;
    void recalculateDamage();
    void ceaseFire();
    float getMaxRange(const std::wstring& tag) const;
    float getMaxRange() const;
    float getToolWeight(generic_object* target, const std::wstring& tag, bool requireWeights) const;
    float getAttackWeight(generic_object* target) const;
    bool canUseTool(generic_object* target, const std::wstring& tag) const;
    bool canAttack(generic_object* target) const;
    void setToolTarget(generic_object* target, bool manual, const std::wstring& tag);
    void setTarget(generic_object* target, bool manual);
    void clearToolTarget(generic_object* target, const std::wstring& tag);
    void clearTarget(generic_object* target);
    unsigned getWeaponCount() const { return unsigned(weapons.size()); }
    unsigned getTargetCount() const;
    hull_list* getHull() const { return systems.getDesign(); }
    // What the ship reads of its design (the empty record without one).
    const DesignRecord& designRecord() const { return systems.record(); }

    const std::vector<weaponEntry>& getWeapons() const { return weapons; }
    const hullSystems& getSystems() const { return systems; }
    int getSearchDepth() const { return searchDepth; }
    float getRetargetTime() const { return retargetTime; }

protected:
    // Builds the weapon entries of the design's subsystems with effectors (none without any).
    void makeWeaponEntries();
    void releaseTarget(weaponEntry& entry);

    std::vector<weaponEntry> weapons;
    int searchDepth = 1;
    float tickTime10 = 0, tickTime4 = 0, tickTime2 = 0, tickTime1 = 0;
    float retargetTime = 0;
    float damageRecalcTime = 0; // at most 0.1: idle
    hullSystems systems;

private:
    friend class ShipTargetSearch;

    void changeDamageValue(float delta);
    void destroySubSystem(SysRef& ref, unsigned index, bool explosion);
    void loseControlIfNeeded();
    int facingOf(const EffectEvent& event) const;
    bool preDamagePass(EffectEvent& event, const DamageList& list, float& dealt, bool& destroyed, bool visible);
    void damagePass(EffectEvent& event, const DamageList& list, float& dealt, bool& destroyed, bool visible);
    float repairRecord(SysRef& ref, float amount);
    void repairDocked(float amount);
    void becomeDerelict();
    void tickSubSystems(EffectEvent& event, float dt);
    void tickDueSubSystems(EffectEvent& event, const bool (&due)[5], const float (&gathered)[5]);
    void prefetchTickData() const;
    void tickWeapons(float dt);
    bool fire(weaponEntry& entry);
    void automaticTargeting();
    bool inRange(const weaponEntry& entry, const generic_object* target) const;
    float targetWeight(const weaponEntry& entry, generic_object* target, bool requireWeights) const;
    float subsystemPotential(const weaponEntry& entry) const;
    bool entryHasTag(const weaponEntry& entry, const std::wstring& tag) const;
    bool entryProvidesWeapon(const weaponEntry& entry) const;
    const SubSystemFacts& entryFacts(const weaponEntry& entry) const
    {
        return systems.facts(unsigned(entry.subsystemIndex));
    }
    void assignTarget(weaponEntry& entry, generic_object* target, bool manual);
    void offerTarget(weaponEntry& entry, generic_object* target, bool manual);

    ShownDamage shownDamage;
};

// The facing a hit from `source` reaches, from the ship's position and yaw and the source's position (both
// relative to the same parent): 0 to 3, the side whose damage lists take the hit.
int damageFacing(const irr::core::vector3df& ship, float yawDegrees, const irr::core::vector3df& source);
// The impact point, in layout coordinates, of the design's damage lists for a facing.
irr::core::vector2df impactPointOfFacing(int facing);
// The angle, in degrees, around the hull of a subsystem at a layout position (where its explosion shows).
float layoutPositionAngle(float x, float y);
