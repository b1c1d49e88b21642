// Handle and object rows: null checks, the object register, object variables and references to them, `this` and
// member addresses, handle copies and frees. Reference counts change only through the engine's public
// AddRefScriptObject/ReleaseScriptObject, called through the small routines below.
#include "jit/internal/bytecode_walk.h"

#include <cstddef>
#include <cstring>

using namespace AngelScript;

namespace {

short sword0(const asDWORD* pc) { return asBC_SWORDARG0(pc); }
short sword1(const asDWORD* pc) { return asBC_SWORDARG1(pc); }
// A stack slot's index counted in 4-byte words up from the stack pointer (an unsigned argument).
int32_t slotBytes(const asDWORD* pc) { return 4 * int32_t(asBC_WORDARG0(pc)); }

// The object type of REFCPY, RefCpyV and FREE: the pointer argument after the first word.
asITypeInfo* typeArg(const asDWORD* pc)
{
    asPWORD value;
    std::memcpy(&value, pc + 1, sizeof value); // only 4-byte aligned in the bytecode
    return reinterpret_cast<asITypeInfo*>(value);
}

// Called from generated code with the VM registers stored, so that a release which runs a script class's
// destructor nests its run below the live stack. The new reference is taken before the old one goes: when both are
// the same object, releasing first could end it. The destination is written after the release, as the interpreter
// does, so a destructor that reads it still sees the old handle.
void copyHandle(asIScriptEngine* engine, void* destination, void* source, asITypeInfo* type) noexcept
{
    void* old;
    std::memcpy(&old, destination, sizeof old); // a variable is only 4-byte aligned on the VM stack
    engine->AddRefScriptObject(source, type);   // both ignore a null object
    engine->ReleaseScriptObject(old, type);
    std::memcpy(destination, &source, sizeof source);
}

// A handle's release, or a value object's destructor and free: as the interpreter's FREE, on a non-null object.
void freeObject(asIScriptEngine* engine, void* object, asITypeInfo* type) noexcept
{
    engine->ReleaseScriptObject(object, type);
}

// A variable's address from the index that VAR pushed into a stack slot: fp - 4 * index, into rcx.
void variableFromSlot(assembler& as, Reg frame, const Mem& slot, bool indexIs32Bits)
{
    if (indexIs32Bits) // GETREF reads the index as an int, GETOBJ and GETOBJREF as a whole pointer-sized word
        as.movsx(Width::b32, Width::b64, rax, slot);
    else
        as.mov(Width::b64, rax, slot);
    as.shift(assembler::Shl, Width::b64, rax, 2);
    as.mov(Width::b64, rcx, frame);
    as.alu(assembler::Sub, Width::b64, rcx, rax);
}

} // namespace

bool BytecodeWalk::translateObject(const asDWORD* pc, asEBCInstr op)
{
    switch (op) {
    case asBC_REFCPY:
    case asBC_RefCpyV: translateHandleCopy(pc, op); return true;
    case asBC_FREE: translateFree(pc); return true;
    default: return translateNullCheck(pc, op) || translateObjectVariable(pc, op);
    }
}

// The non-null path runs on; a null leaves at the instruction, where the interpreter raises "Null pointer access"
// with its own line.
bool BytecodeWalk::translateNullCheck(const asDWORD* pc, asEBCInstr op)
{
    switch (op) {
    case asBC_CHKREF: as->mov(Width::b64, rax, Mem{stackReg}); break; // the pointer on top of the stack
    case asBC_ChkRefS: // the handle the reference on top of the stack points at
        as->mov(Width::b64, rax, Mem{stackReg});
        as->mov(Width::b64, rax, Mem{rax});
        break;
    case asBC_ChkNullV: as->mov(Width::b64, rax, var(sword0(pc))); break;
    case asBC_ChkNullS: as->mov(Width::b64, rax, Mem{stackReg, slotBytes(pc)}); break;
    default: return false;
    }
    as->test(Width::b64, rax, rax);
    exitIf(assembler::Equal, pc);
    return true;
}

