// Message 135: design settings from a client.
#include "empire/design_message.h"

#include "empire/empire.h"
#include "empire/empire_design_link.h"
#include "empire/empire_registry.h"
#include "foundation/bit_stream.h"
#include "foundation/log.h"
#include "foundation/wire_encodings.h"

void writeDesignMessage(BitStream& stream, const DesignSettingsChange& change)
{
    stream.Write(designMessageId);
    stream.Write(designSettingsCode);
    writeWideString(stream, change.name, 255);
    stream.Write(change.updateThreshold);
    stream.WriteBit(change.obsolete);
}

namespace {

bool readSettings(BitStream& stream, DesignSettingsChange& change)
{
    uint8_t obsolete = 0;
    if (!readWideString(stream, change.name) || !stream.Read(change.updateThreshold) ||
        !stream.ReadBits(obsolete, 1))
        return false;
    change.obsolete = obsolete != 0;
    return true;
}

} // namespace

bool applyDesignMessage(BitStream& stream, empire* senderEmpire)
{
    uint8_t code = 0;
    if (!stream.Read(code) || code != designSettingsCode) {
        logError("Dropped a design message of unknown kind %u\n", unsigned(code));
        return false;
    }
    DesignSettingsChange change;
    if (!readSettings(stream, change)) {
        logError("Dropped a design settings message cut short\n");
        return false;
    }
    if (!senderEmpire || !isListedEmpire(senderEmpire)) {
        logError("Dropped the settings of design '%ls' from a player without an empire\n", change.name.c_str());
        return false;
    }
    if (!empireDesigns->applyDesignSettings(*senderEmpire, change)) {
        logError("Dropped the settings of design '%ls', which empire '%ls' does not have\n", change.name.c_str(),
                 senderEmpire->name.c_str());
        return false;
    }
    return true;
}
