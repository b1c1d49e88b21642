// Stack, variable and value-register rows: pushes (in push runs), pops, pointer swaps, variable and global copies,
// reads and writes through the address in the value register. Each row does what the interpreter's instruction
// does, width for width: pointers are 8 bytes (two slots), a 32-bit write to the value register keeps its high half.
#include "jit/internal/bytecode_walk.h"

#include <cstring>

using namespace AngelScript;

namespace {

short sword0(const asDWORD* pc) { return asBC_SWORDARG0(pc); }
short sword1(const asDWORD* pc) { return asBC_SWORDARG1(pc); }

uint64_t qwordArg(const asDWORD* pc)
{
    uint64_t value;
    std::memcpy(&value, pc + 1, sizeof value); // only 4-byte aligned in the bytecode
    return value;
}

int pushBytes(asEBCInstr op)
{
    switch (op) {
    case asBC_PshC4:
    case asBC_PshV4:
    case asBC_PshG4:
    case asBC_TYPEID: return 4;
    case asBC_PshGPtr:
    case asBC_PSF:
    case asBC_PshVPtr:
    case asBC_PshRPtr:
    case asBC_PshNull:
    case asBC_OBJTYPE:
    case asBC_PGA:
    case asBC_VAR:
    case asBC_FuncPtr:
    case asBC_PshC8:
    case asBC_PshV8: return 8;
    default: return 0;
    }
}

} // namespace

bool BytecodeWalk::isPush(asEBCInstr op) const { return pushBytes(op) != 0; }

// The pushes from `word` on that one stack reservation serves: up to the first other instruction or the first
// instruction something jumps to.
size_t BytecodeWalk::pushRunBytes(size_t word) const
{
    size_t bytes = 0;
    for (size_t at = word; at < length; at = nextWord(at)) {
        const asEBCInstr op = asEBCInstr(bc[at] & 0xFF);
        if (!isPush(op) || (at != word && jumpTarget[at]) || instructionWords(bc + at) == 0)
            break;
        bytes += size_t(pushBytes(op));
    }
    return bytes;
}

size_t BytecodeWalk::nextWord(size_t word) const { return word + instructionWords(bc + word); }

// The slot of the next push: the run's first push reserves the whole run, each push then fills its slot from the
// highest address down, as single pushes would.
Mem BytecodeWalk::pushSlot(int size)
{
    if (pushRemainder == 0) {
        pushRemainder = int(pushRunBytes(currentWord));
        as->alu(assembler::Sub, Width::b64, stackReg, pushRemainder);
    }
    pushRemainder -= size;
    return Mem{stackReg, pushRemainder};
}

bool BytecodeWalk::translatePush(const asDWORD* pc, asEBCInstr op)
{
    const int size = pushBytes(op);
    if (size == 0)
        return false;
    // Values are read before the slot is reserved: a variable read never depends on the stack pointer.
    switch (op) {
    case asBC_PshC4:
    case asBC_TYPEID: as->mov(Width::b32, pushSlot(size), int32_t(pc[1])); break;
    case asBC_PshV4:
        as->mov(Width::b32, rax, var(sword0(pc)));
        as->mov(Width::b32, pushSlot(size), rax);
        break;
    case asBC_PshG4:
        as->movImm(rax, qwordArg(pc));
        as->mov(Width::b32, rax, Mem{rax});
        as->mov(Width::b32, pushSlot(size), rax);
        break;
    case asBC_PshGPtr:
        as->movImm(rax, qwordArg(pc));
        as->mov(Width::b64, rax, Mem{rax});
        as->mov(Width::b64, pushSlot(size), rax);
        break;
    case asBC_PSF:
        as->lea(rax, var(sword0(pc)));
        as->mov(Width::b64, pushSlot(size), rax);
        break;
    case asBC_PshVPtr:
    case asBC_PshV8:
        as->mov(Width::b64, rax, var(sword0(pc)));
        as->mov(Width::b64, pushSlot(size), rax);
        break;
    case asBC_PshRPtr: as->mov(Width::b64, pushSlot(size), valueReg); break;
    case asBC_PshNull: as->mov(Width::b64, pushSlot(size), 0); break;
    case asBC_VAR: as->mov(Width::b64, pushSlot(size), int32_t(sword0(pc))); break; // the offset, sign-extended
    default: // OBJTYPE, PGA, FuncPtr, PshC8: an 8-byte constant
        as->movImm(rax, qwordArg(pc));
        as->mov(Width::b64, pushSlot(size), rax);
        break;
    }
    return true;
}

