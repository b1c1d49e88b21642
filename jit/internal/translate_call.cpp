// Calls of registered natives from generated code: CALLSYS and Thiscall1 of a native its registration marked direct,
// by the System V rules, with the arguments read from the VM stack as the interpreter lays them out. Every other
// call (script functions, interfaces, bound imports, function pointers, natives not marked direct, objects by value,
// auto handles, generic natives) and RET leave to the interpreter at the instruction; 2.35 puts a JitEntry after
// each call, where generated code takes over again.
#include <cstddef>
#include <cstring>
#include <iterator>
#include <vector>

#include "jit/internal/bytecode_walk.h"
#include "script/registration.h"

using namespace AngelScript;

namespace {

enum class ArgKind : uint8_t { Int32, Int64, Float, Double, Object };

// One C argument: where it comes from (an offset from the VM stack pointer; `Object` is the object pointer, held in
// r10 by then).
struct CallArg {
    ArgKind kind;
    int32_t offset;
};

// How the result reaches the interpreter's registers, as its system-function call stores it.
enum class ResultKind : uint8_t {
    Whole,  // rax into the whole value register: 8-byte integers, references, void (whatever rax holds)
    Low32,  // eax into the low half of the value register, the high half kept
    Float,  // xmm0's low 32 bits likewise
    Double, // xmm0's low 64 bits
    Handle, // rax into the object register
};

struct CallPlan {
    std::vector<CallArg> args; // in the C order
    uint64_t target = 0;       // the function's address, or for a virtual method the vtable offset
    bool isVirtual = false;
    int64_t thisAdjust = 0;
    bool method = false;
    int32_t popBytes = 0;
    ResultKind result = ResultKind::Whole;
    bool storesObjectType = false; // CALLSYS records the return type for the context; Thiscall1 does not
    asITypeInfo* objectType = nullptr;
};

constexpr Reg intArgRegs[] = {rdi, rsi, rdx, rcx, r8, r9};
constexpr size_t floatArgRegs = 8;
constexpr Reg objectPointer = r10;
constexpr Reg callTarget = r11;

bool takesParams(asIScriptEngine* engine, asIScriptFunction* function, CallPlan& plan, int32_t& offset)
{
    for (asUINT i = 0; i < function->GetParamCount(); ++i) {
        int typeId = 0;
        asDWORD flags = 0;
        if (function->GetParam(i, &typeId, &flags) < 0)
            return false;
        if ((flags & asTM_INOUTREF) || (typeId & asTYPEID_OBJHANDLE)) {
            plan.args.push_back({ArgKind::Int64, offset});
            offset += 8;
            continue;
        }
        if (typeId & asTYPEID_MASK_OBJECT) // an object by value: the engine copies and destroys it
            return false;
        const int size = engine->GetSizeOfPrimitiveType(typeId);
        if (size <= 0)
            return false;
        if (typeId == asTYPEID_FLOAT)
            plan.args.push_back({ArgKind::Float, offset});
        else if (typeId == asTYPEID_DOUBLE)
            plan.args.push_back({ArgKind::Double, offset});
        else
            plan.args.push_back({size == 8 ? ArgKind::Int64 : ArgKind::Int32, offset});
        offset += size == 8 ? 8 : 4; // smaller values take a whole 4-byte slot
    }
    return true;
}

bool takesResult(asIScriptEngine* engine, asIScriptFunction* function, CallPlan& plan)
{
    asDWORD flags = 0;
    const int typeId = function->GetReturnTypeId(&flags);
    plan.objectType = typeId == asTYPEID_VOID ? nullptr : engine->GetTypeInfoById(typeId);
    if ((flags & asTM_INOUTREF) || typeId == asTYPEID_VOID) {
        plan.result = ResultKind::Whole;
        return true;
    }
    if (typeId & asTYPEID_OBJHANDLE) {
        plan.result = ResultKind::Handle;
        return true;
    }
    if (typeId & asTYPEID_MASK_OBJECT) // returned by value, on the stack or in memory
        return false;
    if (typeId == asTYPEID_FLOAT)
        plan.result = ResultKind::Float;
    else if (typeId == asTYPEID_DOUBLE)
        plan.result = ResultKind::Double;
    else
        plan.result = engine->GetSizeOfPrimitiveType(typeId) == 8 ? ResultKind::Whole : ResultKind::Low32;
    return true;
}

// The Itanium member pointer: the address, or the vtable offset plus one when its low bit is set; then the
// this-adjustment.
void takeTarget(const NativeCallRecord& record, CallPlan& plan)
{
    uint64_t words[2] = {};
    static_assert(sizeof record.func.ptr >= sizeof words);
    std::memcpy(words, &record.func.ptr, sizeof words);
    plan.target = words[0];
    if (record.callConv == asCALL_THISCALL) {
        plan.isVirtual = (words[0] & 1) != 0;
        if (plan.isVirtual)
            plan.target = words[0] - 1;
        plan.thisAdjust = int64_t(words[1]);
    }
}

// A constructor (`op` ALLOC) takes the new object as a method does, though the engine keeps no object type on it.
bool planCall(asIScriptEngine* engine, int functionId, asEBCInstr op, CallPlan& plan)
{
    asIScriptFunction* function = engine->GetFunctionById(functionId);
    if (!function)
        return false;
    const NativeCallRecord* record = findNativeCallRecord(function);
    if (!record || !record->direct || record->func.flag == 1)
        return false;
    const asDWORD conv = record->callConv;
    if (conv != asCALL_CDECL && conv != asCALL_CDECL_OBJFIRST && conv != asCALL_CDECL_OBJLAST &&
        conv != asCALL_THISCALL)
        return false;
    plan.method = conv != asCALL_CDECL;
    if (plan.method != (op == asBC_ALLOC || function->GetObjectType() != nullptr))
        return false;
    int32_t offset = plan.method ? 8 : 0; // the object pointer lies on top
    if (plan.method && conv != asCALL_CDECL_OBJLAST)
        plan.args.push_back({ArgKind::Object, 0});
    if (!takesParams(engine, function, plan, offset))
        return false;
    if (conv == asCALL_CDECL_OBJLAST)
        plan.args.push_back({ArgKind::Object, 0});
    plan.popBytes = offset;
    if (!takesResult(engine, function, plan))
        return false;
    if (op == asBC_Thiscall1) // the value register takes the returned pointer whole, the object type stays
        plan.result = ResultKind::Whole;
    plan.storesObjectType = op != asBC_Thiscall1;
    takeTarget(*record, plan);
    return true;
}

void loadIntArg(assembler& as, Reg dst, const CallArg& arg)
{
    if (arg.kind == ArgKind::Object)
        as.mov(Width::b64, dst, objectPointer);
    else
        as.mov(arg.kind == ArgKind::Int64 ? Width::b64 : Width::b32, dst, Mem{stackReg, arg.offset});
}

// Register arguments straight from the VM stack; the rest into 8-byte stack slots in order, the block padded so
// that rsp stays 16-aligned at the call. Returns the bytes reserved below rsp.
int32_t placeArgs(assembler& as, const CallPlan& plan)
{
    std::vector<const CallArg*> onStack;
    size_t ints = 0, floats = 0;
    for (const CallArg& arg : plan.args) {
        const bool isFloat = arg.kind == ArgKind::Float || arg.kind == ArgKind::Double;
        if (isFloat && floats < floatArgRegs) {
            const uint8_t xmm = uint8_t(floats++);
            if (arg.kind == ArgKind::Float)
                as.movs(Fp::f32, Xmm(xmm), Mem{stackReg, arg.offset});
            else
                as.movs(Fp::f64, Xmm(xmm), Mem{stackReg, arg.offset});
        } else if (!isFloat && ints < std::size(intArgRegs)) {
            loadIntArg(as, intArgRegs[ints++], arg);
        } else {
            onStack.push_back(&arg);
        }
    }
    const int32_t reserved = int32_t((onStack.size() + 1) / 2 * 16);
    if (reserved == 0)
        return 0;
    as.alu(assembler::Sub, Width::b64, rsp, reserved);
    for (size_t i = 0; i < onStack.size(); ++i) {
        const CallArg& arg = *onStack[i];
        ArgKind bits = arg.kind; // a float travels as its bits
        if (bits == ArgKind::Float)
            bits = ArgKind::Int32;
        else if (bits == ArgKind::Double)
            bits = ArgKind::Int64;
        loadIntArg(as, rax, {bits, arg.offset});
        as.mov(Width::b64, Mem{rsp, int32_t(8 * i)}, rax);
    }
    return reserved;
}

} // namespace

