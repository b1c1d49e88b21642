// Allocation and the instructions around it: ALLOC of a registered value type, COPY of a value object, Cast of a
// script object's handle, the buffers of initialisation lists and the powers. What needs the context's private
// state (a script object's construction, an exception's raising) leaves to the interpreter at the instruction,
// which then does it all itself: every exit below happens before the row has changed anything the interpreter
// would see.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <type_traits>

#include "jit/internal/bytecode_walk.h"

using namespace AngelScript;

namespace {

short sword0(const asDWORD* pc) { return asBC_SWORDARG0(pc); }
short sword1(const asDWORD* pc) { return asBC_SWORDARG1(pc); }
short sword2(const asDWORD* pc) { return asBC_SWORDARG2(pc); }

template <class T>
T load(const void* at)
{
    T value;
    std::memcpy(&value, at, sizeof value); // variables and bytecode arguments are only 4-byte aligned
    return value;
}

template <class T>
void store(void* at, T value)
{
    std::memcpy(at, &value, sizeof value);
}

// The routines below are called from generated code; none allocates but where the instruction itself does, none
// takes a lock, none runs a script or raises.

// The buffer of an initialisation list, cleared for the handles the list will hold, from the allocator the
// interpreter's buffers come from (the engine frees it with the list's FREE). Null leaves the instruction to the
// interpreter.
void* newListBuffer(size_t bytes) noexcept
{
    void* buffer = asAllocMem(bytes);
    if (buffer)
        std::memset(buffer, 0, bytes);
    return buffer;
}

// As the engine sizes a value object on the heap: whole 4-byte words, at least one (a copy by words or a result
// stored as a word must stay inside it).
void* newValueObject(size_t bytes) noexcept { return asAllocMem(bytes < 4 ? 4 : (bytes + 3) & ~size_t(3)); }

void* copyValue(void* destination, const void* source, size_t bytes) noexcept
{
    return std::memcpy(destination, source, bytes);
}

// Cast: a script object whose class derives from or implements the target type goes into the object register
// with a new reference (and no object type: the register then holds a handle the script owns, as the interpreter
// leaves it); anything else leaves the register as it is, which the compiler has cleared.
void castObject(asSVMRegisters* registers, const void* handleAddress, asITypeInfo* to) noexcept
{
    if (!handleAddress)
        return;
    auto* object = load<asIScriptObject*>(handleAddress);
    if (!object)
        return;
    asITypeInfo* from = object->GetObjectType();
    if (!from->Implements(to) && !from->DerivesFrom(to))
        return;
    registers->objectType = nullptr;
    registers->objectRegister = object;
    object->AddRef();
}

// |base| ** exponent when it is at most `limit`, by squaring; false when it is larger.
bool magnitudePower(uint64_t base, uint64_t exponent, uint64_t limit, uint64_t& result)
{
    uint64_t product = 1;
    while (exponent != 0) {
        if ((exponent & 1) && (__builtin_mul_overflow(product, base, &product) || product > limit))
            return false;
        exponent >>= 1;
        // A base past the limit still to be multiplied in (it is at least 2 here) makes the product pass it too.
        if (exponent != 0 && (__builtin_mul_overflow(base, base, &base) || base > limit))
            return false;
    }
    result = product;
    return true;
}

// The largest base whose power the library gives for 64-bit integers, by exponent from 2 (beyond the table only
// 0 and ±1 are given). Measured on the library itself: it refuses some powers that fit, from 3 ** 40 as a uint64
// to 2147483648 ** 2 as an int64, and its exception must stay. A negative base has the same limit as its
// magnitude. The 32-bit powers are given exactly where they fit.
constexpr uint64_t int64MaxBase[] = {
    2147483647, 1664510, 46340, 5404, 1290, 463, 215, 118, 73, 49, 35, 27, 21, 17, 14, 12, 10, 9, 8, 7, 7, 6,
    5, 5, 5, 4, 4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    2, 2, 2, // exponents 2 to 62
};
constexpr uint64_t uint64MaxBase[] = {
    3037000499, 2097152, 55108, 6208, 1448, 511, 234, 128, 78, 52, 38, 28, 22, 18, 15, 13, 11, 9, 8, 8, 7, 6,
    6, 5, 5, 5, 4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 3, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    2, 2, 2, 2, // exponents 2 to 63
};

template <class Int>
uint64_t largestBase(uint64_t exponent)
{
    if (exponent < 2)
        return std::numeric_limits<uint64_t>::max();
    if constexpr (sizeof(Int) == 8) {
        const auto& table = std::is_signed_v<Int> ? int64MaxBase : uint64MaxBase;
        const size_t entries = std::is_signed_v<Int> ? std::size(int64MaxBase) : std::size(uint64MaxBase);
        return exponent - 2 < entries ? table[exponent - 2] : 1;
    }
    return std::numeric_limits<uint64_t>::max();
}

// The integer powers the library gives, exactly. Everything else stays with the interpreter, which raises its
// overflow or domain exception or gives its own value: 0 ** 0, a negative exponent, a result out of range (and
// the one in range only for a negative base, the most negative value itself), a base past the table above. Each
// returns 0 to leave.
template <class Int>
int integerPower(void* destination, const void* baseAt, const void* exponentAt) noexcept
{
    using Magnitude = std::make_unsigned_t<Int>;
    const Int base = load<Int>(baseAt);
    const Int exponent = load<Int>(exponentAt);
    if (base == 0 && exponent == 0)
        return 0;
    bool negative = false;
    uint64_t magnitude = uint64_t(base);
    if constexpr (std::is_signed_v<Int>) {
        if (exponent < 0)
            return 0;
        negative = base < 0 && (exponent & 1) != 0;
        if (base < 0)
            magnitude = uint64_t(0) - uint64_t(int64_t(base));
    }
    if (magnitude > largestBase<Int>(uint64_t(exponent)))
        return 0;
    uint64_t result = 0;
    if (!magnitudePower(magnitude, uint64_t(exponent), uint64_t(std::numeric_limits<Int>::max()), result))
        return 0;
    store<Int>(destination, Int(negative ? Magnitude(0) - Magnitude(result) : Magnitude(result)));
    return 1;
}

// The library's powf/pow; +inf is the interpreter's overflow, which it raises after storing the same value.
int floatPower(void* destination, const void* baseAt, const void* exponentAt) noexcept
{
    const float result = std::pow(load<float>(baseAt), load<float>(exponentAt));
    if (result == float(HUGE_VAL))
        return 0;
    store(destination, result);
    return 1;
}

int doublePower(void* destination, const void* baseAt, const void* exponentAt) noexcept
{
    const double result = std::pow(load<double>(baseAt), load<double>(exponentAt));
    if (result == HUGE_VAL)
        return 0;
    store(destination, result);
    return 1;
}

int doubleIntPower(void* destination, const void* baseAt, const void* exponentAt) noexcept
{
    const double result = std::pow(load<double>(baseAt), double(load<int32_t>(exponentAt)));
    if (result == HUGE_VAL)
        return 0;
    store(destination, result);
    return 1;
}

} // namespace

