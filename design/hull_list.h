// Hull layouts (ship designs): placed subsystem instances, the settings ships of the design start with, their
// default orders and the damage lists of the four sides.
#pragma once
#include <irrlicht/vector2d.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "design/design_settings.h"
#include "design/hull_draft.h"
#include "design/subsystem.h"
#include "universe/design_record.h"

class empire;
class ObjectAI;
class SaveFileWriter;
class SaveFileReader;

// Script type `HullLayout`. Counted (atomically: ships on every processing thread hold it); the last drop
// deletes it with its instances. Immutable once built, apart from the flags named below.
class hull_list {
public:
    // One placed subsystem: the instance (owned), its place on the hull and its coded link: v >= 0 linked to slot
    // v, -1 none, v <= -2 slot -2 - v is linked to this one.
    struct slot {
        std::unique_ptr<subSystem> instance;
        irr::core::vector2df position;
        int32_t link = -1;
    };

    // A design of placed instances at a hull scale, taken as they are (no rule is checked). Works out the mass,
    // the effector subsystem count, the tags, the role and the eight damage lists.
    hull_list(empire* owner, float scale, std::vector<slot> slots, const DesignSettings& settings = {});
    // Builds a design from a working layout for `owner` (null: the special empire, else the placeholder), checking
    // the game's rules: throws hullCreationError or hullSpaceError. `unchecked` skips the checks that designs
    // already valid where they were made need not pass again (received designs, revisions).
    hull_list(const hullDraft& draft, empire* owner, bool unchecked);
    // Reads a saved design record for `owner` (the caller sets the name): SaveFileError 4 on a short file, 5 for a
    // bad common-string reference, 6 for a subsystem that no longer fits the loaded definitions.
    hull_list(empire* owner, SaveFileReader& in);
    hull_list(const hull_list&) = delete;
    hull_list& operator=(const hull_list&) = delete;

    // A copy of another empire's design for `newOwner`, its instances copied as they are. Named after the source
    // owner unless the design's name already begins with it.
    static hull_list* copyForEmpire(empire* newOwner, const hull_list& source);
    // The next revision under the empire's current values, or null when a subsystem is no longer available to it.
    // The rule checks that are never skipped may still throw.
    hull_list* makeRevision(empire* forEmpire) const;
    // How much the level-dependent values would gain from a revision for the empire.
    float getUpgradeGain(empire* forEmpire) const;
    // The newest design of the revision chain of the same owner.
    const hull_list* getLatestRevision() const;
    hull_list* getLatestRevision();

    // The record an empire's save section writes for the design (its name follows, written by the caller).
    void save(SaveFileWriter& out) const;

    void grab() { references.fetch_add(1, std::memory_order_relaxed); }
    // True when this released the last reference (the design is then deleted).
    bool drop();

    // The list of the side hit at `point` (one of the four impact points), or null for any other point.
    const std::vector<int>* damageList(irr::core::vector2df point, bool preDamage) const;
    bool hasTag(const std::wstring& tag) const;
    unsigned subsystemCount() const { return unsigned(slots.size()); }
    float scale() const { return linearSize * linearSize; }
    // The decoded link of a slot: the slot it is linked to, or -1.
    int linkedSlot(unsigned index) const;

    empire* owner;
    std::vector<slot> slots;
    // Two lists per impact point in the order (4, 0), (0, -4), (-4, 0), (0, 4): the full list by damage order, then
    // the global-damage list by pre-damage order, each by distance from the point where orders tie.
    std::array<std::vector<int>, 8> damageLists;
    std::vector<std::wstring> tags; // sorted by text, without repeats
    std::vector<DesignOrder> orders;
    DesignSettings settings;
    unsigned effectorSubsystems = 0;
    float linearSize;
    double mass = 0;
    std::wstring name;
    int32_t roleCode = 0;
    int32_t revision = 1;
    int32_t metaData = 0;
    // Changed after construction (by the owner's update, scripts or the registering code).
    bool obsolete = false;
    float updateThreshold = 1.0f;
    hull_list* supercededBy = nullptr;   // not counted
    hull_list* defaultFighter = nullptr; // not counted

    // What ships read of the design on each use: made with the layout, as each constructor and the copy finish,
    // and never changed afterwards (the name it points at may be).
    const DesignRecord& record() const { return shipRecord; }

private:
    hull_list(empire* owner, float linearSize);
    ~hull_list() = default;
    void collectTags();
    void findRole();
    void buildDamageLists();
    void fillRecord();
    void buildSlots(const hullDraft& draft, bool unchecked);
    void checkTagRules() const;
    void checkSpace(bool unchecked) const;
    void loadSettings(SaveFileReader& in);
    void loadSlots(SaveFileReader& in);

    std::atomic<int> references{1};
    DesignRecord shipRecord;
};

// The orders a design derives from its tags (in text order) and role: "Order:" texts and essential "Fetch:"
// resources first, ship-bay, defence and docking automation, then "Work:", "Deposit:", other "Fetch:" and
// "PostOrder:" ones.
std::vector<DesignOrder> deriveDefaultOrders(const hull_list& design);
// Replaces every order of the handler (automation included) with the design's orders, in the design's order;
// records that make no order are passed over. Nothing for a null handler.
void giveDefaultOrders(const hull_list& design, ObjectAI* ai);

// The impact points of the sides, in the order of the design's damage lists.
extern const irr::core::vector2df damageImpactPoints[4];
// The role code of a design with these tags on its subsystems (0 civilian ... 7 armed station).
int32_t roleCodeFor(bool engine, bool weapon, bool shipBay, bool colonizer, bool cargoBay);