bool BytecodeWalk::translateCall(const asDWORD* pc, asEBCInstr op)
{
    if (op != asBC_CALLSYS && op != asBC_Thiscall1)
        return false;
    return translateNativeCall(pc, asBC_INTARG(pc), op);
}

bool BytecodeWalk::canCallDirectly(int functionId) const
{
    CallPlan plan;
    return callEngine && planCall(callEngine, functionId, asBC_ALLOC, plan);
}

// `op` is ALLOC for the constructor it calls: the interpreter calls that as a system function too, which records
// the (void) return type.
bool BytecodeWalk::translateNativeCall(const asDWORD* pc, int functionId, asEBCInstr op)
{
    if (!callEngine)
        return false;
    CallPlan plan;
    if (!planCall(callEngine, functionId, op, plan))
        return false;
    if (plan.method) { // a null object is the interpreter's exception, raised before the call
        as->mov(Width::b64, objectPointer, Mem{stackReg});
        as->test(Width::b64, objectPointer, objectPointer);
        exitIf(assembler::Equal, pc);
    }
    storeVmRegisters(pc);
    if (checkDirectCalls)
        as->emitHelperCall(reinterpret_cast<const void*>(&enterDirectNativeCall));
    if (plan.method) { // reloaded: the hook's call may have used r10
        as->mov(Width::b64, objectPointer, Mem{stackReg});
        if (plan.thisAdjust != 0)
            as->lea(objectPointer, Mem{objectPointer, int32_t(plan.thisAdjust)});
    }
    if (plan.isVirtual) {
        as->mov(Width::b64, callTarget, Mem{objectPointer});
        as->mov(Width::b64, callTarget, Mem{callTarget, int32_t(plan.target)});
    } else {
        as->movImm(callTarget, plan.target);
    }
    const int32_t reserved = placeArgs(*as, plan);
    as->call(callTarget);
    if (reserved != 0)
        as->alu(assembler::Add, Width::b64, rsp, reserved);
    as->alu(assembler::Add, Width::b64, stackReg, plan.popBytes);
    switch (plan.result) {
    case ResultKind::Whole: as->mov(Width::b64, valueReg, rax); break;
    case ResultKind::Low32:
        as->mov(Width::b32, rax, rax); // clears rax's high half for the merge
        setValueLow32();
        break;
    case ResultKind::Float:
        as->movd(Width::b32, rax, xmm0);
        setValueLow32();
        break;
    case ResultKind::Double: as->movd(Width::b64, valueReg, xmm0); break;
    case ResultKind::Handle:
        as->mov(Width::b64, Mem{registersReg, int32_t(offsetof(asSVMRegisters, objectRegister))}, rax);
        break;
    }
    if (plan.storesObjectType) {
        as->movImm(rax, uint64_t(reinterpret_cast<uintptr_t>(plan.objectType)));
        as->mov(Width::b64, Mem{registersReg, int32_t(offsetof(asSVMRegisters, objectType))}, rax);
    }
    if (checkDirectCalls)
        as->emitHelperCall(reinterpret_cast<const void*>(&leaveDirectNativeCall));
    return true;
}
