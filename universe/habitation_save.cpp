// The planet's part of its save record, written field by field.
#include <algorithm>

#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "universe/design_link.h"
#include "universe/habitation.h"
#include "universe/planet_types.h"

namespace {

// What changed in the planet record, by file version.
constexpr int32_t versionWithFloatGroup = 38; // the eight-float group and the governor flag in the flags byte
constexpr int32_t versionWithConditions = 9;
constexpr int32_t versionWithCompactSkip = 45; // the discarded field became a compact integer ...
constexpr int32_t versionWithoutSkip = 51;     // ... and went away
constexpr int32_t versionWithExtensions = 50;

constexpr uint8_t flagGovernorType = 0x1;
constexpr uint8_t flagUseGovernor = 0x2;

// The structure record is 24 bytes: the four values of the SysRef, then eight bytes that older writers filled
// with the record's two pointers and that mean nothing in a file.
constexpr size_t sysRefPadding = 8;

void writeSysRef(const SysRef& ref, SaveFileWriter& out)
{
    out.write(int32_t(ref.state));
    out.write(ref.HP);
    out.write(ref.val1);
    out.write(ref.val2);
    const unsigned char padding[sysRefPadding] = {};
    out.write(padding, sizeof padding);
}

void readSysRef(SysRef& ref, SaveFileReader& in)
{
    ref.state = in.read<int32_t>();
    ref.HP = in.read<float>();
    ref.val1 = in.read<float>();
    ref.val2 = in.read<float>();
    unsigned char padding[sysRefPadding];
    in.readExact(padding, sizeof padding);
}

void writeExtension(const PlanetExtension& e, SaveFileWriter& out)
{
    out.write(e.extension);
    out.write(e.variant);
    out.write(e.orbitFactor);
    out.write(e.size);
    out.write(e.orbitSpeed);
}

PlanetExtension readExtension(SaveFileReader& in)
{
    PlanetExtension e;
    e.extension = in.read<int32_t>();
    e.variant = in.read<int32_t>();
    e.orbitFactor = in.read<float>();
    e.size = in.read<float>();
    e.orbitSpeed = in.read<float>();
    return e;
}

constexpr size_t extensionBytes = 20;

} // namespace

void objHabitation::saveOwnPart(SaveFileWriter& out) const
{
    writeFloats8({residents, population, maxPopulation, abandonTime, pendingSpace, structureSpace, 0, 0}, out);
    const uint8_t saved = (governorType ? flagGovernorType : 0) | (useGovernor ? flagUseGovernor : 0);
    writeSaveByte(saved, out);
    if (governorType)
        writeCommonStringRef(*governorType, out);
    writeCommonStringRef(*physicalType->name, out);
    // The count is one byte: more than 255 conditions keep the first 255, never a count cut to its low byte
    // that would leave the names after it unread.
    const size_t conditionCount = std::min<size_t>(conditions.size(), 255);
    writeSaveByte(uint8_t(conditionCount), out);
    for (size_t i = 0; i < conditionCount; ++i)
        writeCommonStringRef(conditions[i]->id, out);
    const size_t structureCount = std::min<size_t>(structures.size(), 0xFFFF);
    out.write(uint16_t(structureCount));
    for (size_t i = 0; i < structureCount; ++i) {
        designLink->saveSubSystem(structures[i].instance, out);
        writeSysRef(structures[i].ref, out);
    }
    const size_t extensionCount = std::min<size_t>(extensions.size(), 0xFFFF);
    out.write(uint16_t(extensionCount));
    for (size_t i = 0; i < extensionCount; ++i)
        writeExtension(extensions[i], out);
}

void objHabitation::loadPopulation(SaveFileReader& in)
{
    float unused = 0;
    if (in.version() >= versionWithFloatGroup) {
        readFloats8({&residents, &population, &maxPopulation, &abandonTime, &pendingSpace, &structureSpace, &unused,
                     &unused},
                    in);
        return;
    }
    useGovernor = readSaveByte(in) != 0;
    residents = in.read<float>();
    population = in.read<float>();
    structureSpace = in.read<float>();
    readFloats4({&abandonTime, &pendingSpace, &maxPopulation, &unused}, in);
}

// Each entry is kept as soon as its instance exists, so that a record cut short frees what was read.
void objHabitation::loadStructures(SaveFileReader& in)
{
    DesignLink& design = *designLink;
    const unsigned count = in.read<uint16_t>();
    for (unsigned i = 0; i < count; ++i) {
        subSystem* instance = design.loadSubSystem(in);
        structures.push_back({instance, SysRef{}, design.subsystemFacts(instance)});
        SysRef& ref = structures.back().ref;
        readSysRef(ref, in);
        ref.system = instance;
        ref.makeEffectorStates(structures.back().facts.effectorCount);
    }
}

void objHabitation::loadOwnPart(SaveFileReader& in)
{
    const int32_t version = in.version();
    loadPopulation(in);
    const uint8_t saved = readSaveByte(in);
    if (saved & flagGovernorType)
        governorType = readCommonStringRef(in);
    if (version >= versionWithFloatGroup)
        useGovernor = (saved & flagUseGovernor) != 0;
    const PlanetPhysicalType* type = findPlanetTypeByName(*readCommonStringRef(in));
    physicalType = type ? type : drawPlanetType(false);
    if (version >= versionWithConditions) {
        const unsigned count = readSaveByte(in);
        for (unsigned i = 0; i < count; ++i)
            if (const planetCondition* condition = findPlanetCondition(*readCommonStringRef(in)))
                conditions.push_back(condition);
    }
    loadStructures(in);
    ownerLink = owner;
    if (version >= versionWithCompactSkip && version < versionWithoutSkip) {
        uint32_t unused = 0;
        readCompactInt(unused, in);
    } else if (version < versionWithCompactSkip) {
        in.read<uint32_t>();
    }
    if (version >= versionWithExtensions) {
        const unsigned count = in.read<uint16_t>();
        in.requireBytes(uint64_t(count) * extensionBytes);
        for (unsigned i = 0; i < count; ++i)
            extensions.push_back(readExtension(in));
    }
}
