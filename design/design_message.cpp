// The design message on the wire: the layout, the default orders, the name, flags, revision link and AI settings.
#include "design/internal/design_message.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "design/internal/active_hull.h"
#include "design/empire_designs.h"
#include "design/hull_errors.h"
#include "design/hull_list.h"
#include "design/subsystem.h"
#include "design/subsystem_def.h"
#include "empire/empire.h"
#include "empire/empire_wire.h"
#include "foundation/bit_stream.h"
#include "foundation/log.h"
#include "foundation/rwlock.h"
#include "foundation/wire_encodings.h"
#include "script/utility_text.h"

namespace {

// Turns a design into the bits of a message and a message back into a design in its owner's table.
// The write and read functions mirror one another: owner, scale, slots, orders, then the tail with
// name, flags, revision names, settings and fighter. A change of order or width on one side needs
// the same change on the other. Reading fills a ReceivedDesign and leaves the table alone; after
// the sender check, buildReceived renames the older design, lays out the new one and links the
// two.
constexpr size_t settingsBytes = 52;
// The smallest wire forms, to bound counts before anything is reserved.
constexpr size_t slotBits = 3 * 32 + 2 * 16, orderBits = 3 * 32;
constexpr size_t maxWireText = 255;

// Maps -4 to 4 onto the 16-bit range and clamps what lies outside. The result is cut off, not
// rounded: 0 gives 0.5 * 65535 = 32767.5, sent as 32767, which unquantise turns into about
// -0.00006. One step is 8 / 65535, about 0.00012.
uint16_t quantise(float v)
{
    if (v <= -4)
        return 0;
    if (v >= 4)
        return 65535;
    return uint16_t(float((v + 4) * 0.125f) * 65535);
}
float unquantise(uint16_t q) { return float(q) / 65535.f * 8 - 4; }

// The AI settings as one block of 52 bytes: the six numbers, the stance, the flags a byte each, the two modes.
std::array<unsigned char, settingsBytes> settingsImage(const DesignSettings& s)
{
    // Six floats, the stance, 18 flags and two modes fill 24 + 4 + 18 + 2 = 48 bytes. The last
    // four keep the zero they get here, so equal settings give equal images.
    std::array<unsigned char, settingsBytes> image{};
    unsigned char* at = image.data();
    for (float f : {s.targetScaleMin, s.targetScaleMax, s.targetDamageMin, s.targetDamageMax, s.engagementRange,
                    s.defendRange})
        std::memcpy(at, &f, 4), at += 4;
    std::memcpy(at, &s.defaultStance, 4), at += 4;
    for (bool b : {s.targetScaleEnabled, s.targetScaleExclusive, s.targetDamageEnabled, s.targetDamageExclusive,
                   s.orbits, s.unnamedFlag, s.allowShipTargets, s.allowPlanetTargets, s.depositMobile,
                   s.depositPlanets, s.depositStations, s.multiTarget, s.allowFetch, s.allowDeposit, s.allowSupply,
                   s.dockMobile, s.dockPlanets, s.dockImmobile})
        *at++ = b ? 1 : 0;
    *at++ = s.dockMode;
    *at++ = s.carrierMode;
    return image;
}

// Takes the fields in the order settingsImage wrote them. The block has no tags, so a field moved
// in one list alone would shift the meaning of those after it. A flag byte other than zero counts
// as true.
DesignSettings settingsFrom(const std::array<unsigned char, settingsBytes>& image)
{
    DesignSettings s;
    const unsigned char* at = image.data();
    for (float* f : {&s.targetScaleMin, &s.targetScaleMax, &s.targetDamageMin, &s.targetDamageMax,
                     &s.engagementRange, &s.defendRange})
        std::memcpy(f, at, 4), at += 4;
    std::memcpy(&s.defaultStance, at, 4), at += 4;
    for (bool* b : {&s.targetScaleEnabled, &s.targetScaleExclusive, &s.targetDamageEnabled, &s.targetDamageExclusive,
                    &s.orbits, &s.unnamedFlag, &s.allowShipTargets, &s.allowPlanetTargets, &s.depositMobile,
                    &s.depositPlanets, &s.depositStations, &s.multiTarget, &s.allowFetch, &s.allowDeposit,
                    &s.allowSupply, &s.dockMobile, &s.dockPlanets, &s.dockImmobile})
        *b = *at++ != 0;
    s.dockMode = *at++;
    s.carrierMode = *at++;
    return s;
}

// Each argument's type goes ahead of its value and decides its form: 1 and 2 are text, 3 a number,
// 4 a single bit, and other types have no value. The number of arguments is not sent, so both
// sides need the same one. An order without values takes 3 * 32 = 96 bits, the orderBits used to
// bound the count.
void writeOrder(BitStream& out, const DesignOrder& order)
{
    out.Write(order.type);
    for (const DesignOrderArgument& argument : order.arguments) {
        out.Write(argument.type);
        if (argument.type == 1 || argument.type == 2)
            writeWideString(out, argument.text);
        else if (argument.type == 3)
            out.Write(argument.number);
        else if (argument.type == 4)
            out.WriteBit(argument.flag);
    }
}

// Stops at the first missing field and may leave the order half filled; the callers then give up
// the whole message, so such an order is never used.
bool readOrder(BitStream& in, DesignOrder& order)
{
    if (!in.Read(order.type))
        return false;
    for (DesignOrderArgument& argument : order.arguments) {
        if (!in.Read(argument.type))
            return false;
        if (argument.type == 1 || argument.type == 2) {
            if (!readWideString(in, argument.text))
                return false;
        } else if (argument.type == 3) {
            if (!in.Read(argument.number))
                return false;
        } else if (argument.type == 4) {
            // ReadBit returns the bit itself and so cannot report the end of the stream; the
            // length has to be tested first.
            if (in.GetNumberOfUnreadBits() < 1)
                return false;
            argument.flag = in.ReadBit();
        }
    }
    return true;
}

// Everything the message says about a design besides its layout.
struct ReceivedDesign {
    // readDesignMessage drops a message that leaves this null.
    empire* owner = nullptr;
    hullDraft draft;
    std::wstring name;
    bool obsolete = false;
    uint8_t threshold = 1;
    bool revises = false;
    // The first is the name the older design is found by, the second the name it takes; both are
    // read only when revises is set.
    std::wstring olderName, olderNewName;
    std::wstring fighterName;
    bool hasFighter = false;
};

bool readFlag(BitStream& in, bool& flag)
{
    if (in.GetNumberOfUnreadBits() < 1)
        return false;
    flag = in.ReadBit();
    return true;
}

bool readSlots(BitStream& in, hullDraft& draft)
{
    uint8_t count = 0;
    // A slot has a fixed size of 128 bits, so a count of 3 needs 384 unread bits, or the message
    // fails before memory is reserved.
    if (!in.ReadBits(count, 8) || in.GetNumberOfUnreadBits() < size_t(count) * slotBits)
        return false;
    draft.entries.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        uint32_t id = 0, link = 0;
        float scale = 1; // the placement's second field
        uint16_t x = 0, y = 0;
        if (!in.Read(id) || !in.Read(scale) || !in.Read(link) || !in.Read(x) || !in.Read(y))
            return false;
        const SubSystemDef* definition = findSubSystemDefByID(id);
        if (!definition)
            return false; // a design naming an unknown subsystem adds nothing
        // The link travels as unsigned bits; the cast turns 0xFFFFFFFF back into -1, the value the
        // writer sends for negative links.
        draft.entries.push_back({definition, scale, {unquantise(x), unquantise(y)}, int32_t(link)});
    }
    return true;
}

