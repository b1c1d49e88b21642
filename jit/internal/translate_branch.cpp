// Branch rows: entry points, jumps and tests of the value register, the switch jump and suspension points.
#include "jit/internal/bytecode_walk.h"

#include <cstddef>

using namespace AngelScript;

namespace {

struct ConditionRow {
    asEBCInstr jump;
    asEBCInstr test;
    assembler::JumpType when; // after test of the value register's low 32 bits against themselves
};

// The interpreter's jumps and tests look at the value register's low 32 bits as a signed int; JLowZ and JLowNZ
// look at its low byte alone (a bool).
const ConditionRow conditionRows[] = {
    {asBC_JZ, asBC_TZ, assembler::Equal},      {asBC_JNZ, asBC_TNZ, assembler::NotEqual},
    {asBC_JS, asBC_TS, assembler::Sign},       {asBC_JNS, asBC_TNS, assembler::NotSign},
    {asBC_JP, asBC_TP, assembler::Greater},    {asBC_JNP, asBC_TNP, assembler::LessOrEqual},
};

} // namespace

bool BytecodeWalk::translateBranch(size_t word, asEBCInstr op)
{
    const asDWORD* pc = bc + word;
    // Jumps are two words long; the argument is read only for them (a one-word instruction may end the bytecode).
    const auto target = [&] { return size_t(int64_t(word) + 2 + asBC_INTARG(pc)); };
    for (const ConditionRow& row : conditionRows) {
        if (op == row.jump) {
            as->test(Width::b32, valueReg, valueReg);
            emitJump(row.when, word, target());
            return true;
        }
        if (op == row.test) { // 1 or 0 into the low 32 bits
            as->test(Width::b32, valueReg, valueReg);
            as->setcc(row.when, rax);
            as->movzx(Width::b8, rax, rax);
            setValueLow32();
            return true;
        }
    }
    switch (op) {
    case asBC_JitEntry: entries.push_back(word); return true;
    case asBC_JMP: emitJump(assembler::Jump, word, target()); return true;
    case asBC_JLowZ:
    case asBC_JLowNZ:
        as->test(Width::b8, valueReg, valueReg);
        emitJump(op == asBC_JLowZ ? assembler::Equal : assembler::NotEqual, word, target());
        return true;
    case asBC_SUSPEND: // set while a line callback or a suspension or abort is pending: the interpreter runs it
        as->alu(assembler::Cmp, Width::b8,
                Mem{registersReg, int32_t(offsetof(asSVMRegisters, doProcessSuspend))}, 0);
        exitIf(assembler::NotEqual, pc);
        return true;
    case asBC_JMPP:
        if (vmSwitchOption)
            return false;
        translateSwitch(word);
        return true;
    default: return false;
    }
}

// The cases are the JMP instructions after the JMPP, two words each; the address table (filled once the code has
// its place) gives each case's code. A case without code resumes the interpreter at that case.
void BytecodeWalk::translateSwitch(size_t word)
{
    const asDWORD* pc = bc + word;
    as->movsx(Width::b32, Width::b64, rdx, var(asBC_SWORDARG0(pc)));
    as->alu(assembler::Add, Width::b64, rdx, rdx); // two words per case
    as->movImm(rax, uint64_t(reinterpret_cast<uintptr_t>(switchTable + word + 1)));
    as->mov(Width::b64, rcx, Mem{rax, 0, rdx, 8});
    as->test(Width::b64, rcx, rcx);
    const size_t noCode = as->jumpShort(assembler::Equal);
    as->jmp(rcx);
    as->patchShort(noCode);
    as->movImm(rax, uint64_t(reinterpret_cast<uintptr_t>(pc + 1)));
    as->lea(rdx, Mem{rax, 0, rdx, 4});
    as->jumpTo(assembler::Jump, exitStub);
    switchTranslated = true;
}
