// Branch rows: entry points, jumps and tests of the value register, the switch jump and suspension points.
#include "jit/internal/bytecode_walk.h"

using namespace AngelScript;

bool BytecodeWalk::translateBranch(size_t word, asEBCInstr op)
{
    if (op == asBC_JitEntry) {
        entries.push_back(word);
        return true;
    }
    return false;
}