bool readOrders(BitStream& in, hullDraft& draft)
{
    uint8_t count = 0;
    if (!in.ReadBits(count, 8) || in.GetNumberOfUnreadBits() < size_t(count) * orderBits)
        return false;
    // Sized up front because readOrder fills the orders in place. Orders vary in length, so the
    // test above is just a lower bound and each read is still checked.
    draft.orders.resize(count);
    for (DesignOrder& order : draft.orders)
        if (!readOrder(in, order))
            return false;
    return true;
}

bool readTail(BitStream& in, ReceivedDesign& d)
{
    // The name goes through hullNameText before it is used, while the older and fighter names are
    // kept as they arrived.
    std::wstring rawName;
    if (!readWideString(in, rawName) || !readFlag(in, d.obsolete) || !in.ReadBits(d.threshold, 8) ||
        !readFlag(in, d.revises))
        return false;
    d.name = hullNameText(rawName);
    if (d.revises && (!readWideString(in, d.olderName) || !readWideString(in, d.olderNewName)))
        return false;
    std::array<unsigned char, settingsBytes> image{};
    if (!in.ReadReversed(image.data(), image.size()))
        return false;
    d.draft.settings = settingsFrom(image);
    return readFlag(in, d.hasFighter) && (!d.hasFighter || readWideString(in, d.fighterName));
}

bool readMessage(BitStream& in, ReceivedDesign& d)
{
    // The conditions below run left to right and stop at the first failure, so their order is the
    // wire order. An empty name after hullNameText fails the message too.
    float squaredScale = 0;
    if (!readEmpireRef(in, d.owner) || !in.Read(squaredScale) || !readSlots(in, d.draft) ||
        !readOrders(in, d.draft) || !readTail(in, d))
        return false;
    d.draft.scale = squaredScale;
    return !d.name.empty();
}

// The older design gives up its name to the new one and points at it.
void renameOlder(empire& owner, const ReceivedDesign& d)
{
    // The lock covers both the name lookups and the change, so the new name cannot be taken in
    // between.
    RWLockGuard hold(owner.memberLock(lockDesigns), true);
    hull_list* older = designNamed(&owner, d.olderName);
    // The older design stays as it is when it cannot be found, or when its new name is empty or
    // already in use. The new design is built regardless.
    if (!older || d.olderNewName.empty() || designNamed(&owner, d.olderNewName))
        return;
    older->obsolete = true;
    older->name = hullNameText(d.olderNewName);
}

