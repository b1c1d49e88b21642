// The walk over a function's bytecode: the stubs, the pre-pass over jump targets, entering and leaving native code,
// combined sequences, push runs and the forward jumps waiting for their target.
#include "jit/internal/bytecode_walk.h"

#include <cstddef>
#include <cstring>

using namespace AngelScript;

namespace {

template <class T>
T readArg(const asDWORD* at)
{
    T value;
    std::memcpy(&value, at, sizeof value); // 64-bit arguments are only 4-byte aligned in the bytecode
    return value;
}

short sword0(const asDWORD* pc) { return asBC_SWORDARG0(pc); }
short sword1(const asDWORD* pc) { return asBC_SWORDARG1(pc); }

bool isJump(asEBCInstr op)
{
    return (op >= asBC_JMP && op <= asBC_JNP) || op == asBC_JLowZ || op == asBC_JLowNZ;
}

} // namespace

size_t instructionWords(const asDWORD* pc)
{
    const unsigned op = *pc & 0xFF;
    if (op >= asBC_MAXBYTECODE)
        return 0;
    return size_t(asBCTypeSize[asBCInfo[op].type]);
}

BytecodeWalk::BytecodeWalk(asDWORD* bytecode, size_t words, const uintptr_t* addressTable, bool vmSwitch,
                           JitCoverage& coverage)
    : bc(bytecode), length(words), vmSwitchOption(vmSwitch), counts(coverage), table(words, -1),
      jumpTarget(words + 1, false), switchTable(addressTable)
{
}

void BytecodeWalk::run(std::vector<uint8_t>& code)
{
    assembler encoder(code);
    as = &encoder;
    emitStubs();
    markTargets();
    size_t word = 0;
    while (word < length) {
        const asEBCInstr op = asEBCInstr(bc[word] & 0xFF);
        const size_t words = instructionWords(bc + word);
        if (words == 0 || word + words > length) {
            // Its length is unknown, so nothing after it can be walked: the interpreter takes over here.
            if (!outsideNative) {
                counts.vm[op]++;
                exitAt(bc + word);
            }
            unknown = int(op);
            outsideNative = true;
            break;
        }
        if (!enterIfNeeded(word, op)) {
            word += words;
            continue;
        }
        word += translate(word, op, words);
    }
    if (!outsideNative)
        exitAt(bc + length);
    finishPending();
    as = nullptr;
}

// Entry: the interpreter calls (asSVMRegisters* regs, asPWORD jitArg); jitArg is the native address written into
// the JitEntry it stands at. Five pushes leave rsp 16-aligned for calls made from generated code.
void BytecodeWalk::emitStubs()
{
    for (Reg r : {rbx, r12, r13, r14, r15})
        as->push(r);
    as->mov(Width::b64, registersReg, rdi);
    as->mov(Width::b64, frameReg, Mem{registersReg, int32_t(offsetof(asSVMRegisters, stackFramePointer))});
    as->mov(Width::b64, stackReg, Mem{registersReg, int32_t(offsetof(asSVMRegisters, stackPointer))});
    as->mov(Width::b64, valueReg, Mem{registersReg, int32_t(offsetof(asSVMRegisters, valueRegister))});
    as->jmp(rsi);
    // Exit: the interpreter resumes at the bytecode address in rdx with the state handed back here.
    exitStub = as->position();
    as->mov(Width::b64, Mem{registersReg, int32_t(offsetof(asSVMRegisters, programPointer))}, rdx);
    as->mov(Width::b64, Mem{registersReg, int32_t(offsetof(asSVMRegisters, stackFramePointer))}, frameReg);
    as->mov(Width::b64, Mem{registersReg, int32_t(offsetof(asSVMRegisters, stackPointer))}, stackReg);
    as->mov(Width::b64, Mem{registersReg, int32_t(offsetof(asSVMRegisters, valueRegister))}, valueReg);
    for (Reg r : {r15, r14, r13, r12, rbx})
        as->pop(r);
    as->ret();
}

// Every instruction that a jump (or a switch's table) may reach starts fresh: no combination and no push run may
// reach over it, since the code of a consumed instruction or of a later push assumes what came before it ran.
void BytecodeWalk::markTargets()
{
    for (size_t word = 0; word < length;) {
        const size_t words = instructionWords(bc + word);
        if (words == 0 || word + words > length)
            return;
        const asEBCInstr op = asEBCInstr(bc[word] & 0xFF);
        if (isJump(op)) {
            const int64_t target = int64_t(word + words) + asBC_INTARG(bc + word);
            if (target >= 0 && target <= int64_t(length))
                jumpTarget[size_t(target)] = true;
        }
        if (op == asBC_JMPP) {
            for (size_t c = word + words; c < length && (bc[c] & 0xFF) == asBC_JMP; c += 2)
                jumpTarget[c] = true;
        }
        word += words;
    }
}

// Outside native code an instruction gets code only when the interpreter enters there (JitEntry) or when native
// code jumps there: the registers are then what the interpreter would have at that instruction.
bool BytecodeWalk::enterIfNeeded(size_t word, asEBCInstr op)
{
    if (outsideNative) {
        if (op != asBC_JitEntry && pendingJumps.count(word) == 0)
            return false;
        outsideNative = false;
    }
    table[word] = int32_t(as->position());
    auto [first, last] = pendingJumps.equal_range(word);
    for (auto it = first; it != last; ++it)
        as->patchNear(it->second, as->position());
    pendingJumps.erase(first, last);
    return true;
}

