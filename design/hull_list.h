// Hull layouts (ship designs): placed subsystem instances, the settings ships of the design start with, and the
// damage lists of the four sides.
#pragma once
#include <irrlicht/vector2d.h>

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "design/subsystem.h"

class empire;

// The AI settings of a design, copied whole into every ship's handler.
struct DesignSettings {
    float targetScaleMin = 0, targetScaleMax = 0;
    bool targetScaleEnabled = false, targetScaleExclusive = false;
    float targetDamageMin = 0, targetDamageMax = 0;
    bool targetDamageEnabled = false, targetDamageExclusive = false;
    float engagementRange = -1.0f;
    float defendRange = -1.0f;
    int32_t defaultStance = 0; // AIStance: engage
    bool orbits = true;
    bool unnamedFlag = true;
    bool allowShipTargets = true, allowPlanetTargets = true;
    bool depositMobile = false, depositPlanets = true, depositStations = true;
    bool multiTarget = true;
    bool allowFetch = false, allowDeposit = true, allowSupply = true;
    uint8_t dockMode = 0;
    bool dockMobile = true, dockPlanets = true, dockImmobile = true;
    uint8_t carrierMode = 0;
};

// Script type `HullLayout`. Counted (atomically: ships on every processing thread hold it); the last drop
// deletes it with its instances. Immutable once built, apart from a few flags.
class hull_list {
public:
    // One placed subsystem: the instance (owned), its place on the hull and its coded link (-1 none).
    struct slot {
        std::unique_ptr<subSystem> instance;
        irr::core::vector2df position;
        int32_t link = -1;
    };

    // A design of placed instances at a hull scale, owned by `owner` (null: the special empire's, as the caller
    // decides). Works out the mass, the effector subsystem count, the role and the eight damage lists.
    hull_list(empire* owner, float scale, std::vector<slot> slots, const DesignSettings& settings = {});
    hull_list(const hull_list&) = delete;
    hull_list& operator=(const hull_list&) = delete;

    void grab() { references.fetch_add(1, std::memory_order_relaxed); }
    // True when this released the last reference (the design is then deleted).
    bool drop();

    // The list of the side hit at `point` (one of the four impact points), or null for any other point.
    const std::vector<int>* damageList(irr::core::vector2df point, bool preDamage) const;
    bool hasTag(const std::wstring& tag) const;
    unsigned subsystemCount() const { return unsigned(slots.size()); }
    float scale() const { return linearSize * linearSize; }

    empire* owner;
    std::vector<slot> slots;
    // Two lists per impact point in the order (4, 0), (0, -4), (-4, 0), (0, 4): the full list by damage order, then
    // the global-damage list by pre-damage order, each by distance from the point where orders tie.
    std::array<std::vector<int>, 8> damageLists;
    std::vector<std::wstring> tags; // sorted, without repeats
    DesignSettings settings;
    unsigned effectorSubsystems = 0;
    float linearSize;
    double mass = 0;
    std::wstring name;
    int32_t roleCode = 0;
    int32_t revision = 1;

private:
    ~hull_list() = default;
    void collectTags();
    void findRole();
    void buildDamageLists();

    std::atomic<int> references{1};
};

// The impact points of the sides, in the order of the design's damage lists.
extern const irr::core::vector2df damageImpactPoints[4];