bool BytecodeWalk::translateObjectVariable(const asDWORD* pc, asEBCInstr op)
{
    const Mem objectRegister{registersReg, int32_t(offsetof(asSVMRegisters, objectRegister))};
    switch (op) {
    case asBC_LOADOBJ: // the variable's object moves into the object register, whose type is cleared
        as->mov(Width::b64, rax, var(sword0(pc)));
        as->mov(Width::b64, objectRegister, rax);
        as->mov(Width::b64, Mem{registersReg, int32_t(offsetof(asSVMRegisters, objectType))}, 0);
        as->mov(Width::b64, var(sword0(pc)), 0);
        return true;
    case asBC_STOREOBJ: // and back: the object register is cleared
        as->mov(Width::b64, rax, objectRegister);
        as->mov(Width::b64, var(sword0(pc)), rax);
        as->mov(Width::b64, objectRegister, 0);
        return true;
    case asBC_GETOBJ: // the slot's variable index becomes the variable's object, which moves out of the variable
    case asBC_GETOBJREF: // the same, but the variable keeps its object
        variableFromSlot(*as, frameReg, Mem{stackReg, slotBytes(pc)}, false);
        as->mov(Width::b64, rdx, Mem{rcx});
        as->mov(Width::b64, Mem{stackReg, slotBytes(pc)}, rdx);
        if (op == asBC_GETOBJ)
            as->mov(Width::b64, Mem{rcx}, 0);
        return true;
    case asBC_GETREF: // the slot's variable index becomes the variable's address
        variableFromSlot(*as, frameReg, Mem{stackReg, slotBytes(pc)}, true);
        as->mov(Width::b64, Mem{stackReg, slotBytes(pc)}, rcx);
        return true;
    case asBC_LoadThisR: // the address of a member of `this` (variable 0) into the value register
    case asBC_LoadRObjR: // of a member of the object in a variable
        as->mov(Width::b64, rax, op == asBC_LoadThisR ? var(0) : var(sword0(pc)));
        as->test(Width::b64, rax, rax);
        exitIf(assembler::Equal, pc); // the interpreter raises "Null pointer access"
        as->lea(valueReg, Mem{rax, op == asBC_LoadThisR ? int32_t(sword0(pc)) : int32_t(sword1(pc))});
        return true;
    case asBC_LoadVObjR: // of a member of a value object held in the variable itself
        as->lea(valueReg, Mem{frameReg, -4 * sword0(pc) + sword1(pc)});
        return true;
    default: return false;
    }
}

// REFCPY pops the destination's address and leaves the handle on the stack; RefCpyV copies it into a variable.
void BytecodeWalk::translateHandleCopy(const asDWORD* pc, asEBCInstr op)
{
    asITypeInfo* const type = typeArg(pc);
    if (op == asBC_REFCPY) {
        as->mov(Width::b64, rsi, Mem{stackReg});
        as->alu(assembler::Add, Width::b64, stackReg, 8);
    } else {
        as->lea(rsi, var(sword0(pc)));
    }
    as->mov(Width::b64, rdx, Mem{stackReg});
    const asDWORD flags = type->GetFlags();
    if (!(flags & asOBJ_REF) || (flags & asOBJ_NOCOUNT)) {
        // A value object's address (the compiler copies those too) or an uncounted handle: the interpreter only
        // copies the pointer. The public release would destroy and free a value object.
        as->mov(Width::b64, Mem{rsi}, rdx);
        return;
    }
    storeVmRegisters(pc); // after the pop: a destructor run by the release nests below this stack pointer
    as->movImm(rdi, uint64_t(reinterpret_cast<uintptr_t>(type->GetEngine())));
    as->movImm(rcx, uint64_t(reinterpret_cast<uintptr_t>(type)));
    as->emitHelperCall(reinterpret_cast<const void*>(&copyHandle));
}

// A release can run a script class's destructor (or free script memory), so the registers are stored first.
void BytecodeWalk::translateFree(const asDWORD* pc)
{
    asITypeInfo* const type = typeArg(pc);
    as->mov(Width::b64, rsi, var(sword0(pc)));
    as->test(Width::b64, rsi, rsi);
    const size_t empty = as->jumpShort(assembler::Equal);
    storeVmRegisters(pc);
    as->movImm(rdi, uint64_t(reinterpret_cast<uintptr_t>(type->GetEngine())));
    as->movImm(rdx, uint64_t(reinterpret_cast<uintptr_t>(type)));
    as->emitHelperCall(reinterpret_cast<const void*>(&freeObject));
    as->mov(Width::b64, var(sword0(pc)), 0);
    as->patchShort(empty);
}
