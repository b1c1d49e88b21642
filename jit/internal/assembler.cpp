// The x86-64 encoder: prefixes (operand size, REX), ModRM/SIB with the displacement forms, immediates, jumps.
#include "jit/internal/assembler.h"

#include <cstring>

namespace {

// Turns requests for single x86-64 instructions into bytes appended to the caller's vector. Most
// integer forms go through opMem or opReg and the SSE forms through sseMem or sseReg, which emit
// prefixes, opcode, ModRM and any SIB and displacement in the order the machine demands; an
// immediate is appended last by the public method. Jumps are measured in buffer offsets, so the
// code can move as a whole. Forward jumps are written with a zero displacement that patchNear or
// patchShort overwrites once the target is known.
bool fitsByte(int64_t v) { return v >= -128 && v <= 127; }
bool fitsInt32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }
// noReg is 0xFF, so a bare `r >= r8` would hold for it too; this test has to go with that one
// wherever a REX bit is chosen.
bool isReg(Reg r) { return r != noReg; }
// ModRM and SIB fields hold three bits; the fourth goes into REX. r13 gives 5 here, the same as
// rbp.
uint8_t low3(Reg r) { return uint8_t(r & 7); }

// Without a REX prefix, byte registers 4-7 are ah, ch, dh, bh; with one (even an empty 0x40) they are spl, bpl,
// sil, dil. Only a byte operation on such a register needs the empty prefix.
bool needsEmptyRex(Width w, Reg r) { return w == Width::b8 && isReg(r) && r >= rsp && r <= rdi; }

uint8_t scaleBits(uint8_t scale)
{
    switch (scale) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    }
    throw EncodingError("scale must be 1, 2, 4 or 8");
}

} // namespace

void assembler::dword(uint32_t v)
{
    // Little-endian: 0x11223344 is written as 44 33 22 11.
    for (int i = 0; i < 4; ++i)
        byte(uint8_t(v >> (8 * i)));
}

void assembler::qword(uint64_t v)
{
    dword(uint32_t(v));
    dword(uint32_t(v >> 32));
}

// `reg` is the ModRM reg field's register (noReg for an opcode extension), `base` the rm register or memory base.
void assembler::prefixes(Width w, Reg reg, Reg index, Reg base, bool byteReg)
{
    // The operand-size prefix must precede REX, because REX only counts directly before the
    // opcode.
    if (w == Width::b16)
        byte(0x66);
    // The bits are W (8) for 64-bit operands, then R (4), X (2) and B (1) as the fourth bit of
    // reg, index and base. A 64-bit form with reg r9 and base rax gives 0x4C.
    uint8_t rex = 0x40;
    if (w == Width::b64)
        rex |= 0x08;
    if (isReg(reg) && reg >= r8)
        rex |= 0x04;
    if (isReg(index) && index >= r8)
        rex |= 0x02;
    if (isReg(base) && base >= r8)
        rex |= 0x01;
    if (rex != 0x40 || byteReg)
        byte(rex);
}

void assembler::operands(uint8_t reg, const Mem& m)
{
    if (!isReg(m.base))
        throw EncodingError("a memory operand needs a base register");
    // Index number 4 in a SIB byte means "no index". r12 shares those low bits but is told apart
    // by REX.X, so it is allowed.
    if (m.index == rsp)
        throw EncodingError("rsp cannot be an index");
    // Runs even without an index, so a bad scale throws for a plain base and displacement too.
    const uint8_t ss = scaleBits(m.scale);
    // [rbp]/[r13] with mod 00 would mean RIP-relative (or disp32 alone): they take a zero byte displacement.
    uint8_t mod = 2;
    if (m.disp == 0 && low3(m.base) != 5)
        mod = 0;
    else if (fitsByte(m.disp))
        mod = 1;
    // [rsp]/[r12] in rm mean "a SIB byte follows": they always carry one (0x24 without an index).
    if (!isReg(m.index) && low3(m.base) != 4) {
        // With reg 0, base rbx and displacement 8 this is 0x43, followed by the byte 08.
        byte(uint8_t(mod << 6 | (reg & 7) << 3 | low3(m.base)));
    } else {
        byte(uint8_t(mod << 6 | (reg & 7) << 3 | 4));
        // Base rax with index rcx and scale 4 gives 0x88.
        byte(uint8_t(ss << 6 | (isReg(m.index) ? low3(m.index) : 4) << 3 | low3(m.base)));
    }
    // The size must match `mod`: one byte for 1, four for 2, none for 0.
    if (mod == 1)
        byte(uint8_t(int8_t(m.disp)));
    else if (mod == 2)
        dword(uint32_t(m.disp));
}

