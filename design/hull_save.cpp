// A design's save record: written in the current form, read back from every version since 7.
#include "design/hull_list.h"
#include "design/subsystem_def.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"

namespace {

// Writes a layout field by field and rebuilds it from the same stream, branching on the file's
// version where the format has grown. Values carry no names, so save and the reading code must
// keep the same order and widths. Orders come before slots, and the slots then supply the effector
// count, tags and damage lists, which are not stored. The loading constructor fills the record
// last, when all of this is in place. The argument type numbers here are part of the format and
// must keep their values.
enum : uint32_t { argNone = 0, argCommonString = 1, argString = 2, argFloat = 3, argBool = 4 };

void writeFlag(bool value, SaveFileWriter& out) { out.write(uint8_t(value ? 1 : 0)); }
bool readFlag(SaveFileReader& in) { return in.read<uint8_t>() != 0; }

// The number of arguments is not written: each element of the array puts out its type, even an
// unused one, followed by just the payload that type needs.
void writeOrder(const DesignOrder& order, SaveFileWriter& out)
{
    out.write(order.type);
    for (const DesignOrderArgument& a : order.arguments) {
        out.write(a.type);
        if (a.type == argCommonString)
            writeCommonStringRef(a.text, out);
        else if (a.type == argString)
            writeSaveString(a.text, out);
        else if (a.type == argFloat)
            out.write(a.number);
        else if (a.type == argBool)
            writeFlag(a.flag, out);
    }
}

// Mirrors writeOrder. A type with no payload branch, argNone included, ends as argNone and takes
// nothing more from the stream.
DesignOrder readOrder(SaveFileReader& in)
{
    DesignOrder order;
    order.type = in.read<uint32_t>();
    for (DesignOrderArgument& a : order.arguments) {
        a.type = in.read<uint32_t>();
        if (a.type == argCommonString)
            a.text = *readCommonStringRef(in);
        else if (a.type == argString)
            readSaveString(a.text, in);
        else if (a.type == argFloat)
            a.number = in.read<float>();
        else if (a.type == argBool)
            a.flag = readFlag(in);
        else
            a.type = argNone;
    }
    return order;
}

// Before version 38 an order was its name and up to two argument texts, each there when its presence bit is set.
bool readOrderText(SaveFileReader& in, DesignOrder& order)
{
    const uint8_t present = in.read<uint8_t>();
    std::wstring parts[3];
    // Present parts are read before the name bit is tested, so that an order without a name is
    // still consumed whole and the next one starts at the right byte.
    for (int i = 0; i < 3; ++i)
        if (present & (1u << i))
            parts[i] = *readCommonStringRef(in);
    if (!(present & 1))
        return false;
    order.text = parts[0];
    // An absent middle argument leaves no empty field: presence bits 5 with texts "A" and "B" give
    // "A:B".
    for (int i = 1; i < 3; ++i)
        if (present & (1u << i))
            order.text += L":" + parts[i];
    return true;
}

} // namespace

void hull_list::save(SaveFileWriter& out) const
{
    const DesignSettings& s = settings;
    // The reader takes these back as float, double and two int32_t, so changing a member's type
    // changes the format.
    out.write(linearSize), out.write(mass), out.write(metaData), out.write(revision);
    writeFlag(obsolete, out);
    out.write(roleCode);
    out.write(s.targetScaleMin), out.write(s.targetScaleMax), writeFlag(s.targetScaleEnabled, out);
    out.write(s.targetDamageMin), out.write(s.targetDamageMax), writeFlag(s.targetDamageEnabled, out);
    // The sequence in this list is the file order, which loadSettings follows across several
    // version blocks. A new flag cannot simply be slipped in between.
    for (bool flag : {s.orbits, s.unnamedFlag, s.allowShipTargets, s.allowPlanetTargets, s.depositMobile,
                      s.depositPlanets, s.allowFetch, s.targetScaleExclusive, s.targetDamageExclusive,
                      s.depositStations})
        writeFlag(flag, out);
    out.write(s.engagementRange);
    for (bool flag : {s.multiTarget, s.allowDeposit, s.dockMobile, s.dockPlanets, s.dockImmobile})
        writeFlag(flag, out);
    out.write(s.dockMode), out.write(s.carrierMode), out.write(s.defaultStance), out.write(s.defendRange);
    writeFlag(s.allowSupply, out);
    out.write(uint16_t(orders.size()));
    for (const DesignOrder& order : orders)
        writeOrder(order, out);
    out.write(uint16_t(slots.size()));
    for (const slot& placed : slots) {
        placed.instance->save(out);
        // Links go out as 16 bits with their sign, so the negative coded forms come back
        // unchanged.
        out.write(placed.position.X), out.write(placed.position.Y), out.write(int16_t(placed.link));
    }
    out.write(updateThreshold);
}

