// Integer rows: 8- to 64-bit arithmetic, bitwise operations, shifts, comparisons and width conversions.
#include "jit/internal/bytecode_walk.h"

using namespace AngelScript;

bool BytecodeWalk::translateInteger(const asDWORD* pc, asEBCInstr op) { return false; }
bool BytecodeWalk::translateDivision(const asDWORD* pc, asEBCInstr op) { return false; }
