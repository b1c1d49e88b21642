// The solar system's part of its save record: masks, per-empire statistics, tags, effects, render group state.
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "universe/effect_link.h"
#include "universe/empire_link.h"
#include "universe/object_graphics.h"
#include "universe/solar_system.h"

namespace {

// A presence below zero (a departure counted where the arrival was not) is saved as the loader would keep it, so
// that a loaded game saves the same bytes again.
float savedStatValue(const std::wstring& name, float value)
{
    return name == L"prs" && value < -0.5f ? 0.f : value;
}

// A count kept as a float in the statistics. A damaged file may hold NaN or a value past the range of int, whose
// conversion is undefined: the load fails instead.
int savedCount(const float value)
{
    if (!(value > -2147483648.f && value < 2147483648.f))
        throw SaveFileError(5, "Invalid system statistics");
    return int(value);
}

// The no-owner empire's entry (the presence of unowned planets) is left out: the loader refuses its ID, and a save
// that cannot be loaded would cost the player the game.
void saveStats(StatsTable& table, SaveFileWriter& out)
{
    EmpireLink& empires = *empireLink;
    auto idOf = [&empires](const Stats& entry) { return ownerIDOf(empires.ownerOf(entry.emp)); };
    size_t saved = 0;
    for (size_t i = 0; i < table.size(); ++i)
        saved += idOf(table.at(i)) != 255;
    out.write(uint16_t(saved));
    for (size_t i = 0; i < table.size(); ++i) {
        const Stats& entry = table.at(i);
        if (idOf(entry) == 255)
            continue;
        out.write(uint8_t(idOf(entry)));
        out.write(uint16_t(entry.values.size()));
        for (const auto& named : entry.values) {
            writeCommonStringRef(named.name, out);
            out.write(savedStatValue(named.name, float(named.value)));
        }
    }
}
} // namespace

void solarSystem::saveOwnPart(SaveFileWriter& out) const
{
    for (unsigned mask : {getPresenceMask(), getMilitaryMask(), getPlanetMask(), getExploredMask(),
                          getBlockadedMask()})
        out.write(uint32_t(mask));
    saveStats(*stats, out);
    out.write(uint16_t(tags.size()));
    for (const std::wstring& tag : tags)
        writeSaveString(tag, out);
    out.write(uint16_t(effects.size()));
    for (const EffectValue& effect : effects)
        effectLink->writeEffectData(effect, out);
    if (getKind() == kindGalaxy)
        return;
    const bool group = graphics && graphics->isRenderGroup();
    out.write(uint8_t(group ? 1 : 0));
    if (group)
        graphics->saveRenderGroupState(out);
}

void solarSystem::loadStats(SaveFileReader& in)
{
    stats = std::make_unique<StatsTable>();
    EmpireLink& empires = *empireLink;
    for (unsigned count = in.read<uint16_t>(); count > 0; --count) {
        const uint8_t id = in.read<uint8_t>();
        empire* e = id == 255 ? nullptr : empireOf(empires.empireByID(id));
        if (!e)
            throw SaveFileError(5, "Invalid Empire UID");
        Stats& entry = stats->get(e);
        for (unsigned values = in.read<uint16_t>(); values > 0; --values) {
            const std::wstring* valueName = readCommonStringRef(in);
            entry.value(*valueName) = in.read<float>();
        }
        // Peeked, not looked up: a lookup would add the names the file did not have, and the next save would
        // differ from the file it was loaded from.
        if (entry.peek(L"prs") < -0.5f)
            entry.value(L"prs") = 0;
        entry.planetCount = savedCount(entry.peek(L"planets"));
        entry.militaryStrength = entry.peek(L"str");
        entry.civilStrength = entry.peek(L"civstr");
        entry.presenceCount = savedCount(entry.peek(L"prs"));
    }
}

// Older files lack some masks: they follow from the statistics (real empires only).
void solarSystem::rebuildOldMasks(int version)
{
    EmpireLink& empires = *empireLink;
    unsigned presence = 0, military = 0, planets = 0;
    for (size_t i = 0; i < stats->size(); ++i) {
        Stats& entry = stats->at(i);
        const ObjectOwner* entryOwner = empires.ownerOf(entry.emp);
        if (!isValidOwner(entryOwner))
            continue;
        const unsigned bit = entryOwner->ownBit();
        if (entry.value(L"prs") > 0.01f)
            presence |= bit;
        if (entry.militaryStrength > 0)
            military |= bit;
        if (entry.planetCount > 0)
            planets |= bit;
    }
    if (version < 35)
        presenceMask.store(presence);
    if (version < 38) {
        militaryMask.store(military);
        planetMask.store(planets);
    }
}

void solarSystem::loadOwnPart(SaveFileReader& in)
{
    const int version = in.version();
    radiusSquared = radius * radius;
    if (version > 34)
        presenceMask.store(in.read<uint32_t>());
    if (version > 37) {
        militaryMask.store(in.read<uint32_t>());
        planetMask.store(in.read<uint32_t>());
    }
    if (version > 38)
        exploredMask.store(in.read<uint32_t>());
    if (version > 48)
        blockadedMask.store(in.read<uint32_t>());
    loadStats(in);
    rebuildOldMasks(version);
    if (version <= 46)
        return;
    for (unsigned count = in.read<uint16_t>(); count > 0; --count) {
        std::wstring tag;
        readSaveString(tag, in);
        tags.insert(tag);
    }
    for (unsigned count = in.read<uint16_t>(); count > 0; --count)
        effects.push_back(effectLink->readEffectData(in));
}