// The size 0 handed to the delegated constructor is a placeholder, replaced by the first value
// read after the version.
hull_list::hull_list(empire* designOwner, SaveFileReader& in) : hull_list(designOwner, 0.f)
{
    const int32_t v = in.version();
    linearSize = in.read<float>();
    mass = in.read<double>();
    metaData = in.read<int32_t>();
    revision = in.read<int32_t>();
    obsolete = readFlag(in);
    roleCode = in.read<int32_t>();
    loadSettings(in);
    const unsigned orderCount = in.read<uint16_t>();
    for (unsigned i = 0; i < orderCount; ++i) {
        DesignOrder order;
        // Text orders without a name are dropped, so `orders` may end up shorter than orderCount.
        if (v >= 38)
            orders.push_back(readOrder(in));
        else if (readOrderText(in, order))
            orders.push_back(std::move(order));
    }
    loadSlots(in);
    const float threshold = v >= 10 ? in.read<float>() : 1.0f;
    // Versions 10 to 48 stored ten times the present value, so 25 becomes 2.5. From 49 on it is
    // used as read, and before 10 there was none in the file, which gives 1.
    updateThreshold = v >= 49 ? threshold : v >= 10 ? threshold / 10.0f : 1.0f;
    fillRecord();
}

void hull_list::loadSettings(SaveFileReader& in)
{
    const int32_t v = in.version();
    DesignSettings& s = settings;
    // The comma operator evaluates left to right, so several reads on one line still follow the
    // file order. The bytes read without being stored are fields with no place in the settings,
    // consumed only to keep the position.
    if (v < 18) {
        s.targetScaleMin = in.read<float>(), s.targetScaleMax = in.read<float>();
        s.targetScaleEnabled = readFlag(in);
        in.read<uint8_t>(), in.read<uint8_t>(), in.read<uint8_t>();
        s.targetDamageMin = in.read<float>(), s.targetDamageMax = in.read<float>();
        s.targetDamageEnabled = readFlag(in);
        s.orbits = readFlag(in), s.unnamedFlag = readFlag(in);
        in.read<uint8_t>();
        // This form holds none of these three permissions, so they are granted here.
        s.allowShipTargets = s.allowPlanetTargets = s.allowFetch = true;
        return;
    }
    s.targetScaleMin = in.read<float>(), s.targetScaleMax = in.read<float>(), s.targetScaleEnabled = readFlag(in);
    s.targetDamageMin = in.read<float>(), s.targetDamageMax = in.read<float>(), s.targetDamageEnabled = readFlag(in);
    s.orbits = readFlag(in), s.unnamedFlag = readFlag(in);
    s.allowShipTargets = readFlag(in), s.allowPlanetTargets = readFlag(in);
    // Versions 18 to 25 do not store this flag; from 26 on the next block overwrites it.
    s.allowFetch = true;
    // The blocks add up, oldest first. A version 30 file passes through this one and the next,
    // then keeps the DesignSettings defaults for engagement range, docking and supply.
    if (v >= 26)
        s.depositMobile = readFlag(in), s.depositPlanets = readFlag(in), s.allowFetch = readFlag(in);
    if (v >= 30)
        s.targetScaleExclusive = readFlag(in), s.targetDamageExclusive = readFlag(in);
    if (v >= 36) {
        s.depositStations = readFlag(in), s.engagementRange = in.read<float>();
        s.multiTarget = readFlag(in), s.allowDeposit = readFlag(in);
    }
    if (v >= 38) {
        s.dockMobile = readFlag(in), s.dockPlanets = readFlag(in), s.dockImmobile = readFlag(in);
        s.dockMode = in.read<uint8_t>(), s.carrierMode = in.read<uint8_t>();
        s.defaultStance = in.read<int32_t>(), s.defendRange = in.read<float>();
    }
    if (v >= 43)
        s.allowSupply = readFlag(in);
}

// Every tag of the subsystems counts here, requirements included; role, mass and orders stand as saved.
void hull_list::loadSlots(SaveFileReader& in)
{
    const unsigned count = in.read<uint16_t>();
    // Done before the reserve, so that a count the file cannot hold is caught before memory is set
    // aside for it: 1000 slots ask for at least 12000 bytes.
    in.requireBytes(uint64_t(count) * 12); // the smallest subsystem record with its position
    slots.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        slot placed;
        placed.instance = subSystem::load(in);
        placed.position.X = in.read<float>();
        placed.position.Y = in.read<float>();
        placed.link = in.version() >= 23 ? in.read<int16_t>() : -1;
        // Has to come before the move below, which leaves placed.instance null.
        if (!placed.instance->effectors.empty())
            ++effectorSubsystems;
        slots.push_back(std::move(placed));
    }
    // Both go through the whole slots vector, so they wait for the loop to end.
    collectTags();
    buildDamageLists();
}
