// Floating-point rows: float and double arithmetic, comparisons, increments and every conversion between them and
// the integers, in SSE2. The interpreter is C++ compiled by gcc for x86-64, so its float code is these same scalar
// SSE2 instructions; each row uses the instruction gcc gives the interpreter's expression, which makes the results
// equal bit for bit (NaN payloads and signed zeros included). Divisions the interpreter refuses leave to it.
#include "jit/internal/bytecode_walk.h"

#include <cmath>

using namespace AngelScript;

namespace {

short sword0(const asDWORD* pc) { return asBC_SWORDARG0(pc); }
short sword1(const asDWORD* pc) { return asBC_SWORDARG1(pc); }
short sword2(const asDWORD* pc) { return asBC_SWORDARG2(pc); }

constexpr uint32_t floatOne = 0x3F800000;
constexpr uint64_t doubleOne = 0x3FF0000000000000;

struct ArithmeticRow {
    asEBCInstr op;
    Fp precision;
    assembler::SseOp sse;
};

// d = a op b; the divisions first check their divisor.
const ArithmeticRow arithmeticRows[] = {
    {asBC_ADDf, Fp::f32, assembler::SseAdd}, {asBC_SUBf, Fp::f32, assembler::SseSub},
    {asBC_MULf, Fp::f32, assembler::SseMul}, {asBC_DIVf, Fp::f32, assembler::SseDiv},
    {asBC_ADDd, Fp::f64, assembler::SseAdd}, {asBC_SUBd, Fp::f64, assembler::SseSub},
    {asBC_MULd, Fp::f64, assembler::SseMul}, {asBC_DIVd, Fp::f64, assembler::SseDiv},
};

// d = a op c, the float constant c in the instruction's third word.
const ArithmeticRow constantRows[] = {
    {asBC_ADDIf, Fp::f32, assembler::SseAdd},
    {asBC_SUBIf, Fp::f32, assembler::SseSub},
    {asBC_MULIf, Fp::f32, assembler::SseMul},
};

// The interpreter calls the C library's remainder; fmod is exact, so any correct one gives its bits.
float floatRemainder(float a, float b) { return std::fmod(a, b); }
double doubleRemainder(double a, double b) { return std::fmod(a, b); }

} // namespace

bool BytecodeWalk::translateFloat(const asDWORD* pc, asEBCInstr op)
{
    return translateFloatArithmetic(pc, op) || translateFloatUnary(pc, op) || translateFloatComparison(pc, op) ||
           translateConversion(pc, op) || translateWideConversion(pc, op);
}

bool BytecodeWalk::translateFloatArithmetic(const asDWORD* pc, asEBCInstr op)
{
    for (const ArithmeticRow& row : arithmeticRows) {
        if (row.op != op)
            continue;
        const Mem d = var(sword0(pc)), a = var(sword1(pc)), b = var(sword2(pc));
        as->movs(row.precision, xmm1, b);
        if (row.sse == assembler::SseDiv)
            exitIfZero(row.precision, xmm1, pc);
        as->movs(row.precision, xmm0, a);
        as->sse(row.sse, row.precision, xmm0, xmm1);
        as->movs(row.precision, d, xmm0);
        return true;
    }
    for (const ArithmeticRow& row : constantRows) {
        if (row.op != op)
            continue;
        as->movImm(rax, pc[2]);
        as->movd(Width::b32, xmm1, rax);
        as->movs(Fp::f32, xmm0, var(sword1(pc)));
        as->sse(row.sse, Fp::f32, xmm0, xmm1);
        as->movs(Fp::f32, var(sword0(pc)), xmm0);
        return true;
    }
    return translateRemainder(pc, op);
}

