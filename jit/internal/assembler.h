// The x86-64 instruction encoder of generated script code: the forms the translator uses, written into a growing
// buffer (never into executable memory), with the jumps and their patching.
#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

// Register numbers in the machine's order; 8 and above need a REX bit.
enum Reg : uint8_t { rax, rcx, rdx, rbx, rsp, rbp, rsi, rdi, r8, r9, r10, r11, r12, r13, r14, r15, noReg = 0xFF };

// SSE registers (floating point): xmm8 and above need a REX bit, as the general registers do.
enum Xmm : uint8_t {
    xmm0, xmm1, xmm2, xmm3, xmm4, xmm5, xmm6, xmm7, xmm8, xmm9, xmm10, xmm11, xmm12, xmm13, xmm14, xmm15,
};

// The precision of a scalar SSE form: single (the ss forms, a script float) or double (the sd forms).
enum class Fp : uint8_t { f32, f64 };

// Operand widths in bits. With 8, registers 0-3 are al, cl, dl, bl (the translator names no other byte register).
enum class Width : uint8_t { b8 = 8, b16 = 16, b32 = 32, b64 = 64 };

// A memory operand: base + index * scale + disp. There is no absolute form: without a base, mod 00 with rm 101 means
// RIP-relative in 64-bit mode, so an absolute address is loaded into a register first.
struct Mem {
    Reg base;
    int32_t disp = 0;
    Reg index = noReg;
    uint8_t scale = 1;
};

// Thrown by the encoder for a form it cannot encode (a scale not 1, 2, 4, 8, rsp as an index, a short jump out of
// reach). The compiler catches it: the function is then interpreted.
struct EncodingError : std::logic_error {
    using std::logic_error::logic_error;
};

class assembler {
public:
    // The condition codes in the machine's order; `Jump` is the unconditional jump.
    enum JumpType : uint8_t {
        Overflow, NotOverflow, Below, NotBelow, Equal, NotEqual, BelowOrEqual, Above,
        Sign, NotSign, Parity, NotParity, Less, NotLess, LessOrEqual, Greater, Jump,
    };
    enum AluOp : uint8_t { Add, Or, Adc, Sbb, And, Sub, Xor, Cmp };
    enum UnaryOp : uint8_t { Not = 2, Neg = 3, Mul = 4, Imul = 5, Div = 6, Idiv = 7 };
    enum ShiftOp : uint8_t { Shl = 4, Shr = 5, Sar = 7 };

    explicit assembler(std::vector<uint8_t>& out) : code(out) {}

    size_t position() const { return code.size(); }

    // Moves. `movImm` picks the shortest exact form for a 64-bit register (mov r32 zero-extends).
    void mov(Width w, Reg dst, const Mem& src);
    void mov(Width w, const Mem& dst, Reg src);
    void mov(Width w, Reg dst, Reg src);
    void mov(Width w, const Mem& dst, int32_t imm); // with 64 bits the value is sign-extended
    void movImm(Reg dst, uint64_t imm);
    void movzx(Width from, Reg dst, const Mem& src);      // 8 or 16 bits into a 32-bit register
    void movzx(Width from, Reg dst, Reg src);
    void movsx(Width from, Width to, Reg dst, const Mem& src); // 8, 16 or 32 bits
    void movsx(Width from, Width to, Reg dst, Reg src);
    void lea(Reg dst, const Mem& src);

    // Arithmetic and logic. With an immediate, the sign-extended byte form is used for -128..127.
    void alu(AluOp op, Width w, Reg dst, const Mem& src);
    void alu(AluOp op, Width w, const Mem& dst, Reg src);
    void alu(AluOp op, Width w, Reg dst, Reg src);
    void alu(AluOp op, Width w, Reg dst, int32_t imm);
    void alu(AluOp op, Width w, const Mem& dst, int32_t imm);
    void test(Width w, Reg a, Reg b);
    void imul(Width w, Reg dst, const Mem& src);
    void imul(Width w, Reg dst, const Mem& src, int32_t imm);
    void unary(UnaryOp op, Width w, const Mem& m);
    void unary(UnaryOp op, Width w, Reg r);
    void inc(Width w, const Mem& m);
    void dec(Width w, const Mem& m);
    void shift(ShiftOp op, Width w, Reg r); // by cl
    void shift(ShiftOp op, Width w, Reg r, uint8_t count);
    void setcc(JumpType condition, Reg r8);
    void signExtendAccumulator(Width w); // cdq (32) or cqo (64), before idiv

