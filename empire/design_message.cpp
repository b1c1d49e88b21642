// Message 135: design revision settings and default fighters, as players' commands.
#include "empire/design_message.h"

#include "empire/empire.h"
#include "empire/empire_player_commands.h"
#include "empire/empire_registry.h"
#include "foundation/bit_stream.h"
#include "foundation/log.h"
#include "foundation/wire_encodings.h"

// Turns a player's change to a design's revision settings or default fighter into message 135 and
// back into a change on the host. Both commands share one message id, so each write puts a
// sub-code first and the matching reader checks it. A reader takes in the whole record, makes sure
// the sender has a listed empire, and then builds the command on that empire and passes it to
// receiveCommand. Each refusal is logged and returned as false.
const CommandKind designSettingsKind{"design settings", "empire", 135, MessageReliability::reliableOrdered, 0};
const CommandKind defaultFighterKind{"default fighter", "empire", 135, MessageReliability::reliableOrdered, 0};

void DesignSettingsCommand::write(BitStream& out) const
{
    out.Write(designSettingsCode);
    // The reader takes the fields in this same order (name, threshold, one bit), so a change here
    // needs the same change in readDesignSettingsMessage.
    writeWideString(out, change.name, 255);
    out.Write(change.updateThreshold);
    out.WriteBit(change.obsolete);
}

bool DesignSettingsCommand::senderMay(const empire& sender) const { return owner == &sender && isListedEmpire(owner); }

bool DesignSettingsCommand::apply() const { return empireDesigns->applyDesignSettings(*owner, change); }

void DefaultFighterCommand::write(BitStream& out) const
{
    out.Write(defaultFighterCode);
    writeWideString(out, design, 255);
    writeWideString(out, fighter, 255);
}

// A client's player clears a fighter on its own machine only: the host links two designs or nothing.
bool DefaultFighterCommand::senderMay(const empire& sender) const
{
    return owner == &sender && isListedEmpire(owner) && !fighter.empty();
}

bool DefaultFighterCommand::apply() const { return empireDesigns->applyDefaultFighter(*owner, design, fighter); }

namespace {

bool readCode(BitStream& stream, uint8_t expected)
{
    uint8_t code = 0;
    return stream.Read(code) && code == expected;
}

bool fromAnEmpire(const empire* sender, const std::wstring& name)
{
    // The null test stands first, and both readers rely on it: they dereference the sender only
    // after this has returned true.
    if (sender && isListedEmpire(sender))
        return true;
    logError("Dropped the settings of design '%ls' from a player without an empire\n", name.c_str());
    return false;
}

// The host's check and the change; a refusal says why.
bool received(const PlayerCommand& command, empire& sender, const std::wstring& name)
{
    if (receiveCommand(command, &sender))
        return true;
    logError("Dropped the settings of design '%ls', which empire '%ls' does not have\n", name.c_str(),
             sender.name.c_str());
    return false;
}

} // namespace

bool readDesignSettingsMessage(BitStream& stream, empire* senderEmpire)
{
    DesignSettingsChange change;
    uint8_t obsolete = 0;
    // The tests stop at the first failed read, so a short message never reaches the later fields
    // and changes nothing.
    if (!readCode(stream, designSettingsCode) || !readWideString(stream, change.name) ||
        !stream.Read(change.updateThreshold) || !stream.ReadBits(obsolete, 1)) {
        logError("Dropped a design settings message cut short\n");
        return false;
    }
    // The flag travels as a single bit and is read into a byte, hence the conversion.
    change.obsolete = obsolete != 0;
    return fromAnEmpire(senderEmpire, change.name) &&
           received(DesignSettingsCommand(*senderEmpire, change), *senderEmpire, change.name);
}

bool readDefaultFighterMessage(BitStream& stream, empire* senderEmpire)
{
    std::wstring design, fighter;
    if (!readCode(stream, defaultFighterCode) || !readWideString(stream, design) || !readWideString(stream, fighter)) {
        logError("Dropped a default fighter message cut short\n");
        return false;
    }
    // The order of the operands matters: the command is built from *senderEmpire only once the
    // pointer is known to be set.
    return fromAnEmpire(senderEmpire, design) &&
           received(DefaultFighterCommand(*senderEmpire, design, fighter), *senderEmpire, design);
}
