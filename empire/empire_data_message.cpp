// Message 130 from the host: the player's empire as its client mirrors it.
#include "empire/internal/empire_data_message.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "empire/empire.h"
#include "empire/empire_network.h"
#include "empire/empire_registry.h"
#include "empire/empire_state.h"
#include "empire/empire_wire.h"
#include "foundation/bit_stream.h"
#include "foundation/log.h"
#include "foundation/wire_encodings.h"

namespace {

constexpr size_t longestName = 255;
// The least each entry takes on the wire, to bound a count by the bits left before any turn of the loop: a
// statistic is its name flag, an empty name's count byte and four decimals; a relation entry its empire byte
// and two absent-bits.
constexpr size_t leastStatBits = 1 + 8 + 4 * 16;
constexpr size_t leastRelationBits = 8 + 1 + 1;

// The caller's part of the 16-bit decimal: the power is the value's order of magnitude, and a value below 1
// (zero, a negative rate, no number at all) travels as 0.
uint16_t decimal16(double value)
{
    if (!(value >= 1))
        return 0;
    return encodeDecimal16(value, std::floor(std::log10(value)));
}

bool isNarrow(std::wstring_view name)
{
    return std::all_of(name.begin(), name.end(), [](wchar_t c) { return uint32_t(c) <= 0xFF; });
}

// One byte per character, as the narrow text's count and aligned bytes: every character fits (`isNarrow`).
void writeNarrowName(BitStream& out, std::wstring_view name)
{
    const size_t count = std::min(name.size(), longestName);
    out.WriteBits(count, 8);
    if (count == 0)
        return;
    out.AlignWriteToByteBoundary();
    for (size_t i = 0; i < count; ++i)
        out.WriteBits(uint8_t(name[i]), 8);
}

bool readNarrowName(BitStream& in, std::wstring& name)
{
    uint8_t count = 0;
    if (!in.ReadBits(count, 8))
        return false;
    if (count == 0)
        return true;
    in.AlignReadToByteBoundary();
    if (in.GetNumberOfUnreadBits() / 8 < count) {
        in.SetReadOffset(in.GetNumberOfBitsUsed());
        return false;
    }
    for (unsigned i = 0; i < count; ++i) {
        uint8_t c = 0;
        in.ReadBits(c, 8);
        name += wchar_t(c);
    }
    return true;
}

bool readBit(BitStream& in, bool& on)
{
    uint8_t bit = 0;
    if (!in.ReadBits(bit, 1))
        return false;
    on = bit != 0;
    return true;
}

// True when `count` entries of at least `leastBits` each can still follow.
bool countFits(const BitStream& in, size_t count, size_t leastBits)
{
    return count <= in.GetNumberOfUnreadBits() / leastBits;
}

} // namespace

// The empire's statistics and relations are its own; this message reads and fills them under their locks.
class EmpireDataMessage {
public:
    static void writeStats(BitStream& out, const empire& e)
    {
        RWLockGuard hold(e.memberLock(lockStats), false);
        const size_t count = std::min<size_t>(e.stats.size(), empireDataStatLimit - 1);
        out.Write(uint16_t(count));
        for (size_t i = 0; i < count; ++i) {
            empire::EmpireStat& stat = *e.stats[i];
            const bool wide = !isNarrow(stat.name);
            out.WriteBit(wide);
            if (wide)
                writeWideString(out, stat.name, longestName);
            else
                writeNarrowName(out, stat.name);
            MutexLock read(stat.statLock); // a change may be under way on another thread
            for (double v : {stat.value, stat.gainRate, stat.lossRate, stat.demandRate})
                out.Write(decimal16(v));
        }
    }

    // Every empire of the game, by list order, the player's own too.
    static void writeRelations(BitStream& out, const empire& e)
    {
        RWLockGuard hold(e.memberLock(lockRelations), false);
        const int count = std::min(getEmpireCount(), 0xFF);
        out.Write(uint8_t(count));
        for (int i = 0; i < count; ++i) {
            const empire* other = getEmpire(i);
            writeEmpireRef(out, other);
            auto at = e.relations.find(other);
            out.WriteBit(at != e.relations.end());
            if (at != e.relations.end())
                out.Write(uint16_t((at->second.allied ? 1 : 0) | (at->second.atWar ? 0x100 : 0)));
            const uint32_t flags = other->empireFlags.load(std::memory_order_relaxed);
            out.WriteBit(flags != 0);
            if (flags != 0)
                out.Write(flags);
        }
    }

