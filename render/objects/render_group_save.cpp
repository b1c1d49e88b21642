// A system group's save record: four counts, the attack flag, the remembered dominant, then (from version 48) the
// last intel and the empire rings.
#include "render/objects/internal/render_group_save.h"

#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/save_file.h"
#include "render/objects/render_group.h"
#include "render/objects/render_state.h"

namespace {

// Version 48 added the game time of the last intel and the rings after the remembered dominant.
constexpr int32_t versionWithIntelAndRings = 48;

// A null empire still writes a byte, noEmpireID, so the record keeps its layout whoever is
// remembered.
uint8_t empireByte(const empire* e) { return e ? e->ID : noEmpireID; }

// Each slot starts with a flag, and only an owned one adds strength and owner. With two of four
// slots owned that makes 2 * 3 + 2 * 1 = 8 values.
void saveEmpireRings(SaveFileWriter& out, const SystemRenderStateAccess& state)
{
    for (const SystemRenderStateAccess::Ring& ring : state.rings) {
        out.write(uint8_t(ring.owner ? 1 : 0));
        if (!ring.owner)
            continue;
        out.write(ring.strength);
        out.write(empireByte(ring.owner));
    }
}

// A slot whose byte is 0 keeps what it had.
void loadEmpireRings(SaveFileReader& in, SystemRenderStateAccess& state)
{
    for (SystemRenderStateAccess::Ring& ring : state.rings) {
        if (in.read<uint8_t>() == 0)
            continue;
        ring.strength = in.read<float>();
        const empire* owner = getEmpireByID(in.read<uint8_t>());
        ring.owner = owner;
        // The colour is not in the record but comes from the owner, so the empires must be
        // registered before this runs.
        ring.colour = owner->color;
    }
}

// Must consume just what loadEmpireRings would, over the same four slots, or whatever follows in
// the save is read from the wrong place.
void skipEmpireRings(SaveFileReader& in)
{
    for (int slot = 0; slot < 4; ++slot)
        if (in.read<uint8_t>() != 0) {
            in.read<float>();
            in.read<uint8_t>();
        }
}

} // namespace

// Separate statements fix the order of the reads, which the arguments of a single call would not.
// The targets may be one and the same variable.
void readSaveQuad(SaveFileReader& in, uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d)
{
    a = in.read<uint32_t>();
    b = in.read<uint32_t>();
    c = in.read<uint32_t>();
    d = in.read<uint32_t>();
}

void saveRenderGroupState(SaveFileWriter& out, const renderGroup& group)
{
    const PresenceCounts& r = group.remembered;
    // Ships come before planets in the totals but after them in the dominant pair; the loader's
    // variables follow this order.
    for (unsigned value : {r.dominantPlanets, r.dominantShips, r.totalShips, r.totalPlanets})
        out.write(uint32_t(value));
    out.write(uint8_t(group.warning.warned ? 1 : 0));
    out.write(empireByte(group.rememberedDominant));
    out.write(group.lastIntel.load(std::memory_order_relaxed));
    const SystemRenderStateAccess* state = group.ringState();
    out.write(uint8_t(state ? 1 : 0));
    if (state)
        saveEmpireRings(out, *state);
}

void loadRenderGroupState(SaveFileReader& in, renderGroup& group)
{
    PresenceCounts& r = group.remembered;
    uint32_t planets, ships, totalShips, totalPlanets;
    readSaveQuad(in, planets, ships, totalShips, totalPlanets);
    r.dominantPlanets = planets;
    r.dominantShips = ships;
    r.totalShips = totalShips;
    r.totalPlanets = totalPlanets;
    group.warning.warned = in.read<uint8_t>() != 0;
    group.rememberedDominant = getEmpireByID(in.read<uint8_t>());
    // An older record ends here: reading on would eat into the next one. The last intel and rings
    // keep their present values.
    if (in.version() < versionWithIntelAndRings)
        return;
    group.lastIntel.store(in.read<float>(), std::memory_order_relaxed);
    if (in.read<uint8_t>() != 1)
        return;
    // Whether rings were saved and whether this group has any are independent, so unwanted rings
    // are still read past.
    if (SystemRenderStateAccess* state = group.ringState())
        loadEmpireRings(in, *state);
    else
        skipEmpireRings(in);
}

// Takes the record off the stream without a group to fill, so any change to loadRenderGroupState's
// layout or version check must be repeated here.
void loadRenderGroupStateShort(SaveFileReader& in)
{
    uint32_t ignored;
    readSaveQuad(in, ignored, ignored, ignored, ignored);
    in.read<uint8_t>();
    in.read<uint8_t>();
    if (in.version() < versionWithIntelAndRings)
        return;
    in.read<float>();
    if (in.read<uint8_t>() == 1)
        skipEmpireRings(in);
}