bool BytecodeWalk::translateStack(const asDWORD* pc, asEBCInstr op)
{
    switch (op) {
    case asBC_PopPtr: as->alu(assembler::Add, Width::b64, stackReg, 8); return true;
    case asBC_SwapPtr:
        as->mov(Width::b64, rax, Mem{stackReg});
        as->mov(Width::b64, rcx, Mem{stackReg, 8});
        as->mov(Width::b64, Mem{stackReg}, rcx);
        as->mov(Width::b64, Mem{stackReg, 8}, rax);
        return true;
    case asBC_RDSPtr: // a null pointer is the interpreter's exception
        as->mov(Width::b64, rax, Mem{stackReg});
        as->test(Width::b64, rax, rax);
        exitIf(assembler::Equal, pc);
        as->mov(Width::b64, rax, Mem{rax});
        as->mov(Width::b64, Mem{stackReg}, rax);
        return true;
    case asBC_PopRPtr:
        as->mov(Width::b64, valueReg, Mem{stackReg});
        as->alu(assembler::Add, Width::b64, stackReg, 8);
        return true;
    case asBC_ADDSi: // likewise
        as->mov(Width::b64, rax, Mem{stackReg});
        as->test(Width::b64, rax, rax);
        exitIf(assembler::Equal, pc);
        as->alu(assembler::Add, Width::b64, Mem{stackReg}, int32_t(sword0(pc)));
        return true;
    default: return false;
    }
}

bool BytecodeWalk::translateVariable(const asDWORD* pc, asEBCInstr op)
{
    switch (op) {
    case asBC_SetV1: // the interpreter stores the whole 32-bit argument for all three
    case asBC_SetV2:
    case asBC_SetV4: as->mov(Width::b32, var(sword0(pc)), int32_t(pc[1])); return true;
    case asBC_SetV8:
        as->movImm(rax, qwordArg(pc));
        as->mov(Width::b64, var(sword0(pc)), rax);
        return true;
    case asBC_ClrVPtr: as->mov(Width::b64, var(sword0(pc)), 0); return true;
    case asBC_SetG4:
        as->movImm(rax, qwordArg(pc));
        as->mov(Width::b32, Mem{rax}, int32_t(pc[3]));
        return true;
    case asBC_CpyVtoV4:
        as->mov(Width::b32, rax, var(sword1(pc)));
        as->mov(Width::b32, var(sword0(pc)), rax);
        return true;
    case asBC_CpyVtoV8:
        as->mov(Width::b64, rax, var(sword1(pc)));
        as->mov(Width::b64, var(sword0(pc)), rax);
        return true;
    case asBC_CpyVtoR4:
        as->mov(Width::b32, rax, var(sword0(pc)));
        setValueLow32();
        return true;
    case asBC_CpyVtoR8: as->mov(Width::b64, valueReg, var(sword0(pc))); return true;
    case asBC_CpyRtoV4: as->mov(Width::b32, var(sword0(pc)), valueReg); return true;
    case asBC_CpyRtoV8: as->mov(Width::b64, var(sword0(pc)), valueReg); return true;
    case asBC_CpyVtoG4:
        as->movImm(rax, qwordArg(pc));
        as->mov(Width::b32, rcx, var(sword0(pc)));
        as->mov(Width::b32, Mem{rax}, rcx);
        return true;
    case asBC_CpyGtoV4:
        as->movImm(rax, qwordArg(pc));
        as->mov(Width::b32, rax, Mem{rax});
        as->mov(Width::b32, var(sword0(pc)), rax);
        return true;
    case asBC_LdGRdR4: // the value register keeps the global's address
        as->movImm(valueReg, qwordArg(pc));
        as->mov(Width::b32, rax, Mem{valueReg});
        as->mov(Width::b32, var(sword0(pc)), rax);
        return true;
    case asBC_LDG: as->movImm(valueReg, qwordArg(pc)); return true;
    case asBC_LDV: as->lea(valueReg, var(sword0(pc))); return true;
    default: return translateValueAccess(pc, op);
    }
}

// Reads and writes through the address in the value register, and the clearing of its bits 8-31.
bool BytecodeWalk::translateValueAccess(const asDWORD* pc, asEBCInstr op)
{
    static constexpr Width widths[] = {Width::b8, Width::b16, Width::b32, Width::b64};
    if (op >= asBC_WRTV1 && op <= asBC_WRTV8) {
        const Width w = widths[op - asBC_WRTV1];
        as->mov(w, rax, var(sword0(pc)));
        as->mov(w, Mem{valueReg}, rax);
        return true;
    }
    if (op >= asBC_RDR1 && op <= asBC_RDR8) {
        const Width w = widths[op - asBC_RDR1];
        if (w == Width::b8 || w == Width::b16) // zero-extended into the whole 32-bit variable
            as->movzx(w, rax, Mem{valueReg});
        else
            as->mov(w, rax, Mem{valueReg});
        as->mov(w == Width::b64 ? Width::b64 : Width::b32, var(sword0(pc)), rax);
        return true;
    }
    if (op == asBC_ClrHi) { // bool results live in the low byte; bits 8-31 go, bits 32-63 stay
        as->movzx(Width::b8, rax, valueReg);
        setValueLow32();
        return true;
    }
    return false;
}
