// Designs that changed here, to the peer that keeps the other copy (message 127).
#include "design/internal/design_command.h"

#include <utility>

#include "design/hull_list.h"
#include "design/internal/design_message.h"
#include "empire/empire.h"
#include "empire/empire_network.h"
#include "empire/empire_registry.h"
#include "empire/empire_wire.h"
#include "foundation/bit_stream.h"

namespace {
// Carries a changed design across the network in either direction. shareDesign skips designs
// without an owner and, on a client, those of other empires, then submits a DesignCommand. The
// command holds a pointer to the design but its own copies of the two names, so the design has to
// outlive it. Its write fills in the message body, senderMay accepts the owner alone, and apply
// sends the design to the owner's player.
constexpr int designChannel = 0;
} // namespace

const CommandKind designKind{"design", "design", designMessageID, MessageReliability::reliable, designChannel};

DesignCommand::DesignCommand(const hull_list& changed, bool revisesOlder, std::wstring older, std::wstring olderNow)
    : design(&changed), revises(revisesOlder), olderName(std::move(older)), olderNewName(std::move(olderNow))
{
}

void DesignCommand::write(BitStream& out) const
{
    writeDesignBody(out, *design, revises ? &olderName : nullptr, olderNewName);
}

bool DesignCommand::senderMay(const empire& sender) const
{
    return design->owner == &sender && isListedValidEmpire(design->owner);
}

bool DesignCommand::apply() const
{
    const empire* owner = design->owner;
    if (!owner || !empireNetwork->hasRemotePlayer(*owner))
        return false;
    BitStream& out = scratchBitStream();
    out.Reset();
    out.WriteBits(designMessageID, 8);
    write(out);
    empireNetwork->sendToPlayer(*owner, out, designChannel, designKind.reliability);
    return true;
}

void shareDesign(const hull_list& design, const hull_list* older, const std::wstring& olderFormerName)
{
    if (!design.owner)
        return;
    if (commandTransport->isClient() && design.owner != getPlayerEmpire())
        return; // a client's mirror of another empire changes only as the host says
    // The receiver looks the older design up by its former name and gives it the name it bears
    // here now, so the rename has to come before this call.
    submit(DesignCommand(design, older != nullptr, older ? olderFormerName : std::wstring(),
                         older ? older->name : std::wstring()));
}
