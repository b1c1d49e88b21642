// Integer rows: 8- to 64-bit arithmetic, bitwise operations, shifts, comparisons and width conversions, all
// inline. Shift counts are masked by the machine as the interpreter's own compiled shift masks them; divisions
// that the interpreter refuses (a zero divisor, the most negative value by -1) leave to it at the instruction.
#include "jit/internal/bytecode_walk.h"

using namespace AngelScript;

namespace {

short sword0(const asDWORD* pc) { return asBC_SWORDARG0(pc); }
short sword1(const asDWORD* pc) { return asBC_SWORDARG1(pc); }
short sword2(const asDWORD* pc) { return asBC_SWORDARG2(pc); }

struct BinaryRow {
    asEBCInstr op;
    Width width;
    assembler::AluOp alu;
};

// d = a op b through rax.
const BinaryRow binaryRows[] = {
    {asBC_ADDi, Width::b32, assembler::Add},   {asBC_SUBi, Width::b32, assembler::Sub},
    {asBC_BAND, Width::b32, assembler::And},   {asBC_BOR, Width::b32, assembler::Or},
    {asBC_BXOR, Width::b32, assembler::Xor},   {asBC_ADDi64, Width::b64, assembler::Add},
    {asBC_SUBi64, Width::b64, assembler::Sub}, {asBC_BAND64, Width::b64, assembler::And},
    {asBC_BOR64, Width::b64, assembler::Or},   {asBC_BXOR64, Width::b64, assembler::Xor},
};

struct ShiftRow {
    asEBCInstr op;
    Width width;
    assembler::ShiftOp shift;
};

const ShiftRow shiftRows[] = {
    {asBC_BSLL, Width::b32, assembler::Shl},   {asBC_BSRL, Width::b32, assembler::Shr},
    {asBC_BSRA, Width::b32, assembler::Sar},   {asBC_BSLL64, Width::b64, assembler::Shl},
    {asBC_BSRL64, Width::b64, assembler::Shr}, {asBC_BSRA64, Width::b64, assembler::Sar},
};

} // namespace

bool BytecodeWalk::translateInteger(const asDWORD* pc, asEBCInstr op)
{
    if (asBCInfo[op].type != asBCTYPE_wW_rW_rW_ARG && asBCInfo[op].type != asBCTYPE_wW_rW_DW_ARG)
        return translateUnary(pc, op) || translateComparison(pc, op);
    // Only now: a one-word instruction at the end of the bytecode has no second word to read.
    const Mem d = var(sword0(pc)), a = var(sword1(pc)), b = var(sword2(pc));
    for (const BinaryRow& row : binaryRows) {
        if (row.op != op)
            continue;
        as->mov(row.width, rax, a);
        as->alu(row.alu, row.width, rax, b);
        as->mov(row.width, d, rax);
        return true;
    }
    for (const ShiftRow& row : shiftRows) {
        if (row.op != op)
            continue;
        as->mov(row.width, rax, a);
        as->mov(Width::b32, rcx, b); // the count is a 32-bit variable for both widths
        as->shift(row.shift, row.width, rax);
        as->mov(row.width, d, rax);
        return true;
    }
    switch (op) {
    case asBC_MULi:
    case asBC_MULi64: {
        const Width w = op == asBC_MULi ? Width::b32 : Width::b64;
        as->mov(w, rax, a);
        as->imul(w, rax, b);
        as->mov(w, d, rax);
        return true;
    }
    case asBC_ADDIi:
    case asBC_SUBIi: // d, a and the constant in the third word
        as->mov(Width::b32, rax, a);
        as->alu(op == asBC_ADDIi ? assembler::Add : assembler::Sub, Width::b32, rax, int32_t(pc[2]));
        as->mov(Width::b32, d, rax);
        return true;
    case asBC_MULIi:
        as->imul(Width::b32, rax, a, int32_t(pc[2]));
        as->mov(Width::b32, d, rax);
        return true;
    default: return false;
    }
}

