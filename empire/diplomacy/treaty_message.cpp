// Message 133: writing treaties and treaty lists, and the host's lists to a player.
#include "empire/diplomacy/internal/treaty_message.h"

#include <algorithm>
#include <vector>

#include "empire/diplomacy/ITreaty.h"
#include "empire/diplomacy/internal/clause_option.h"
#include "empire/empire.h"
#include "empire/empire_network.h"
#include "empire/empire_wire.h"
#include "foundation/bit_stream.h"
#include "foundation/wire_encodings.h"
#include "script/script_string.h"

namespace {

// Packs treaties into outgoing messages and sends a player the lists of its empire. The update
// path resets the scratch stream, gathers the treaties under the treaty lock and writes them
// through the same body writer that a client's proposal uses. Starting a message wipes the stream,
// so one must be sent before the next is begun.
BitStream& startMessage(TreatyMessageCode code)
{
    BitStream& out = scratchBitStream();
    out.Reset();
    out.Write(treatyMessageId);
    out.WriteBits(code, 8);
    return out;
}

// The kind byte tells the reader which value follows; an option that holds nothing is that byte
// alone.
void writeOption(BitStream& stream, const SClauseOption& option)
{
    stream.WriteBits(uint8_t(option.kind()), 8);
    if (option.kind() == clauseInteger)
        stream.Write(option.toInt());
    else if (option.kind() == clauseFloat)
        stream.Write(option.toFloat());
    else if (option.kind() == clauseString)
        writeWideString(stream, option.stringValue()->wide(), 255);
}

void writeListEntry(BitStream& stream, const ITreaty& treaty, bool inForce)
{
    stream.Write(treaty.getID());
    writeTreaty(stream, treaty);
    stream.WriteBit(inForce);
}

} // namespace

void writeTreaty(BitStream& stream, const ITreaty& treaty)
{
    writeEmpireRef(stream, treaty.getFromEmpire());
    writeEmpireRef(stream, treaty.getToEmpire());
    const unsigned count = std::min(treaty.getClauseCount(), 255u);
    stream.WriteBits(count, 8);
    // No option count goes out: the reader creates the clause from its id and reads as many
    // options as that clause has, so both sides must define it alike.
    for (unsigned i = 0; i < count; ++i) {
        const IClause& clause = *treaty.getClause(i);
        stream.WriteBit(clause.isReversed());
        writeWideString(stream, clause.getID(), 255);
        for (unsigned k = 0; k < clause.getOptionCount(); ++k)
            writeOption(stream, *clause.getOption(k));
    }
}

void writeTreatyList(BitStream& stream, empire& e)
{
    RWLockGuard hold(e.memberLock(lockTreaties), true);
    // Each list is gathered first because its count goes ahead of the entries; stopping at 255
    // keeps that count within its 8 bits.
    std::vector<const ITreaty*> inForce, pending;
    for (const ITreaty* treaty : e.treaties)
        if (!treaty->isEnded() && inForce.size() < 255)
            inForce.push_back(treaty);
    for (const auto& [other, treaty] : e.proposals)
        if (treaty && !treaty->isEnded() && pending.size() < 255)
            pending.push_back(treaty);
    stream.WriteBits(inForce.size(), 8);
    for (const ITreaty* treaty : inForce)
        writeListEntry(stream, *treaty, true);
    stream.WriteBits(pending.size(), 8);
    for (const ITreaty* treaty : pending)
        writeListEntry(stream, *treaty, false);
}

void sendTreatyUpdate(empire& e)
{
    BitStream& out = startMessage(treatyListCode);
    writeTreatyList(out, e);
    empireNetwork->sendToPlayer(e, out, treatyMessageChannel, MessageReliability::reliableOrdered);
}
