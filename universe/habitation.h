// Planets: structures, population, damage, repair, owner change with the loss of a planet, abandonment and the
// governor.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/class_pools.h"
#include "universe/design_record.h"
#include "universe/generic_object.h"
#include "universe/internal/shown_damage.h"
#include "universe/sys_ref.h"

class planetCondition;
class PlanetPhysicalType;
class SubSystemDef;
class SaveFileReader;

// One surface extension of a planet, as the planet extension natives resolve it (the graphics read it).
struct PlanetExtension {
    int32_t extension = -1; // index in the planet-extension registry; -1 when not registered
    int32_t variant = -1;   // material variant
    float orbitFactor = 0;
    float size = 0;
    float orbitSpeed = 0;
};

// Its pool: 12500 blocks a pool, more pools as needed.
inline constinit PooledClass habitationPool{"objHabitation", 12500, true};

// Script type `Planet`, kind 1. Ticked by its system's processing thread under the system lock; scripts change it
// under the object lock. Planets come from a pool of their own.
class objHabitation : public generic_object, public PoolAllocated<objHabitation, habitationPool> {
public:
    // A built structure: the instance (owned by the planet), its facts (taken with the instance) and the planet's
    // record of it.
    struct structEntry {
        subSystem* instance = nullptr;
        SysRef ref;
        SubSystemFacts facts;
    };

    // The full construction: registers the planet with its owner (the no-owner empire for null) and gives it a
    // unit AI. UID 0 takes the next UID.
    objHabitation(std::unique_ptr<MoveHandler> mover, empire* owner, unsigned uid = 0);
    // The bare construction of replicas: no AI handler.
    struct Bare {};
    objHabitation(std::unique_ptr<MoveHandler> mover, empire* owner, Bare);
    // For the tree loader: no owner, AI or statistics of its own; the record brings them.
    struct Loading {};
    objHabitation(unsigned uid, Loading);
    ~objHabitation() override;

    void saveOwnPart(SaveFileWriter& out) const override;
    // The part after the base record; throws SaveFileError 4 on a short file, 5 for a bad common-string index.
    void loadOwnPart(SaveFileReader& in);
    int getKind() const override;
    void damage(EffectEvent& event) override;
    void setOwner(empire* newOwner) override;
    void tick(float dt) override;
    void kill(bool silent) override;

    // The planet's own operations, in the order of its virtual slots.
    virtual void addBuiltStructure(subSystem* instance);
    virtual void addStructure(const SubSystemDef* definition);
    virtual void removeStructure(unsigned index);
    float getStructureSpace() const { return structureSpace; }
    int getStructureCapacity(float size) const;
    unsigned getMaxStructureCount() const;
    void addStructureSpace(float value) { structureSpace += value; }
    void setStructureSpace(float value) { structureSpace = value; }
    void addPendingSpace(float value) { pendingSpace += value; }
    float getPendingSpace() const { return pendingSpace; }
    void repair(float amount) override;
    bool seenDamage(float& val, float& max) const override;
    float getMaxRange(const std::wstring& tag) const;
    float getMaxRange() const;
    void modPopulation(empire* ownerLink, float x);
    float getPopulation() const { return population; }
    float getMaxPopulation() const { return maxPopulation; }
    void setUseGovernor(bool on) { useGovernor = on; }
    bool usesGovernor() const { return useGovernor; }
    // An empty text means the "default" list.
    void setGovernorType(const std::wstring& name);
    const std::wstring* getGovernorType() const { return governorType; }
    int getStructureCount(const SubSystemDef* definition) const;
    int getStructureCountWithTag(const std::wstring& tag) const;
    bool hasStructure(const SubSystemDef* definition) const;
    bool hasStructureWithTag(const std::wstring& tag) const;

    // Conditions: the index or -1; removal moves the later ones down.
    int findCondition(const planetCondition* condition) const;
    void addCondition(const planetCondition* condition) { conditions.push_back(condition); }
    void removeCondition(const planetCondition* condition);
    const std::vector<const planetCondition*>& getConditions() const { return conditions; }

    const PlanetPhysicalType* getPhysicalType() const { return physicalType; }
    // A null type leaves the current one: a planet always has a type.
    void setPhysicalType(const PlanetPhysicalType* type);
    size_t getStructureTotal() const { return structures.size(); }
    const structEntry& getStructure(size_t index) const { return structures[index]; }
    SysRef* getStructureRef(size_t index) { return index < structures.size() ? &structures[index].ref : nullptr; }
    // Puts another instance in a structure's slot (its record now names it) and hands back the one it held, which
    // the caller frees. Null, and nothing changed, for an index past the end.
    subSystem* swapStructureInstance(size_t index, subSystem* instance);
    void setMaxPopulation(float value);
    // Sets the population directly (an unowned planet whose maximum fell below it: no empire books the change).
    void setPopulation(float value);
    const std::vector<PlanetExtension>& getExtensions() const { return extensions; }
    void addExtension(const PlanetExtension& extension) { extensions.push_back(extension); }
    empire* getOwnerLink() const { return empireOf(ownerLink); }
    float getAbandonTime() const { return abandonTime; }
    float getResidents() const { return residents; }

protected:
    // Frees one entry's instance and effector states and erases it.
    void eraseStructure(unsigned index);

    float tickTime = 0;
    float governorTime = 0;
    float structureSpace = 0;
    float pendingSpace = 0;
    float abandonTime = -1;
    bool useGovernor = false;
    const std::wstring* governorType = nullptr; // interned; null means "default"
    ObjectOwner* ownerLink = nullptr;           // the owner, handed to modPopulation; null without owner
    float residents = 0;
    std::vector<const planetCondition*> conditions;
    const PlanetPhysicalType* physicalType;
    std::vector<structEntry> structures;
    std::vector<PlanetExtension> extensions;
    float population = 0;
    float maxPopulation = 0;

private:
    void startAsOwned();
    void explodeStructure(const structEntry& entry);
    void preDamagePass(EffectEvent& event, float& amount);
    void damagePass(EffectEvent& event, float& amount);
    void giveDefaultOrdersFor(const SubSystemDef* definition);
    void announceLoss(ObjectOwner* previous);
    void dropUnstartedItems();
    void tickStructures(float step);
    void tickAbandonment(float dt);
    void tickGovernor(float dt);
    void loadPopulation(SaveFileReader& in);
    void loadStructures(SaveFileReader& in);

    ShownDamage shownDamage;
};

// A float count truncated toward zero into the int range (NaN gives 0), so that a huge or broken value never
// becomes undefined behaviour.
int truncatedCount(float value);
