// What an empire asks of its designs and of the subsystem definitions: the design library keeps both and installs
// its side at start-up.
#pragma once
#include <functional>
#include <cstdint>
#include <string>

#include "foundation/upward_link.h"

class BitStream;
class empire;
class hull_list;
class SubSystemDef;
class NameSpaces;

// A design's revision settings as a player changes them (message 135).
struct DesignSettingsChange {
    std::wstring name;
    float updateThreshold = 0;
    bool obsolete = false;
};

// What an unlock notice names of a definition.
struct SubSystemNotice {
    uint32_t id = 0;
    std::wstring name;
    bool structure = false; // tagged "Structure"
};

// The default knows no designs and no definitions: nothing is revised, copied or unlocked. The design operations
// run on the thread that changes the empire's designs and take the empire's lockDesigns themselves (it is
// re-entrant, so the update's design pass may hold it already).
class EmpireDesignLink {
public:
    virtual ~EmpireDesignLink() = default;

    // The design brought up to date for the empire: a foreign design becomes the empire's copy, an obsolete one
    // gives way to its newest revision, and a design whose upgrade gain reaches 15 times the threshold (its own
    // threshold when `threshold` is not above 0) is revised.
    virtual hull_list* getNewestLayout(empire& e, hull_list* design, float threshold) { return design; }
    // Makes `revised` the revision of `old`; both the empire's own. Returns the design in use afterwards.
    virtual hull_list* reviseLayout(empire& e, hull_list* old, hull_list* revised) { return revised; }
    // The empire's copy of another empire's design, made and listed on first use; its own designs unchanged.
    virtual hull_list* acquireForeignHull(empire& e, hull_list* design) { return design; }
    virtual bool hasForeignHull(const empire& e, const hull_list* design) const { return false; }
    // The settings of the empire's design of that name as they are now. False when it has none.
    virtual bool readDesignSettings(empire& e, const std::wstring& name, DesignSettingsChange& out) const
    {
        return false;
    }
    // A player's change applied to the empire's own design of that name; false when it has none or the threshold
    // is no number.
    virtual bool applyDesignSettings(empire& e, const DesignSettingsChange& change) { return false; }
    // The empire's design `fighter` becomes the default fighter of its design `design`; an empty `fighter` clears
    // it. False when either is no design of the empire.
    virtual bool applyDefaultFighter(empire& e, const std::wstring& design, const std::wstring& fighter)
    {
        return false;
    }
    // Whether the update's design pass looks at the design: not obsolete, an update threshold above 0.
    virtual bool wantsUpdates(const hull_list* design) const { return false; }
    // The empire's design table in name order (lockDesigns held by the caller).
    virtual unsigned layoutCount(const empire& e) const { return 0; }
    virtual hull_list* layoutAt(const empire& e, unsigned index) const { return nullptr; }
    // The design the name leads to, brought up to date (`getNewestLayout`), or null.
    virtual hull_list* getCurrentLayout(empire& e, const std::wstring& name, float threshold) { return nullptr; }
    // Gives the special empire the placeholder design "Unknown Hull Layout" (an empty layout, scale 1, the role of
    // a warship) unless it has a design of that name: the design of ship replicas whose own design is unknown.
    virtual void createUnknownLayout(empire& special) {}
    // The host hands an empire to a player: each of the empire's own designs as a design message (127), written
    // into `out` and passed to `send`, under the empire's design lock; first every design that revises none, then
    // the revisions, so that a revision arrives after the design it revises.
    virtual void sendOwnDesigns(empire& e, BitStream& out, const std::function<void(BitStream&)>& send) {}
    // The whole-game test hooks' digest: a line "empire <id> design <name> obsolete <0|1>" for each of the
    // empire's own designs, in name order.
    virtual void appendDesignDigest(const empire& e, std::string& out) const {}

    // Every loaded definition, in the definition list's order.
    virtual unsigned subSystemDefCount() const { return 0; }
    virtual const SubSystemDef* subSystemDefAt(unsigned index) const { return nullptr; }
    // Evaluates the definition's unlock formula in the empire's name spaces; when above 0, `level` is its "L".
    virtual bool unlockLevel(const SubSystemDef* def, NameSpaces& spaces, float& level) const { return false; }
    // The definition's mask of the empires that unlocked it: set by atomic OR, read unlocked.
    virtual void markUnlocked(const SubSystemDef* def, uint32_t mask) {}
    virtual bool isUnlockedBy(const SubSystemDef* def, uint32_t mask) const { return false; }
    virtual SubSystemNotice describe(const SubSystemDef* def) const { return {}; }
};

// Installed by the design library's registration; until then the default above.
extern UpwardLink<EmpireDesignLink> empireDesigns;
