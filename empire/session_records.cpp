// The empires a joining client learns of.
#include "empire/session_records.h"

#include <stdexcept>

void writeEmpireSetupRecord(BitStream&, const empire&) {}
bool readEmpireSetupRecord(BitStream&) { return false; }
empire& spectatorEmpire() { throw std::logic_error("no spectator empire yet"); }
void writePlayerEmpireState(BitStream&, empire&) {}
bool readPlayerEmpireState(BitStream&, empire&) { return false; }