void assembler::opMem(Width w, std::initializer_list<uint8_t> opcode, uint8_t reg, const Mem& m, bool regIsByte)
{
    // A number below 8 may be an opcode extension; it needs no REX.R either way, so noReg loses
    // nothing. `regIsByte` marks a real byte register: 7 is then dil and needs the empty REX,
    // while extension 7 does not.
    const bool regIsRegister = regIsByte || reg >= 8;
    prefixes(w, regIsRegister ? Reg(reg) : noReg, m.index, m.base, regIsByte && needsEmptyRex(w, Reg(reg)));
    for (uint8_t b : opcode)
        byte(b);
    operands(reg, m);
}

void assembler::opReg(Width w, std::initializer_list<uint8_t> opcode, uint8_t reg, Reg rm, bool regIsByte)
{
    // `rm` is a register in this form, so the width alone decides for it; `reg` may be an
    // extension and counts only when flagged.
    const bool emptyRex = needsEmptyRex(w, rm) || (regIsByte && needsEmptyRex(w, Reg(reg)));
    prefixes(w, reg >= 8 ? Reg(reg) : noReg, noReg, rm, emptyRex);
    for (uint8_t b : opcode)
        byte(b);
    // The top bits 11 select a register operand. A 64-bit mov of rcx into rax ends in 0xC8: reg is
    // the source 1, rm the destination 0.
    byte(uint8_t(0xC0 | (reg & 7) << 3 | low3(rm)));
}

void assembler::mov(Width w, Reg dst, const Mem& src)
{
    opMem(w, {uint8_t(w == Width::b8 ? 0x8A : 0x8B)}, dst, src, w == Width::b8);
}

void assembler::mov(Width w, const Mem& dst, Reg src)
{
    opMem(w, {uint8_t(w == Width::b8 ? 0x88 : 0x89)}, src, dst, w == Width::b8);
}

void assembler::mov(Width w, Reg dst, Reg src)
{
    // Uses the store opcodes, so the source goes in the reg field and the destination in rm, the
    // reverse of a load.
    opReg(w, {uint8_t(w == Width::b8 ? 0x88 : 0x89)}, src, dst, w == Width::b8);
}

void assembler::mov(Width w, const Mem& dst, int32_t imm)
{
    // The immediate follows the whole memory operand; it has one, two or four bytes, and four also
    // for 64 bits.
    opMem(w, {uint8_t(w == Width::b8 ? 0xC6 : 0xC7)}, 0, dst);
    if (w == Width::b8)
        byte(uint8_t(imm));
    else if (w == Width::b16) {
        byte(uint8_t(imm));
        byte(uint8_t(imm >> 8));
    } else
        dword(uint32_t(imm));
}

// For rax, 5 takes five bytes, -1 takes seven and 0x123456789A takes ten. The unsigned test comes
// first, so 0xFFFFFFFF takes the zero-extending form and not the sign-extending one.
void assembler::movImm(Reg dst, uint64_t imm)
{
    if (imm <= 0xFFFFFFFFu) { // mov r32, imm32 zero-extends into the whole register
        prefixes(Width::b32, noReg, noReg, dst, false);
        byte(uint8_t(0xB8 + low3(dst)));
        dword(uint32_t(imm));
    } else if (fitsInt32(int64_t(imm))) { // a negative 32-bit value, sign-extended
        opReg(Width::b64, {0xC7}, 0, dst);
        dword(uint32_t(imm));
    } else {
        prefixes(Width::b64, noReg, noReg, dst, false);
        byte(uint8_t(0xB8 + low3(dst)));
        qword(imm);
    }
}

void assembler::movzx(Width from, Reg dst, const Mem& src)
{
    // Writing a 32-bit register clears its upper half, so the value is zero-extended to all 64
    // bits.
    opMem(Width::b32, {0x0F, uint8_t(from == Width::b8 ? 0xB6 : 0xB7)}, dst, src);
}

void assembler::movzx(Width from, Reg dst, Reg src)
{
    // The byte source register is the rm operand: it needs the empty REX as a byte register would.
    const bool emptyRex = from == Width::b8 && needsEmptyRex(Width::b8, src);
    prefixes(Width::b32, dst >= r8 ? dst : noReg, noReg, src, emptyRex);
    byte(0x0F);
    byte(from == Width::b8 ? 0xB6 : 0xB7);
    byte(uint8_t(0xC0 | low3(dst) << 3 | low3(src)));
}

