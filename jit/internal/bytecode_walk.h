// The translation of one script function's bytecode into machine code: the walk over its instructions, the jump
// bookkeeping, push runs, combined sequences and each instruction family's rows.
#pragma once
#include <angelscript.h>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "jit/internal/assembler.h"

// How often each opcode was translated to inline code or to an exit to the interpreter, over every compilation of
// one compiler (a test hook: the coverage tests read it to prove what runs natively).
struct JitCoverage {
    std::array<uint64_t, 256> native{};
    std::array<uint64_t, 256> vm{};
};

// Register contract of generated code, between the entry stub, every row and the exit stub. All callee-saved, so
// a call made from generated code keeps them:
//   rbx  the whole 64-bit value register of the context (`valueRegister`)
//   r12  the VM stack pointer (`stackPointer`); the VM stack grows downwards in 4-byte slots
//   r13  the frame pointer (`stackFramePointer`); variable n is at r13 - 4n
//   r14  the context's `asSVMRegisters`
//   r15  within one row only: a value kept across a call (ALLOC's new object)
// rax, rcx, rdx are scratch; rdx carries the bytecode address at which the interpreter resumes when code leaves.
inline constexpr Reg valueReg = rbx;
inline constexpr Reg stackReg = r12;
inline constexpr Reg frameReg = r13;
inline constexpr Reg registersReg = r14;

class BytecodeWalk {
public:
    // `vmSwitch` leaves every switch jump to the interpreter. `addressTable` (one slot per bytecode word, filled
    // with the native addresses once the code has its place) is what a translated switch jump reads at run time.
    BytecodeWalk(AngelScript::asDWORD* bytecode, size_t words, const uintptr_t* addressTable, bool vmSwitch,
                 JitCoverage& coverage);

    // Writes the entry and exit stubs and the translation into `code`. Throws EncodingError on a form the encoder
    // cannot write.
    void run(std::vector<uint8_t>& code);

    // After `run`: the code offset of each bytecode word that received code (-1 elsewhere), the words of the
    // `JitEntry` instructions, and whether a switch jump reads the table at run time.
    const std::vector<int32_t>& nativeOffsets() const { return table; }
    const std::vector<size_t>& entryWords() const { return entries; }
    bool keepsAddressTable() const { return switchTranslated; }
    // An opcode this library version does not know, met in the walk (-1 when none): the caller reports it.
    int unknownOpcode() const { return unknown; }

private:
    using asDWORD = AngelScript::asDWORD;

    void emitStubs();
    void markTargets();
    bool enterIfNeeded(size_t word, AngelScript::asEBCInstr op);
    size_t translate(size_t word, AngelScript::asEBCInstr op, size_t words);
    size_t tryCombination(size_t word, AngelScript::asEBCInstr op);
    bool translateStack(const asDWORD* pc, AngelScript::asEBCInstr op);
    bool translatePush(const asDWORD* pc, AngelScript::asEBCInstr op);
    bool translateVariable(const asDWORD* pc, AngelScript::asEBCInstr op);
    bool translateValueAccess(const asDWORD* pc, AngelScript::asEBCInstr op);
    bool translateUnary(const asDWORD* pc, AngelScript::asEBCInstr op);
    bool translateComparison(const asDWORD* pc, AngelScript::asEBCInstr op);
    void compareResult(assembler::JumpType greater, assembler::JumpType less);
    bool translateInteger(const asDWORD* pc, AngelScript::asEBCInstr op);
    bool translateDivision(const asDWORD* pc, AngelScript::asEBCInstr op);
    bool translateBranch(size_t word, AngelScript::asEBCInstr op);
    void translateSwitch(size_t word);
    void finishPending();