void finishDesign(empire& owner, hull_list& design, const ReceivedDesign& d)
{
    RWLockGuard hold(owner.memberLock(lockDesigns), true);
    design.obsolete = d.obsolete;
    design.updateThreshold = float(d.threshold);
    // Searches by the new name, passed through hullNameText because renameOlder stored it in that
    // form. The comparison with the design itself keeps it from superseding itself.
    if (d.revises)
        if (hull_list* older = designNamed(&owner, hullNameText(d.olderNewName)); older && older != &design)
            older->supercededBy = &design;
    // A fighter name that matches no design of the owner leaves the link null.
    if (d.hasFighter)
        design.defaultFighter = designNamed(&owner, d.fighterName);
}

void writeDesignTail(BitStream& out, const hull_list& design, const std::wstring* olderName,
                     const std::wstring& olderNewName)
{
    writeWideString(out, design.name, maxWireText);
    out.WriteBit(design.obsolete);
    // The threshold travels as one byte, so fractions are lost and the ends are clamped: 2.7 is
    // sent as 2 and 300 as 255.
    out.WriteBits(uint8_t(std::clamp(design.updateThreshold, 0.f, 255.f)), 8);
    out.WriteBit(olderName != nullptr);
    if (olderName) {
        writeWideString(out, *olderName, maxWireText);
        writeWideString(out, olderNewName, maxWireText);
    }
    const std::array<unsigned char, settingsBytes> image = settingsImage(design.settings);
    out.WriteReversed(image.data(), image.size());
    out.WriteBit(design.defaultFighter != nullptr);
    if (design.defaultFighter)
        writeWideString(out, design.defaultFighter->name, maxWireText);
}

// A design that breaks a rule, checked before the message changes anything in the owner's table.
bool breaksRules(empire& owner, const ReceivedDesign& d)
{
    // The rules run inside the hull_list constructor, which throws hullCreationError on a broken
    // one. A hull that passes is dropped at once, since it served as a trial. Other exceptions go
    // on to the caller.
    try {
        (new hull_list(d.draft, &owner, false))->drop();
        return false;
    } catch (const hullCreationError& error) {
        logError("Attempted to create invalid hull '%ls'\n Error: %ls\n", d.name.c_str(), error.text.c_str());
        return true;
    }
}

// The host builds with every rule check on; a client takes the host's design as it is.
hull_list* buildReceived(empire& owner, const ReceivedDesign& d, bool onHost)
{
    // Has to come before renameOlder, or a refused design would still have cost the older one its
    // name.
    if (onHost && breaksRules(owner, d))
        return nullptr;
    // The older design gives up its name before the layout is finalised, because the new design
    // may be taking that very name.
    if (d.revises)
        renameOlder(owner, d);
    hull_list* design = finalizeLayout(d.draft, d.name, owner, !onHost);
    if (design)
        finishDesign(owner, *design, d);
    return design;
}

} // namespace

hull_list* readDesignMessage(BitStream& in, const empire* sender, bool onHost)
{
    ReceivedDesign d;
    if (!readMessage(in, d) || !d.owner) {
        logError("Dropped a damaged design message\n");
        return nullptr;
    }
    // The sender has to be the owner itself, compared by pointer. On a client the test is skipped,
    // and readHostsDesign passes no sender.
    if (onHost && (!sender || d.owner != sender || !isListedValidEmpire(d.owner))) {
        logError("Dropped a design message for an empire its sender does not play\n");
        return nullptr;
    }
    return buildReceived(*d.owner, d, onHost);
}

bool readPlayersDesign(BitStream& in, empire* sender) { return readDesignMessage(in, sender, true) != nullptr; }

bool readHostsDesign(BitStream& in, empire*) { return readDesignMessage(in, nullptr, false) != nullptr; }

// Puts the ID byte in front of the body; readMessage starts after that byte. The older design
// still bears the name to search for here, while shareDesign passes a former name separately.
void writeDesignMessage(BitStream& out, const hull_list& design, const hull_list* older,
                        const std::wstring& olderNewName)
{
    out.WriteBits(designMessageID, 8);
    writeDesignBody(out, design, older ? &older->name : nullptr, olderNewName);
}

void writeDesignBody(BitStream& out, const hull_list& design, const std::wstring* olderName,
                     const std::wstring& olderNewName)
{
    writeEmpireRef(out, design.owner);
    out.Write(design.scale());
    // The count is one byte, so it and the loop share the limit of 255: a design with 300 slots
    // sends its first 255.
    out.WriteBits(std::min<size_t>(design.slots.size(), 255), 8);
    for (size_t i = 0; i < design.slots.size() && i < 255; ++i) {
        const hull_list::slot& placed = design.slots[i];
        out.Write(uint32_t(placed.instance->type->ID));
        out.Write(placed.instance->scale);
        out.Write(uint32_t(int32_t(std::max(placed.link, -1)))); // a slot linked from another says so itself
        out.Write(quantise(placed.position.X));
        out.Write(quantise(placed.position.Y));
    }
    out.WriteBits(std::min<size_t>(design.orders.size(), 255), 8);
    for (size_t i = 0; i < design.orders.size() && i < 255; ++i)
        writeOrder(out, design.orders[i]);
    writeDesignTail(out, design, olderName, olderNewName);
}