void assembler::movsx(Width from, Width to, Reg dst, const Mem& src)
{
    // A 32-bit source has its own opcode, and the result is 64 bits wide whatever `to` says.
    if (from == Width::b32)
        opMem(Width::b64, {0x63}, dst, src);
    else
        opMem(to, {0x0F, uint8_t(from == Width::b8 ? 0xBE : 0xBF)}, dst, src);
}

void assembler::movsx(Width from, Width to, Reg dst, Reg src)
{
    const bool emptyRex = from == Width::b8 && needsEmptyRex(Width::b8, src);
    // The same width rule as in the memory form: a 32-bit source forces REX.W.
    prefixes(from == Width::b32 ? Width::b64 : to, dst >= r8 ? dst : noReg, noReg, src, emptyRex);
    if (from == Width::b32)
        byte(0x63);
    else {
        byte(0x0F);
        byte(from == Width::b8 ? 0xBE : 0xBF);
    }
    byte(uint8_t(0xC0 | low3(dst) << 3 | low3(src)));
}

void assembler::lea(Reg dst, const Mem& src) { opMem(Width::b64, {0x8D}, dst, src); }

void assembler::alu(AluOp op, Width w, Reg dst, const Mem& src)
{
    // Each operation owns a block of eight opcodes, and +2 or +3 make the register the
    // destination: a 32-bit Sub (5) is 0x2B.
    opMem(w, {uint8_t(op * 8 + (w == Width::b8 ? 2 : 3))}, dst, src, w == Width::b8);
}

void assembler::alu(AluOp op, Width w, const Mem& dst, Reg src)
{
    // +0 and +1 make the rm operand the destination: a 32-bit Sub is 0x29.
    opMem(w, {uint8_t(op * 8 + (w == Width::b8 ? 0 : 1))}, src, dst, w == Width::b8);
}

void assembler::alu(AluOp op, Width w, Reg dst, Reg src)
{
    opReg(w, {uint8_t(op * 8 + (w == Width::b8 ? 0 : 1))}, src, dst, w == Width::b8);
}

// Group 1 with an immediate: 0x80 for bytes, 0x83 when the value fits a sign-extended byte, 0x81 otherwise.
uint8_t assembler::aluImmediateOpcode(Width w, int32_t imm)
{
    return w == Width::b8 ? 0x80 : fitsByte(imm) ? 0x83 : 0x81;
}

// The immediate in the size `aluImmediateOpcode` chose.
void assembler::aluImmediate(Width w, int32_t imm)
{
    // These tests must mirror aluImmediateOpcode: if the byte count differed from what the opcode
    // promises, the machine would read the following instructions out of step.
    if (w == Width::b8 || fitsByte(imm))
        byte(uint8_t(imm));
    else if (w == Width::b16) {
        byte(uint8_t(imm));
        byte(uint8_t(imm >> 8));
    } else
        dword(uint32_t(imm));
}

void assembler::alu(AluOp op, Width w, Reg dst, int32_t imm)
{
    // With an immediate, the operation is named by the reg field, which is why AluOp's values
    // follow the machine's numbering.
    opReg(w, {aluImmediateOpcode(w, imm)}, op, dst);
    aluImmediate(w, imm);
}

void assembler::alu(AluOp op, Width w, const Mem& dst, int32_t imm)
{
    opMem(w, {aluImmediateOpcode(w, imm)}, op, dst);
    aluImmediate(w, imm);
}

void assembler::test(Width w, Reg a, Reg b) { opReg(w, {uint8_t(w == Width::b8 ? 0x84 : 0x85)}, b, a, w == Width::b8); }

// This opcode has no byte form, so `w` must not be b8.
void assembler::imul(Width w, Reg dst, const Mem& src) { opMem(w, {0x0F, 0xAF}, dst, src); }

void assembler::imul(Width w, Reg dst, const Mem& src, int32_t imm)
{
    // The three-operand form: `dst` receives the product and its old value is not read.
    if (fitsByte(imm)) {
        opMem(w, {0x6B}, dst, src);
        byte(uint8_t(imm));
    } else {
        opMem(w, {0x69}, dst, src);
        dword(uint32_t(imm));
    }
}