bool BytecodeWalk::translateAlloc(const asDWORD* pc, asEBCInstr op)
{
    switch (op) {
    case asBC_ALLOC: return translateValueAlloc(pc);
    case asBC_COPY: translateCopy(pc); return true;
    case asBC_Cast: return translateCast(pc);
    default: return translateList(pc, op) || translatePower(pc, op);
    }
}

// ALLOC of a registered value type: the memory from the engine's allocator (the engine frees it with the object),
// then the constructor, when it has one, by a direct call with the new object on top of the arguments; then the
// variable address under them receives the object. A script object's construction is a script call, and any
// constructor not marked direct may raise: both stay with the interpreter.
bool BytecodeWalk::translateValueAlloc(const asDWORD* pc)
{
    auto* type = reinterpret_cast<asITypeInfo*>(load<asPWORD>(pc + 1));
    const int constructor = asBC_INTARG(pc + 2);
    if (!(type->GetFlags() & asOBJ_VALUE) || (type->GetFlags() & asOBJ_SCRIPT_OBJECT))
        return false;
    if (constructor != 0 && !canCallDirectly(constructor))
        return false;
    as->movImm(rdi, type->GetSize());
    as->emitHelperCall(reinterpret_cast<const void*>(&newValueObject));
    as->test(Width::b64, rax, rax);
    exitIf(assembler::Equal, pc); // nothing taken yet: the interpreter allocates again and reports the failure
    as->mov(Width::b64, r15, rax);
    if (constructor != 0) {
        as->alu(assembler::Sub, Width::b64, stackReg, 8);
        as->mov(Width::b64, Mem{stackReg}, r15);
        if (!translateNativeCall(pc, constructor, asBC_ALLOC)) // planned above: it cannot refuse now
            throw EncodingError("ALLOC's constructor refused after its plan");
    }
    as->mov(Width::b64, rax, Mem{stackReg});
    as->alu(assembler::Add, Width::b64, stackReg, 8);
    as->test(Width::b64, rax, rax);
    const size_t noVariable = as->jumpShort(assembler::Equal);
    as->mov(Width::b64, Mem{rax}, r15);
    as->patchShort(noVariable);
    return true;
}