// d = fmod(a, b) through the C library.
bool BytecodeWalk::translateRemainder(const asDWORD* pc, asEBCInstr op)
{
    if (op != asBC_MODf && op != asBC_MODd)
        return false;
    // Nothing of the script's state lives in caller-saved registers, and rsp is 16-aligned in generated code.
    const Fp p = op == asBC_MODf ? Fp::f32 : Fp::f64;
    as->movs(p, xmm1, var(sword2(pc)));
    exitIfZero(p, xmm1, pc);
    as->movs(p, xmm0, var(sword1(pc)));
    if (p == Fp::f32)
        as->emitHelperCall(reinterpret_cast<const void*>(&floatRemainder));
    else
        as->emitHelperCall(reinterpret_cast<const void*>(&doubleRemainder));
    as->movs(p, var(sword0(pc)), xmm0);
    return true;
}

// The interpreter raises "Divide by zero" when `divider == 0`: for +0 and -0, not for a NaN (which compares
// unordered, and sets ZF as equality does: PF tells them apart).
void BytecodeWalk::exitIfZero(Fp p, Xmm divisor, const asDWORD* pc)
{
    as->xorps(xmm2, xmm2);
    as->ucomis(p, divisor, xmm2);
    const size_t unordered = as->jumpShort(assembler::Parity);
    exitIf(assembler::Equal, pc);
    as->patchShort(unordered);
}

// Negation flips the sign bit alone, as gcc's `-x` does (a NaN's sign too); increments add or subtract 1 in the
// operand's precision through the address in the value register.
bool BytecodeWalk::translateFloatUnary(const asDWORD* pc, asEBCInstr op)
{
    switch (op) {
    case asBC_NEGf: as->alu(assembler::Xor, Width::b32, var(sword0(pc)), INT32_MIN); return true;
    case asBC_NEGd: { // the sign is the top bit of the variable's highest byte
        Mem top = var(sword0(pc));
        top.disp += 7;
        as->alu(assembler::Xor, Width::b8, top, -128);
        return true;
    }
    case asBC_INCf:
    case asBC_DECf:
    case asBC_INCd:
    case asBC_DECd: break;
    default: return false;
    }
    const Fp p = op == asBC_INCf || op == asBC_DECf ? Fp::f32 : Fp::f64;
    as->movImm(rax, p == Fp::f32 ? floatOne : doubleOne);
    as->movd(p == Fp::f32 ? Width::b32 : Width::b64, xmm1, rax);
    as->movs(p, xmm0, Mem{valueReg});
    as->sse(op == asBC_INCf || op == asBC_INCd ? assembler::SseAdd : assembler::SseSub, p, xmm0, xmm1);
    as->movs(p, Mem{valueReg}, xmm0);
    return true;
}

// 2.35's interpreter compares the values (not their difference, so +inf against +inf is equal): 0 when equal, -1
// when less, 1 otherwise, which includes a NaN on either side. `ucomis b, a` sets CF for b < a or unordered (the
// "1" cases) and "above" only for b > a, that is a < b.
bool BytecodeWalk::translateFloatComparison(const asDWORD* pc, asEBCInstr op)
{
    switch (op) {
    case asBC_CMPf:
    case asBC_CMPd: {
        const Fp p = op == asBC_CMPf ? Fp::f32 : Fp::f64;
        as->movs(p, xmm0, var(sword1(pc)));
        as->ucomis(p, xmm0, var(sword0(pc)));
        break;
    }
    case asBC_CMPIf: // the constant is the second word
        as->movImm(rax, pc[1]);
        as->movd(Width::b32, xmm0, rax);
        as->ucomis(Fp::f32, xmm0, var(sword0(pc)));
        break;
    default: return false;
    }
    compareResult(assembler::Below, assembler::Above);
    return true;
}