// Mul, Imul, Div and Idiv work on rax and rdx implicitly (ax for bytes). Before a division the
// caller must set the upper half: signExtendAccumulator for Idiv, zero for Div.
void assembler::unary(UnaryOp op, Width w, const Mem& m) { opMem(w, {uint8_t(w == Width::b8 ? 0xF6 : 0xF7)}, op, m); }

void assembler::unary(UnaryOp op, Width w, Reg r) { opReg(w, {uint8_t(w == Width::b8 ? 0xF6 : 0xF7)}, op, r); }

// inc and dec leave the carry flag as it was, unlike an add or sub of 1.
void assembler::inc(Width w, const Mem& m) { opMem(w, {uint8_t(w == Width::b8 ? 0xFE : 0xFF)}, 0, m); }

void assembler::dec(Width w, const Mem& m) { opMem(w, {uint8_t(w == Width::b8 ? 0xFE : 0xFF)}, 1, m); }

// The machine uses only the low five bits of cl, or six for 64-bit operands: a 32-bit shift by 33
// shifts by 1.
void assembler::shift(ShiftOp op, Width w, Reg r) { opReg(w, {uint8_t(w == Width::b8 ? 0xD2 : 0xD3)}, op, r); }

void assembler::shift(ShiftOp op, Width w, Reg r, uint8_t count)
{
    opReg(w, {uint8_t(w == Width::b8 ? 0xC0 : 0xC1)}, op, r);
    byte(count);
}

// Only the low byte of the register is written; a caller that needs the full width must clear or
// extend the rest. The parameter hides the enumerator r8 in this body.
void assembler::setcc(JumpType condition, Reg r8)
{
    // Jump is 16, so 0x90 + 16 would leave the range of setcc opcodes.
    if (condition >= Jump)
        throw EncodingError("setcc needs a condition");
    opReg(Width::b8, {0x0F, uint8_t(0x90 + condition)}, 0, r8);
}

void assembler::signExtendAccumulator(Width w)
{
    // The same opcode spreads eax's sign into edx, or with REX.W rax's sign into rdx.
    if (w == Width::b64)
        byte(0x48);
    byte(0x99);
}

void assembler::push(Reg r)
{
    // push is 64 bits wide by default, so REX is needed only to reach r8 to r15.
    if (r >= r8)
        byte(0x41);
    byte(uint8_t(0x50 + low3(r)));
}

void assembler::pop(Reg r)
{
    if (r >= r8)
        byte(0x41);
    byte(uint8_t(0x58 + low3(r)));
}

// Indirect calls and jumps take a 64-bit address in this mode anyway; b32 merely avoids a needless
// REX.W.
void assembler::call(Reg r) { opReg(Width::b32, {0xFF}, 2, r); }

void assembler::jmp(Reg r) { opReg(Width::b32, {0xFF}, 4, r); }

void assembler::ret() { byte(0xC3); }

void assembler::jumpTo(JumpType type, size_t target)
{
    // Displacements count from the end of the instruction, and the short form is two bytes long.
    // From position 100 to target 50 that is -52; the farthest short target lies 126 bytes back.
    const int64_t shortDisp = int64_t(target) - int64_t(position() + 2);
    if (fitsByte(shortDisp)) {
        byte(type == Jump ? 0xEB : uint8_t(0x70 + type));
        byte(uint8_t(int8_t(shortDisp)));
        return;
    }
    // The target is already known, so the near form is patched at once.
    const size_t field = jumpNear(type);
    patchNear(field, target);
}

size_t assembler::jumpNear(JumpType type)
{
    if (type == Jump)
        byte(0xE9);
    else {
        byte(0x0F);
        byte(uint8_t(0x80 + type));
    }
    // Taken after the opcode, which is one byte for Jump and two for a condition. It is an offset,
    // so it stays valid when the vector reallocates.
    const size_t field = position();
    dword(0);
    return field;
}

void assembler::patchNear(size_t field, size_t target)
{
    // The displacement is the last part of the instruction, so its end is `field + 4`: field 11
    // and target 40 give 25.
    const int64_t disp = int64_t(target) - int64_t(field + 4);
    if (!fitsInt32(disp))
        throw EncodingError("near jump out of reach");
    const uint32_t v = uint32_t(int32_t(disp));
    std::memcpy(&code[field], &v, 4);
}

size_t assembler::jumpShort(JumpType type)
{
    byte(type == Jump ? 0xEB : uint8_t(0x70 + type));
    byte(0);
    return position() - 1;
}