// In-place operations on one variable or on what the value register points at, and the width conversions.
bool BytecodeWalk::translateUnary(const asDWORD* pc, asEBCInstr op)
{
    const Mem v = var(sword0(pc));
    const Mem pointed{valueReg};
    switch (op) {
    case asBC_NOT: // the low byte decides; the whole 32-bit variable becomes 0 or 1
        as->alu(assembler::Cmp, Width::b8, v, 0);
        as->setcc(assembler::Equal, rax);
        as->movzx(Width::b8, rax, rax);
        as->mov(Width::b32, v, rax);
        return true;
    case asBC_NEGi: as->unary(assembler::Neg, Width::b32, v); return true;
    case asBC_NEGi64: as->unary(assembler::Neg, Width::b64, v); return true;
    case asBC_BNOT: as->unary(assembler::Not, Width::b32, v); return true;
    case asBC_BNOT64: as->unary(assembler::Not, Width::b64, v); return true;
    case asBC_IncVi: as->inc(Width::b32, v); return true;
    case asBC_DecVi: as->dec(Width::b32, v); return true;
    case asBC_INCi8: as->inc(Width::b8, pointed); return true;
    case asBC_DECi8: as->dec(Width::b8, pointed); return true;
    case asBC_INCi16: as->inc(Width::b16, pointed); return true;
    case asBC_DECi16: as->dec(Width::b16, pointed); return true;
    case asBC_INCi: as->inc(Width::b32, pointed); return true;
    case asBC_DECi: as->dec(Width::b32, pointed); return true;
    case asBC_INCi64: as->inc(Width::b64, pointed); return true;
    case asBC_DECi64: as->dec(Width::b64, pointed); return true;
    case asBC_sbTOi:
    case asBC_swTOi:
        as->movsx(op == asBC_sbTOi ? Width::b8 : Width::b16, Width::b32, rax, v);
        as->mov(Width::b32, v, rax);
        return true;
    case asBC_ubTOi:
    case asBC_iTOb:
    case asBC_uwTOi:
    case asBC_iTOw:
        as->movzx(op == asBC_ubTOi || op == asBC_iTOb ? Width::b8 : Width::b16, rax, v);
        as->mov(Width::b32, v, rax);
        return true;
    case asBC_i64TOi: // d = low half of s
        as->mov(Width::b32, rax, var(sword1(pc)));
        as->mov(Width::b32, v, rax);
        return true;
    case asBC_uTOi64: // a 32-bit load zero-extends
        as->mov(Width::b32, rax, var(sword1(pc)));
        as->mov(Width::b64, v, rax);
        return true;
    case asBC_iTOi64:
        as->movsx(Width::b32, Width::b64, rax, var(sword1(pc)));
        as->mov(Width::b64, v, rax);
        return true;
    default: return false;
    }
}

// The interpreter writes -1, 0 or 1 into the low 32 bits of the value register; its high half stays.
bool BytecodeWalk::translateComparison(const asDWORD* pc, asEBCInstr op)
{
    if (asBCInfo[op].type != asBCTYPE_rW_rW_ARG && asBCInfo[op].type != asBCTYPE_rW_DW_ARG)
        return false;
    const Mem a = var(sword0(pc)), b = var(sword1(pc));
    switch (op) {
    case asBC_CMPi:
    case asBC_CMPu:
        as->mov(Width::b32, rax, a);
        as->alu(assembler::Cmp, Width::b32, rax, b);
        break;
    case asBC_CMPi64:
    case asBC_CMPu64:
    case asBC_CmpPtr:
        as->mov(Width::b64, rax, a);
        as->alu(assembler::Cmp, Width::b64, rax, b);
        break;
    case asBC_CMPIi:
    case asBC_CMPIu:
        as->alu(assembler::Cmp, Width::b32, a, int32_t(pc[1]));
        break;
    default: return false;
    }
    const bool isSigned = op == asBC_CMPi || op == asBC_CMPi64 || op == asBC_CMPIi;
    if (isSigned)
        compareResult(assembler::Greater, assembler::Less);
    else
        compareResult(assembler::Above, assembler::Below);
    return true;
}

// From the flags of a compare: (greater) - (less) as a 32-bit value, into the value register's low half.
void BytecodeWalk::compareResult(assembler::JumpType greater, assembler::JumpType less)
{
    as->setcc(greater, rax);
    as->setcc(less, rcx);
    as->alu(assembler::Sub, Width::b8, rax, rcx);
    as->movsx(Width::b8, Width::b32, rax, rax);
    setValueLow32();
}

// d = a / b or a % b. The exits come first, while rdx is free to carry the resume address.
bool BytecodeWalk::translateDivision(const asDWORD* pc, asEBCInstr op)
{
    bool isSigned = true, quotient = true;
    Width w = Width::b32;
    switch (op) {
    case asBC_DIVi: break;
    case asBC_MODi: quotient = false; break;
    case asBC_DIVu: isSigned = false; break;
    case asBC_MODu: isSigned = false, quotient = false; break;
    case asBC_DIVi64: w = Width::b64; break;
    case asBC_MODi64: w = Width::b64, quotient = false; break;
    case asBC_DIVu64: w = Width::b64, isSigned = false; break;
    case asBC_MODu64: w = Width::b64, isSigned = false, quotient = false; break;
    default: return false;
    }
    const Mem d = var(sword0(pc)), a = var(sword1(pc)), b = var(sword2(pc));
    as->mov(w, rcx, b);
    as->test(w, rcx, rcx);
    exitIf(assembler::Equal, pc);
    if (isSigned) { // the most negative value by -1 overflows: the interpreter raises its exception
        as->alu(assembler::Cmp, w, rcx, -1);
        const size_t notMinusOne = as->jumpShort(assembler::NotEqual);
        if (w == Width::b64) {
            as->movImm(rax, 0x8000000000000000ull);
            as->alu(assembler::Cmp, w, rax, a);
        } else
            as->alu(assembler::Cmp, w, a, INT32_MIN);
        exitIf(assembler::Equal, pc);
        as->patchShort(notMinusOne);
    }
    as->mov(w, rax, a);
    if (isSigned) {
        as->signExtendAccumulator(w);
        as->unary(assembler::Idiv, w, rcx);
    } else {
        as->alu(assembler::Xor, Width::b32, rdx, rdx);
        as->unary(assembler::Div, w, rcx);
    }
    as->mov(w, d, quotient ? rax : rdx);
    return true;
}