size_t BytecodeWalk::translate(size_t word, asEBCInstr op, size_t words)
{
    currentWord = word;
    if (const size_t combined = tryCombination(word, op))
        return combined;
    const asDWORD* pc = bc + word;
    const bool native = translatePush(pc, op) || translateStack(pc, op) || translateVariable(pc, op) ||
                        translateInteger(pc, op) || translateDivision(pc, op) ||
                        translateBranch(word, op) || translateFloat(pc, op) || translateCall(pc, op) ||
                        translateObject(pc, op) || translateAlloc(pc, op);
    if (native) {
        counts.native[op]++;
        return words;
    }
    // Not (yet) native: the interpreter runs this instruction and goes on until the next JitEntry.
    counts.vm[op]++;
    exitAt(pc);
    outsideNative = true;
    return words;
}

// Combined sequences (integer ones): equal constants stored by two or three SetV4 go through one register; a
// value-register copy followed by a copy of that variable stores the register twice.
size_t BytecodeWalk::tryCombination(size_t word, asEBCInstr op)
{
    const auto follows = [&](size_t at, asEBCInstr expected) {
        return at < length && !jumpTarget[at] && asEBCInstr(bc[at] & 0xFF) == expected;
    };
    const asDWORD* pc = bc + word;
    if (op == asBC_SetV4) {
        size_t count = 1;
        while (count < 3 && follows(word + 2 * count, asBC_SetV4) && bc[word + 2 * count + 1] == pc[1])
            ++count;
        if (count < 2)
            return 0;
        if (pc[1] == 0)
            as->alu(assembler::Xor, Width::b32, rax, rax);
        else
            as->movImm(rax, pc[1]);
        for (size_t i = 0; i < count; ++i)
            as->mov(Width::b32, var(sword0(pc + 2 * i)), rax);
        counts.native[asBC_SetV4] += count;
        return 2 * count;
    }
    if (op == asBC_CpyRtoV4 && follows(word + 1, asBC_CpyVtoV4) && sword1(pc + 1) == sword0(pc)) {
        as->mov(Width::b32, var(sword0(pc)), valueReg);
        as->mov(Width::b32, var(sword0(pc + 1)), valueReg);
        counts.native[asBC_CpyRtoV4]++;
        counts.native[asBC_CpyVtoV4]++;
        return 3;
    }
    return 0;
}

void BytecodeWalk::exitAt(const asDWORD* pc)
{
    as->movImm(rdx, uint64_t(reinterpret_cast<uintptr_t>(pc)));
    as->jumpTo(assembler::Jump, exitStub);
}

// The mov leaves the flags alone, so the condition tested before it still decides.
void BytecodeWalk::exitIf(assembler::JumpType type, const asDWORD* pc)
{
    as->movImm(rdx, uint64_t(reinterpret_cast<uintptr_t>(pc)));
    as->jumpTo(type, exitStub);
}

// The interpreter writes 32-bit results into the low half of the value register and keeps the high half; a 32-bit
// move into ebx would clear it. The result is in eax (so rax's high half is zero).
void BytecodeWalk::setValueLow32()
{
    as->shift(assembler::Shr, Width::b64, valueReg, 32);
    as->shift(assembler::Shl, Width::b64, valueReg, 32);
    as->alu(assembler::Or, Width::b64, valueReg, rax);
}

void BytecodeWalk::emitJump(assembler::JumpType type, size_t fromWord, size_t targetWord)
{
    if (targetWord > fromWord) {
        pendingJumps.emplace(targetWord, as->jumpNear(type));
        return;
    }
    if (table[targetWord] >= 0) {
        as->jumpTo(type, size_t(table[targetWord]));
        return;
    }
    // A backward target without code: the interpreter continues there.
    exitIf(type, bc + targetWord);
}

// Forward jumps whose target got no code (past an instruction of unknown length, or the end): each leads to an
// exit at its target.
void BytecodeWalk::finishPending()
{
    while (!pendingJumps.empty()) {
        const size_t target = pendingJumps.begin()->first;
        auto [first, last] = pendingJumps.equal_range(target);
        for (auto it = first; it != last; ++it)
            as->patchNear(it->second, as->position());
        pendingJumps.erase(first, last);
        exitAt(bc + target);
    }
}

// Runtime calls. The context must see what the interpreter would show at this instruction: the callee may inspect
// it (a debugger, a call-stack query), and a later exit relies on nothing else.
void BytecodeWalk::storeVmRegisters(const asDWORD* pc)
{
    as->movImm(rax, uint64_t(reinterpret_cast<uintptr_t>(pc)));
    as->mov(Width::b64, Mem{registersReg, int32_t(offsetof(asSVMRegisters, programPointer))}, rax);
    as->mov(Width::b64, Mem{registersReg, int32_t(offsetof(asSVMRegisters, stackFramePointer))}, frameReg);
    as->mov(Width::b64, Mem{registersReg, int32_t(offsetof(asSVMRegisters, stackPointer))}, stackReg);
    as->mov(Width::b64, Mem{registersReg, int32_t(offsetof(asSVMRegisters, valueRegister))}, valueReg);
}