    // With `into` null the message is only read through; otherwise each field is stored as it is read.
    static bool read(BitStream& in, empire* into)
    {
        float average = 0, highest = 0, scale = 0;
        uint32_t flags = 0, visibility = 0, met = 0, enemies = 0;
        if (!in.Read(average) || !in.Read(highest) || !in.Read(scale) || !in.Read(flags))
            return false;
        if (into) {
            ResearchLevels& levels = empireState.researchLevels;
            levels.averageResearchLevel = average;
            levels.maxResearchLevel = highest;
            levels.pipScale = scale;
            into->empireFlags.store(flags);
        }
        if (!readStats(in, into) || !readRelations(in, into) || !in.Read(visibility) || !in.Read(met) ||
            !in.Read(enemies))
            return false;
        if (into) {
            into->visibilityMask.store(visibility);
            into->metMask.store(met);
            into->enemyMask.store(enemies);
        }
        return true;
    }

private:
    static bool readStatName(BitStream& in, std::wstring& name)
    {
        bool wide = false;
        name.clear();
        return readBit(in, wide) && (wide ? readWideString(in, name) : readNarrowName(in, name));
    }

    static empire::EmpireStat& statHeld(empire& e, std::wstring_view name)
    {
        auto at = std::lower_bound(e.stats.begin(), e.stats.end(), name,
                                   [](const std::unique_ptr<empire::EmpireStat>& stat, std::wstring_view wanted) {
                                       return std::wstring_view(stat->name) < wanted;
                                   });
        if (at != e.stats.end() && (*at)->name == name)
            return **at;
        return **e.stats.insert(at, std::make_unique<empire::EmpireStat>(name));
    }

    static bool readStats(BitStream& in, empire* into)
    {
        uint16_t count = 0;
        if (!in.Read(count) || count >= empireDataStatLimit || !countFits(in, count, leastStatBits))
            return false;
        // The name's room is kept by the thread: a message allocates nothing for its names.
        thread_local std::wstring name;
        RWLockGuard hold;
        if (into)
            hold.hold(into->memberLock(lockStats), true); // it may create statistics
        for (uint16_t i = 0; i < count; ++i) {
            if (!readStatName(in, name) || in.GetNumberOfUnreadBits() < 4 * 16)
                return false;
            double values[4];
            for (double& v : values)
                v = decodeDecimal16(in);
            if (!into)
                continue;
            // With the write hold no other thread is inside any statistic.
            empire::EmpireStat& stat = statHeld(*into, name);
            stat.value = values[0];
            stat.gainRate = values[1];
            stat.lossRate = values[2];
            stat.demandRate = values[3];
        }
        return true;
    }

    static bool readRelations(BitStream& in, empire* into)
    {
        uint8_t count = 0;
        if (!in.ReadBits(count, 8) || !countFits(in, count, leastRelationBits))
            return false;
        RWLockGuard hold;
        if (into)
            hold.hold(into->memberLock(lockRelations), true);
        for (unsigned i = 0; i < count; ++i) {
            empire* other = nullptr;
            bool hasRelation = false, hasFlags = false;
            uint16_t relation = 0;
            uint32_t flags = 0;
            if (!readEmpireRef(in, other) || !readBit(in, hasRelation) || (hasRelation && !in.Read(relation)) ||
                !readBit(in, hasFlags) || (hasFlags && !in.Read(flags)))
                return false;
            if (!into || other == into || !isListedValidEmpire(other))
                continue;
            EmpireRelation& record = into->relations[other];
            record.allied = (relation & 0xFF) != 0;
            record.atWar = (relation >> 8) != 0;
            other->empireFlags.store(flags);
        }
        return true;
    }
};

void writeEmpireData(BitStream& out, const empire& e)
{
    out.WriteBits(empireDataMessageId, 8);
    const ResearchLevels& levels = empireState.researchLevels;
    out.Write(levels.averageResearchLevel);
    out.Write(levels.maxResearchLevel);
    out.Write(levels.pipScale);
    out.Write(uint32_t(e.empireFlags.load(std::memory_order_relaxed)));
    EmpireDataMessage::writeStats(out, e);
    EmpireDataMessage::writeRelations(out, e);
    for (const std::atomic<uint32_t>* mask : {&e.visibilityMask, &e.metMask, &e.enemyMask})
        out.Write(uint32_t(mask->load(std::memory_order_relaxed)));
}

void sendEmpireData(const empire& e)
{
    BitStream& out = scratchBitStream();
    out.Reset();
    writeEmpireData(out, e);
    empireNetwork->sendToPlayer(e, out, empireDataChannel, MessageReliability::unreliableSequenced);
}

bool readEmpireData(BitStream& in, empire*)
{
    empire* own = getPlayerEmpire();
    const size_t start = in.GetReadOffset();
    if (!EmpireDataMessage::read(in, nullptr)) {
        logError("Dropped a damaged empire data message\n");
        return false;
    }
    if (!own)
        return false;
    in.SetReadOffset(start);
    return EmpireDataMessage::read(in, own);
}