    // Floating point and conversions (translate_float.cpp). xmm0-xmm2 are scratch within a row, as rax-rdx are.
    bool translateFloat(const asDWORD* pc, AngelScript::asEBCInstr op);
    bool translateFloatArithmetic(const asDWORD* pc, AngelScript::asEBCInstr op);
    bool translateRemainder(const asDWORD* pc, AngelScript::asEBCInstr op);
    bool translateFloatUnary(const asDWORD* pc, AngelScript::asEBCInstr op);
    bool translateFloatComparison(const asDWORD* pc, AngelScript::asEBCInstr op);
    bool translateConversion(const asDWORD* pc, AngelScript::asEBCInstr op);
    bool translateWideConversion(const asDWORD* pc, AngelScript::asEBCInstr op);
    void exitIfZero(Fp p, Xmm divisor, const asDWORD* pc);
    void unsignedToFloat(Fp to, const Mem& d, const Mem& s);

    // Rows' building blocks.
    static Mem var(int offset) { return {frameReg, -4 * offset}; }
    void exitAt(const asDWORD* pc);
    void exitIf(assembler::JumpType type, const asDWORD* pc);
    void setValueLow32();
    void emitJump(assembler::JumpType type, size_t fromWord, size_t targetWord);
    Mem pushSlot(int size);
    size_t pushRunBytes(size_t word) const;
    size_t nextWord(size_t word) const;
    bool isPush(AngelScript::asEBCInstr op) const;

    // Handles, objects and strings: null checks, object variables and the object register, references to
    // variables, handle copies and frees.
    bool translateObject(const asDWORD* pc, AngelScript::asEBCInstr op);
    bool translateNullCheck(const asDWORD* pc, AngelScript::asEBCInstr op);
    bool translateObjectVariable(const asDWORD* pc, AngelScript::asEBCInstr op);
    void translateHandleCopy(const asDWORD* pc, AngelScript::asEBCInstr op);
    void translateFree(const asDWORD* pc);

    // Runtime calls. Before anything that can run a script, raise or free script memory: the context then sees
    // the stack, frame, value register and the current instruction as the interpreter would have them.
    // `pc` is the instruction being translated.
    void storeVmRegisters(const asDWORD* pc);

    asDWORD* bc;
    size_t length;
    bool vmSwitchOption;
    JitCoverage& counts;
    assembler* as = nullptr;
    size_t exitStub = 0;
    bool outsideNative = true;
    int pushRemainder = 0;
    bool switchTranslated = false;
    int unknown = -1;
    size_t currentWord = 0;
    std::vector<int32_t> table;
    std::vector<bool> jumpTarget;
    std::vector<size_t> entries;
    std::multimap<size_t, size_t> pendingJumps;
    const uintptr_t* switchTable;

    // Calls of natives (translate_call.cpp).
public:
    // The engine whose functions the bytecode calls; without it every call is left to the interpreter.
    // `checkDirect` brackets each direct call with the registration's test hook.
    void setNativeCalls(AngelScript::asIScriptEngine* engine, bool checkDirect)
    {
        callEngine = engine;
        checkDirectCalls = checkDirect;
    }

private:
    bool translateCall(const asDWORD* pc, AngelScript::asEBCInstr op);
    // The call of the native `functionId` by the System V rules, the object (if any) on top of the VM stack; false
    // (and nothing written) when it is not marked direct or its signature needs the interpreter.
    bool translateNativeCall(const asDWORD* pc, int functionId, AngelScript::asEBCInstr op);
    bool canCallDirectly(int functionId) const;
    AngelScript::asIScriptEngine* callEngine = nullptr;

    // Allocation, copies, casts, initialisation lists and powers (translate_alloc.cpp).
    bool translateAlloc(const asDWORD* pc, AngelScript::asEBCInstr op);
    bool translateValueAlloc(const asDWORD* pc);
    void translateCopy(const asDWORD* pc);
    bool translateCast(const asDWORD* pc);
    bool translateList(const asDWORD* pc, AngelScript::asEBCInstr op);
    bool translatePower(const asDWORD* pc, AngelScript::asEBCInstr op);
    bool checkDirectCalls = false;
};

// The length in words of the instruction at `pc`, 0 for an opcode this library version does not know.
size_t instructionWords(const AngelScript::asDWORD* pc);
