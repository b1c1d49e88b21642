// Stack, variable and value-register rows: pushes (in push runs), pops, pointer swaps, variable and global copies,
// reads and writes through the address in the value register.
#include "jit/internal/bytecode_walk.h"

using namespace AngelScript;

bool BytecodeWalk::translatePush(const asDWORD* pc, asEBCInstr op) { return false; }
bool BytecodeWalk::translateStack(const asDWORD* pc, asEBCInstr op) { return false; }
bool BytecodeWalk::translateVariable(const asDWORD* pc, asEBCInstr op) { return false; }
