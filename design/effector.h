// Effector instances: one effector of a subsystem instance, evaluated for it, with its save record.
#pragma once
#include <array>
#include <cstddef>
#include <memory>
#include <vector>

class effector_def;
class EffectEvent;
class NamedList;
struct EffectorState;
struct Formula;
class SaveFileWriter;
class SaveFileReader;

// One effect an effector causes on its target: the effect's values and how long it lasts.
struct caused_effect {
    std::array<float, 6> values{};
    float duration = 0;
};

// Script type `Effector`. Owned by its subsystem instance; read by the ships that fire it.
class effector {
public:
    const effector_def* def = nullptr;
    float range = 1000;
    float projSpeed = 150;
    float potentialDamage = 0;
    std::vector<float> values;
    std::vector<caused_effect> effects;

    // range, projectile speed, potential damage, the values (a 16-bit count, then the floats) and the caused
    // effects (a 16-bit count, then each duration and its six values).
    void save(SaveFileWriter& out) const;
    // Reads a record for an effector with `valueCount` values: SaveFileError 4 on a short file, 5 when the record
    // holds fewer values than that.
    void load(SaveFileReader& in, size_t valueCount);
};

// An effector of a definition evaluated for one subsystem instance: one value per formula slot (an empty slot
// gives 0), and the definition's range, projectile speed and potential damage where it gives them.
effector makeEffector(const effector_def* definition, const std::vector<std::unique_ptr<Formula>>& valueFormulas,
                      NamedList& spaces);

// Runs the definition's Tick function for the effector on an object's state (a subsystem's tick). Native functions
// run here; the effector runtime binds script ticks.
void tickEffector(EffectEvent& event, const effector& instance, EffectorState& state);