// COPY pops the destination and leaves it in place of the source. A null on either side leaves with the stack
// untouched: the interpreter raises "Null pointer access" there.
void BytecodeWalk::translateCopy(const asDWORD* pc)
{
    as->mov(Width::b64, rdi, Mem{stackReg});
    as->test(Width::b64, rdi, rdi);
    exitIf(assembler::Equal, pc);
    as->mov(Width::b64, rsi, Mem{stackReg, 8});
    as->test(Width::b64, rsi, rsi);
    exitIf(assembler::Equal, pc);
    as->movImm(rdx, 4 * uint64_t(asBC_WORDARG0(pc)));
    as->emitHelperCall(reinterpret_cast<const void*>(&copyValue));
    as->alu(assembler::Add, Width::b64, stackReg, 8);
    as->mov(Width::b64, Mem{stackReg}, rax);
}

// Cast pops the address of the handle to cast; the target type is resolved once here.
bool BytecodeWalk::translateCast(const asDWORD* pc)
{
    asITypeInfo* const to = callEngine ? callEngine->GetTypeInfoById(int(asBC_DWORDARG(pc))) : nullptr;
    if (!to)
        return false;
    as->mov(Width::b64, rdi, registersReg);
    as->mov(Width::b64, rsi, Mem{stackReg});
    as->movImm(rdx, uint64_t(reinterpret_cast<uintptr_t>(to)));
    as->emitHelperCall(reinterpret_cast<const void*>(&castObject));
    as->alu(assembler::Add, Width::b64, stackReg, 8);
    return true;
}

// Initialisation lists: a buffer in a variable, filled through offsets into it before the list's constructor or
// factory gets it.
bool BytecodeWalk::translateList(const asDWORD* pc, asEBCInstr op)
{
    if (op != asBC_AllocMem && op != asBC_SetListSize && op != asBC_SetListType && op != asBC_PshListElmnt)
        return false;
    const asDWORD offset = asBC_DWORDARG(pc); // only these have the argument: another may be the last word
    switch (op) {
    case asBC_AllocMem:
        as->movImm(rdi, offset); // the size
        as->emitHelperCall(reinterpret_cast<const void*>(&newListBuffer));
        as->test(Width::b64, rax, rax);
        exitIf(assembler::Equal, pc);
        as->mov(Width::b64, var(sword0(pc)), rax);
        return true;
    case asBC_SetListSize: // the element count, or the type id of a `?` element, at an offset into the buffer
    case asBC_SetListType:
        if (offset > asDWORD(std::numeric_limits<int32_t>::max()))
            return false;
        as->mov(Width::b64, rax, var(sword0(pc)));
        as->mov(Width::b32, Mem{rax, int32_t(offset)}, int32_t(pc[2]));
        return true;
    case asBC_PshListElmnt: // the address of an element in the buffer
        if (offset > asDWORD(std::numeric_limits<int32_t>::max()))
            return false;
        as->mov(Width::b64, rax, var(sword0(pc)));
        as->lea(rax, Mem{rax, int32_t(offset)});
        as->alu(assembler::Sub, Width::b64, stackReg, 8);
        as->mov(Width::b64, Mem{stackReg}, rax);
        return true;
    default: return false;
    }
}

// dst = base ** exponent over three variables; a routine's 0 leaves to the interpreter at the instruction.
bool BytecodeWalk::translatePower(const asDWORD* pc, asEBCInstr op)
{
    const void* routine = nullptr;
    switch (op) {
    case asBC_POWi: routine = reinterpret_cast<const void*>(&integerPower<int32_t>); break;
    case asBC_POWu: routine = reinterpret_cast<const void*>(&integerPower<uint32_t>); break;
    case asBC_POWi64: routine = reinterpret_cast<const void*>(&integerPower<int64_t>); break;
    case asBC_POWu64: routine = reinterpret_cast<const void*>(&integerPower<uint64_t>); break;
    case asBC_POWf: routine = reinterpret_cast<const void*>(&floatPower); break;
    case asBC_POWd: routine = reinterpret_cast<const void*>(&doublePower); break;
    case asBC_POWdi: routine = reinterpret_cast<const void*>(&doubleIntPower); break;
    default: return false;
    }
    as->lea(rdi, var(sword0(pc)));
    as->lea(rsi, var(sword1(pc)));
    as->lea(rdx, var(sword2(pc)));
    as->emitHelperCall(routine);
    as->test(Width::b32, rax, rax);
    exitIf(assembler::Equal, pc);
    return true;
}