void assembler::patchShort(size_t field)
{
    // Counted from just after the displacement byte, so at most 127 bytes can be skipped.
    const int64_t disp = int64_t(position()) - int64_t(field + 1);
    if (!fitsByte(disp))
        throw EncodingError("short jump out of reach");
    code[field] = uint8_t(int8_t(disp));
}

void assembler::emitHelperCall(const void* routine)
{
    // Overwrites rax, so no live value may be held there across a helper call.
    movImm(rax, uint64_t(reinterpret_cast<uintptr_t>(routine)));
    call(rax);
}

// Scalar SSE2 forms.

namespace {

// The mandatory prefix is part of the opcode and selects the precision.
uint8_t scalarPrefix(Fp p) { return p == Fp::f32 ? 0xF3 : 0xF2; }

} // namespace

void assembler::sseMem(uint8_t prefix, bool rexW, uint8_t opcode, uint8_t reg, const Mem& m)
{
    if (prefix)
        byte(prefix);
    // SSE registers use the same REX bits as the general ones, so xmm9 can be passed as the Reg
    // with number 9.
    prefixes(rexW ? Width::b64 : Width::b32, reg >= 8 ? Reg(reg) : noReg, m.index, m.base, false);
    byte(0x0F);
    byte(opcode);
    operands(reg, m);
}

void assembler::sseReg(uint8_t prefix, bool rexW, uint8_t opcode, uint8_t reg, uint8_t rm)
{
    if (prefix)
        byte(prefix);
    // `rm` may be an SSE or a general register; the opcode decides how the machine reads the
    // number.
    prefixes(rexW ? Width::b64 : Width::b32, reg >= 8 ? Reg(reg) : noReg, noReg, Reg(rm), false);
    byte(0x0F);
    byte(opcode);
    byte(uint8_t(0xC0 | (reg & 7) << 3 | (rm & 7)));
}

void assembler::movs(Fp p, Xmm dst, const Mem& src) { sseMem(scalarPrefix(p), false, 0x10, dst, src); }

void assembler::movs(Fp p, const Mem& dst, Xmm src) { sseMem(scalarPrefix(p), false, 0x11, src, dst); }

void assembler::sse(SseOp op, Fp p, Xmm dst, const Mem& src) { sseMem(scalarPrefix(p), false, op, dst, src); }

void assembler::sse(SseOp op, Fp p, Xmm dst, Xmm src) { sseReg(scalarPrefix(p), false, op, dst, src); }

// Unlike the arithmetic forms, the compare has no prefix for single precision and 0x66 for double.
void assembler::ucomis(Fp p, Xmm a, const Mem& b) { sseMem(p == Fp::f32 ? 0 : 0x66, false, 0x2E, a, b); }

void assembler::ucomis(Fp p, Xmm a, Xmm b) { sseReg(p == Fp::f32 ? 0 : 0x66, false, 0x2E, a, b); }

void assembler::cvtsi2s(Fp to, Width from, Xmm dst, const Mem& src)
{
    // The prefix gives the precision of the result, while REX.W gives the width of the integer
    // source.
    sseMem(scalarPrefix(to), from == Width::b64, 0x2A, dst, src);
}

void assembler::cvtsi2s(Fp to, Width from, Xmm dst, Reg src)
{
    sseReg(scalarPrefix(to), from == Width::b64, 0x2A, dst, src);
}

void assembler::cvtts2si(Fp from, Width to, Reg dst, const Mem& src)
{
    // 0x2C truncates towards zero whatever rounding mode is set. Here the prefix gives the
    // source's precision and REX.W the width of the result.
    sseMem(scalarPrefix(from), to == Width::b64, 0x2C, dst, src);
}

void assembler::cvtts2si(Fp from, Width to, Reg dst, Xmm src)
{
    sseReg(scalarPrefix(from), to == Width::b64, 0x2C, dst, src);
}

// The prefix names the source's precision, and the result has the other one.
void assembler::cvts2s(Fp from, Xmm dst, const Mem& src) { sseMem(scalarPrefix(from), false, 0x5A, dst, src); }

void assembler::movd(Width w, Xmm dst, Reg src) { sseReg(0x66, w == Width::b64, 0x6E, dst, src); }

// 0F 7E takes the SSE register in the reg field and the general one in rm.
void assembler::movd(Width w, Reg dst, Xmm src) { sseReg(0x66, w == Width::b64, 0x7E, src, dst); }

// With the same register twice this sets it to zero.
void assembler::xorps(Xmm dst, Xmm src) { sseReg(0, false, 0x57, dst, src); }