    // Stack and flow.
    void push(Reg r);
    void pop(Reg r);
    void call(Reg r);
    void jmp(Reg r);
    void ret();

    // A jump to code already written (backwards): short when it reaches, near otherwise.
    void jumpTo(JumpType type, size_t target);
    // A near jump whose target is not written yet; returns the place of its 4-byte displacement for `patchNear`.
    size_t jumpNear(JumpType type);
    void patchNear(size_t field, size_t target);
    // A short jump over a few instructions; returns the place of its byte for `patchShort`, which aims it at the
    // current position (throws when the distance does not fit a byte).
    size_t jumpShort(JumpType type);
    void patchShort(size_t field);

    // A call of a routine of the C calling convention: the arguments are already in rdi, rsi, ...; the routine's
    // address goes through rax (a call rel32 cannot reach every address from a code page). The caller keeps rsp
    // 16-aligned at the call.
    void emitHelperCall(const void* routine);

    // Scalar SSE2 (floating point and conversions). Every form keeps the machine's rounding of the current MXCSR,
    // as the interpreter's own compiled float code does.
    enum SseOp : uint8_t { SseAdd = 0x58, SseMul = 0x59, SseSub = 0x5C, SseDiv = 0x5E };
    void movs(Fp p, Xmm dst, const Mem& src); // movss / movsd: the bits move unchanged (a NaN stays signalling)
    void movs(Fp p, const Mem& dst, Xmm src);
    void sse(SseOp op, Fp p, Xmm dst, const Mem& src);
    void sse(SseOp op, Fp p, Xmm dst, Xmm src);
    // ucomiss / ucomisd: unordered (a NaN) sets ZF, PF and CF; otherwise the flags of an unsigned compare.
    void ucomis(Fp p, Xmm a, const Mem& b);
    void ucomis(Fp p, Xmm a, Xmm b);
    // cvtsi2ss / cvtsi2sd from a signed 32- or 64-bit integer.
    void cvtsi2s(Fp to, Width from, Xmm dst, const Mem& src);
    void cvtsi2s(Fp to, Width from, Xmm dst, Reg src);
    // cvttss2si / cvttsd2si: truncation into a 32- or 64-bit register; NaN and out of range give the most
    // negative value of that width.
    void cvtts2si(Fp from, Width to, Reg dst, const Mem& src);
    void cvtts2si(Fp from, Width to, Reg dst, Xmm src);
    // cvtss2sd (`from` f32) / cvtsd2ss (`from` f64).
    void cvts2s(Fp from, Xmm dst, const Mem& src);
    // movd (32 bits) / movq (64 bits) between a general and an SSE register.
    void movd(Width w, Xmm dst, Reg src);
    void movd(Width w, Reg dst, Xmm src);
    void xorps(Xmm dst, Xmm src);


private:
    static uint8_t aluImmediateOpcode(Width w, int32_t imm);
    void aluImmediate(Width w, int32_t imm);
    void byte(uint8_t b) { code.push_back(b); }
    void dword(uint32_t v);
    void qword(uint64_t v);
    void prefixes(Width w, Reg reg, Reg index, Reg base, bool byteReg);
    void operands(uint8_t reg, const Mem& m);
    void opMem(Width w, std::initializer_list<uint8_t> opcode, uint8_t reg, const Mem& m, bool regIsByte = false);
    void opReg(Width w, std::initializer_list<uint8_t> opcode, uint8_t reg, Reg rm, bool regIsByte = false);

    // SSE forms: the mandatory prefix (0 for none) comes before REX, then 0F and the opcode.
    void sseMem(uint8_t prefix, bool rexW, uint8_t opcode, uint8_t reg, const Mem& m);
    void sseReg(uint8_t prefix, bool rexW, uint8_t opcode, uint8_t reg, uint8_t rm);

    std::vector<uint8_t>& code;
};
