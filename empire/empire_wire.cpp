// Empire references in network messages.
#include "empire/empire_wire.h"

#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "foundation/bit_stream.h"

// Turns an empire into its one-byte ID and back through the registry, with the no-empire ID
// standing for null both ways.
void writeEmpireRef(BitStream& stream, const empire* e) { stream.WriteBits(e ? e->ID : noEmpireID, 8); }

bool readEmpireRef(BitStream& stream, empire*& out)
{
    unsigned char id = 0;
    // On failure out keeps its old value.
    if (!stream.ReadBits(id, 8))
        return false;
    out = id == noEmpireID ? nullptr : getEmpireByID(id);
    return true;
}

bool isListedValidEmpire(const empire* e) { return e && e != invalidEmpire() && e->isValid(); }
