// A ship's systems: its design and its record of each of the design's subsystems.
#pragma once
#include <vector>

#include "universe/design_record.h"
#include "universe/sys_ref.h"

class hull_list;
class generic_object;
class SaveFileWriter;
class SaveFileReader;

// Holds one reference to its design. The records follow the design's slots in order; each points at the slot's
// instance, which the design owns. Changed only by the thread that ticks the ship.
class hullSystems {
public:
    hullSystems() = default;
    ~hullSystems();
    hullSystems(const hullSystems&) = delete;
    hullSystems& operator=(const hullSystems&) = delete;

    // Takes the design (a null design leaves none) and makes one active record per slot, effector states zeroed;
    // the hit points are set by `applyToObject`.
    void setup(hull_list* design);
    // Builds every subsystem on a new ship (each gets its full hit points), gives the ship the design's mass and
    // its handler the design's settings.
    void applyToObject(generic_object* object);

    // The record: the design's owner id and place in the owner's design table, then each slot's state with the
    // values that are set, and its effector states. Throws SaveFileError 5 when the design is not in its owner's
    // table.
    void save(SaveFileWriter& out) const;
    // Reads it back: SaveFileError 4 on a short file, 5 for a design that cannot be found ("Bad Ship Hull
    // reference", "Bad Ship Hull") or effector states that do not fit ("Effector data mismatch").
    void load(SaveFileReader& in);

    hull_list* getDesign() const { return design; }
    // The design's record (the empty record without a design), valid while the design is held.
    const DesignRecord& record() const { return *designRecord; }
    // The facts of the subsystem of a record; `index` below `count()`.
    const SubSystemFacts& facts(unsigned index) const { return designRecord->slots[index].facts; }
    unsigned count() const { return unsigned(states.size()); }
    SysRef& operator[](unsigned index) { return states[index]; }
    const SysRef& operator[](unsigned index) const { return states[index]; }
    // The index of a record of this ship, or -1 for null or another ship's.
    int indexOf(const SysRef* ref) const;

private:
    void release();
    void readDesign(SaveFileReader& in);

    hull_list* design = nullptr;
    const DesignRecord* designRecord = &noDesignRecord; // the design's, taken with it
    std::vector<SysRef> states;
};