// Conversions within 32 bits and from 32 to 64 bits. In place (one argument) or d = convert(s).
bool BytecodeWalk::translateConversion(const asDWORD* pc, asEBCInstr op)
{
    const Mem d = var(sword0(pc));
    const auto source = [&] { return asBCInfo[op].type == asBCTYPE_rW_ARG ? d : var(sword1(pc)); };
    switch (op) {
    case asBC_iTOf:
    case asBC_iTOd: {
        const Fp to = op == asBC_iTOf ? Fp::f32 : Fp::f64;
        as->cvtsi2s(to, Width::b32, xmm0, source());
        as->movs(to, d, xmm0);
        return true;
    }
    case asBC_uTOf:
    case asBC_uTOd: { // gcc widens the unsigned value (a 32-bit load zero-extends) and converts it as signed
        const Fp to = op == asBC_uTOf ? Fp::f32 : Fp::f64;
        as->mov(Width::b32, rax, source());
        as->cvtsi2s(to, Width::b64, xmm0, rax);
        as->movs(to, d, xmm0);
        return true;
    }
    // The interpreter converts to unsigned through int ("asUINT(int(f))"): values from 2^31 on, NaN and the
    // infinities give 0x80000000, which is what our build of it gives for that undefined conversion; negative
    // values wrap (-1.0 gives 0xFFFFFFFF).
    case asBC_fTOi:
    case asBC_fTOu:
    case asBC_dTOi:
    case asBC_dTOu:
        as->cvtts2si(op == asBC_fTOi || op == asBC_fTOu ? Fp::f32 : Fp::f64, Width::b32, rax, source());
        as->mov(Width::b32, d, rax);
        return true;
    case asBC_fTOd:
    case asBC_dTOf: { // a signalling NaN comes out quiet, as from gcc's own conversion
        const Fp from = op == asBC_fTOd ? Fp::f32 : Fp::f64;
        as->cvts2s(from, xmm0, source());
        as->movs(from == Fp::f32 ? Fp::f64 : Fp::f32, d, xmm0);
        return true;
    }
    default: return false;
    }
}

// Conversions from and to 64-bit integers.
bool BytecodeWalk::translateWideConversion(const asDWORD* pc, asEBCInstr op)
{
    const Mem d = var(sword0(pc));
    const auto source = [&] { return asBCInfo[op].type == asBCTYPE_rW_ARG ? d : var(sword1(pc)); };
    switch (op) {
    case asBC_i64TOf:
    case asBC_i64TOd: {
        const Fp to = op == asBC_i64TOf ? Fp::f32 : Fp::f64;
        as->cvtsi2s(to, Width::b64, xmm0, source());
        as->movs(to, d, xmm0);
        return true;
    }
    case asBC_u64TOf:
    case asBC_u64TOd:
        unsignedToFloat(op == asBC_u64TOf ? Fp::f32 : Fp::f64, d, source());
        return true;
    // 2.35's interpreter converts to uint64 through int64 too ("asQWORD(asINT64(f))"): from 2^63 on, NaN and the
    // infinities give 0x8000000000000000 (our build of that undefined conversion), negative values wrap.
    case asBC_fTOi64:
    case asBC_fTOu64:
    case asBC_dTOi64:
    case asBC_dTOu64:
        as->cvtts2si(op == asBC_fTOi64 || op == asBC_fTOu64 ? Fp::f32 : Fp::f64, Width::b64, rax, source());
        as->mov(Width::b64, d, rax);
        return true;
    default: return false;
    }
}

// gcc's conversion of an unsigned 64-bit value, rounded once: below 2^63 the signed conversion is exact in range;
// from 2^63 on, the value is halved with its lowest bit kept as a sticky bit (so the halving cannot decide a tie),
// converted, and doubled. Adding 2^63 to the conversion of the low 63 bits would round twice instead:
// 0x8000008000000001 would become 2^63 as a float, not 2^63 + 2^40.
void BytecodeWalk::unsignedToFloat(Fp to, const Mem& d, const Mem& s)
{
    as->mov(Width::b64, rax, s);
    as->test(Width::b64, rax, rax);
    const size_t high = as->jumpShort(assembler::Sign);
    as->cvtsi2s(to, Width::b64, xmm0, rax);
    const size_t done = as->jumpShort(assembler::Jump);
    as->patchShort(high);
    as->mov(Width::b64, rcx, rax);
    as->shift(assembler::Shr, Width::b64, rcx, 1);
    as->alu(assembler::And, Width::b32, rax, 1);
    as->alu(assembler::Or, Width::b64, rcx, rax);
    as->cvtsi2s(to, Width::b64, xmm0, rcx);
    as->sse(assembler::SseAdd, to, xmm0, xmm0);
    as->patchShort(done);
    as->movs(to, d, xmm0);
}
