// The encoder's bytes, form by form, checked against the machine's encoding tables: REX bits, the [rsp]/[r12] SIB
// byte, the [rbp]/[r13] zero displacement, displacement and jump sizes at their edges, immediates.
#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "jit/internal/assembler.h"

namespace {

using A = assembler;

// Turns bytes into uppercase two-digit pairs with one space between them and none at the ends, so
// {0x41, 0x8B} becomes "41 8B" and an empty vector gives "". The expected strings in the tables
// are compared with this text as a whole, so they must follow the same spacing and letter case
// exactly.
std::string hex(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t b : bytes) {
        // The text is empty only before the first byte, so the separator goes in front of every
        // later byte and none trails at the end.
        if (!text.empty())
            text += ' ';
        // High nibble first. A uint8_t shifted right by 4 stays within 0 to 15, so both lookups
        // stay inside the digits: 0xFC gives index 15 and then 12, printed as "FC".
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// One table row: a callable that emits into the assembler it is given, and the text its output
// must equal. A row may emit more than one instruction, as the push and pop rows do; their bytes
// then stand one after the other in the same string.
struct Form {
    // Used only as the message of a failed comparison; it plays no part in the check.
    const char* name;
    // The rows' lambdas capture nothing and get their assembler by reference, so a row depends on
    // no other row and the order of the table does not matter.
    std::function<void(assembler&)> emit;
    const char* bytes;
};

// Neighbouring rows pin the points where the encoding changes. In "41 8B 45 FC", 41 extends the
// base to r13, 8B is the load, 45 selects eax with a one-byte displacement and FC is -4. At -129
// the displacement no longer fits a byte, so 45 becomes 85 and four bytes follow. Immediates split
// the same way: 127 and -128 take one byte, 128 and -129 take four. movImm has three sizes here:
// five or six bytes when the value fits 32 unsigned bits, seven when a sign-extended 32-bit value
// suffices (-1), ten otherwise. The bare 40 prefix selects sil, since without it that register
// number means dh.
const Form forms[] = {
    {"mov eax,[r13-4]", [](A& a) { a.mov(Width::b32, rax, Mem{r13, -4}); }, "41 8B 45 FC"},
    {"mov eax,[r13+0]", [](A& a) { a.mov(Width::b32, rax, Mem{r13, 0}); }, "41 8B 45 00"},
    {"mov eax,[rbp+0]", [](A& a) { a.mov(Width::b32, rax, Mem{rbp, 0}); }, "8B 45 00"},
    {"mov rax,[r12]", [](A& a) { a.mov(Width::b64, rax, Mem{r12, 0}); }, "49 8B 04 24"},
    {"mov rax,[rsp]", [](A& a) { a.mov(Width::b64, rax, Mem{rsp, 0}); }, "48 8B 04 24"},
    {"mov [r12+8],rax", [](A& a) { a.mov(Width::b64, Mem{r12, 8}, rax); }, "49 89 44 24 08"},
    {"mov eax,[r13-128]", [](A& a) { a.mov(Width::b32, rax, Mem{r13, -128}); }, "41 8B 45 80"},
    {"mov eax,[r13-129]", [](A& a) { a.mov(Width::b32, rax, Mem{r13, -129}); }, "41 8B 85 7F FF FF FF"},
    {"mov eax,[r13+127]", [](A& a) { a.mov(Width::b32, rax, Mem{r13, 127}); }, "41 8B 45 7F"},
    {"mov eax,[r13+128]", [](A& a) { a.mov(Width::b32, rax, Mem{r13, 128}); }, "41 8B 85 80 00 00 00"},
    {"mov r8,[rbx]", [](A& a) { a.mov(Width::b64, r8, Mem{rbx, 0}); }, "4C 8B 03"},
    {"mov eax,[rax+rdx*8]", [](A& a) { a.mov(Width::b32, rax, Mem{rax, 0, rdx, 8}); }, "8B 04 D0"},
    {"mov rcx,[rax+r9*4+16]", [](A& a) { a.mov(Width::b64, rcx, Mem{rax, 16, r9, 4}); }, "4A 8B 4C 88 10"},
    {"mov eax,[r13+rcx*2]", [](A& a) { a.mov(Width::b32, rax, Mem{r13, 0, rcx, 2}); }, "41 8B 44 4D 00"},
    {"mov al,[r13-4]", [](A& a) { a.mov(Width::b8, rax, Mem{r13, -4}); }, "41 8A 45 FC"},
    {"mov [rbx],al", [](A& a) { a.mov(Width::b8, Mem{rbx, 0}, rax); }, "88 03"},
    {"mov [rbx],ax", [](A& a) { a.mov(Width::b16, Mem{rbx, 0}, rax); }, "66 89 03"},
    {"mov [rsi],sil", [](A& a) { a.mov(Width::b8, Mem{rsi, 0}, rsi); }, "40 88 36"},
    {"mov r14,rdi", [](A& a) { a.mov(Width::b64, r14, rdi); }, "49 89 FE"},
    {"mov [r13-4],ebx", [](A& a) { a.mov(Width::b32, Mem{r13, -4}, rbx); }, "41 89 5D FC"},
    {"mov dword [r13-8],7", [](A& a) { a.mov(Width::b32, Mem{r13, -8}, 7); }, "41 C7 45 F8 07 00 00 00"},
    {"mov qword [r12],0", [](A& a) { a.mov(Width::b64, Mem{r12, 0}, 0); }, "49 C7 04 24 00 00 00 00"},
    {"mov byte [rax],5", [](A& a) { a.mov(Width::b8, Mem{rax, 0}, 5); }, "C6 00 05"},
    {"mov word [rax],0x1234", [](A& a) { a.mov(Width::b16, Mem{rax, 0}, 0x1234); }, "66 C7 00 34 12"},
    {"mov edx,imm32", [](A& a) { a.movImm(rdx, 0x12345678); }, "BA 78 56 34 12"},
    {"mov r9,imm32", [](A& a) { a.movImm(r9, 1); }, "41 B9 01 00 00 00"},
    {"mov rax,-1", [](A& a) { a.movImm(rax, ~0ull); }, "48 C7 C0 FF FF FF FF"},
    {"mov rdx,imm64", [](A& a) { a.movImm(rdx, 0x1122334455667788ull); }, "48 BA 88 77 66 55 44 33 22 11"},
    {"mov r10,imm64", [](A& a) { a.movImm(r10, 0x8000000000000000ull); }, "49 BA 00 00 00 00 00 00 00 80"},
    {"movzx eax,byte [rbx]", [](A& a) { a.movzx(Width::b8, rax, Mem{rbx, 0}); }, "0F B6 03"},
    {"movzx eax,word [r13-4]", [](A& a) { a.movzx(Width::b16, rax, Mem{r13, -4}); }, "41 0F B7 45 FC"},
    {"movzx eax,bl", [](A& a) { a.movzx(Width::b8, rax, rbx); }, "0F B6 C3"},
    {"movsx eax,byte [r13-4]", [](A& a) { a.movsx(Width::b8, Width::b32, rax, Mem{r13, -4}); }, "41 0F BE 45 FC"},
    {"movsx eax,word [r13-4]", [](A& a) { a.movsx(Width::b16, Width::b32, rax, Mem{r13, -4}); }, "41 0F BF 45 FC"},
    {"movsxd rax,[r13-4]", [](A& a) { a.movsx(Width::b32, Width::b64, rax, Mem{r13, -4}); }, "49 63 45 FC"},
    {"movsx eax,al", [](A& a) { a.movsx(Width::b8, Width::b32, rax, rax); }, "0F BE C0"},
    {"movsxd rdx,edx", [](A& a) { a.movsx(Width::b32, Width::b64, rdx, rdx); }, "48 63 D2"},
    {"lea rbx,[r13-12]", [](A& a) { a.lea(rbx, Mem{r13, -12}); }, "49 8D 5D F4"},
    {"lea rdx,[rax+rdx*4]", [](A& a) { a.lea(rdx, Mem{rax, 0, rdx, 4}); }, "48 8D 14 90"},
    {"add eax,[r13-8]", [](A& a) { a.alu(A::Add, Width::b32, rax, Mem{r13, -8}); }, "41 03 45 F8"},
    {"sub rax,[r13-8]", [](A& a) { a.alu(A::Sub, Width::b64, rax, Mem{r13, -8}); }, "49 2B 45 F8"},
    {"cmp ecx,[r13+0]", [](A& a) { a.alu(A::Cmp, Width::b32, rcx, Mem{r13, 0}); }, "41 3B 4D 00"},
    {"and [r13-4],eax", [](A& a) { a.alu(A::And, Width::b32, Mem{r13, -4}, rax); }, "41 21 45 FC"},
    {"or rbx,rax", [](A& a) { a.alu(A::Or, Width::b64, rbx, rax); }, "48 09 C3"},
    {"xor eax,eax", [](A& a) { a.alu(A::Xor, Width::b32, rax, rax); }, "31 C0"},
    {"sub al,cl", [](A& a) { a.alu(A::Sub, Width::b8, rax, rcx); }, "28 C8"},
    {"sub r12,127", [](A& a) { a.alu(A::Sub, Width::b64, r12, 127); }, "49 83 EC 7F"},
    {"sub r12,128", [](A& a) { a.alu(A::Sub, Width::b64, r12, 128); }, "49 81 EC 80 00 00 00"},
    {"add r12,-128", [](A& a) { a.alu(A::Add, Width::b64, r12, -128); }, "49 83 C4 80"},
    {"add r12,-129", [](A& a) { a.alu(A::Add, Width::b64, r12, -129); }, "49 81 C4 7F FF FF FF"},
    {"cmp ecx,-1", [](A& a) { a.alu(A::Cmp, Width::b32, rcx, -1); }, "83 F9 FF"},
    {"cmp byte [r13-4],0", [](A& a) { a.alu(A::Cmp, Width::b8, Mem{r13, -4}, 0); }, "41 80 7D FC 00"},
    {"cmp dword [r13-4],INT_MIN", [](A& a) { a.alu(A::Cmp, Width::b32, Mem{r13, -4}, INT32_MIN); },
     "41 81 7D FC 00 00 00 80"},
    {"add qword [r12],-8", [](A& a) { a.alu(A::Add, Width::b64, Mem{r12, 0}, -8); }, "49 83 04 24 F8"},
    {"and word [rax],0x100", [](A& a) { a.alu(A::And, Width::b16, Mem{rax, 0}, 0x100); }, "66 81 20 00 01"},
    {"test ebx,ebx", [](A& a) { a.test(Width::b32, rbx, rbx); }, "85 DB"},
    {"test bl,bl", [](A& a) { a.test(Width::b8, rbx, rbx); }, "84 DB"},
    {"test rcx,rcx", [](A& a) { a.test(Width::b64, rcx, rcx); }, "48 85 C9"},
    {"imul eax,[r13-8]", [](A& a) { a.imul(Width::b32, rax, Mem{r13, -8}); }, "41 0F AF 45 F8"},
    {"imul eax,[r13-8],100", [](A& a) { a.imul(Width::b32, rax, Mem{r13, -8}, 100); }, "41 6B 45 F8 64"},
    {"imul eax,[r13-8],1000", [](A& a) { a.imul(Width::b32, rax, Mem{r13, -8}, 1000); },
     "41 69 45 F8 E8 03 00 00"},
    {"neg dword [r13-4]", [](A& a) { a.unary(A::Neg, Width::b32, Mem{r13, -4}); }, "41 F7 5D FC"},
    {"not qword [r13-4]", [](A& a) { a.unary(A::Not, Width::b64, Mem{r13, -4}); }, "49 F7 55 FC"},
    {"idiv ecx", [](A& a) { a.unary(A::Idiv, Width::b32, rcx); }, "F7 F9"},
    {"div rcx", [](A& a) { a.unary(A::Div, Width::b64, rcx); }, "48 F7 F1"},
    {"inc dword [rbx]", [](A& a) { a.inc(Width::b32, Mem{rbx, 0}); }, "FF 03"},
    {"inc word [rbx]", [](A& a) { a.inc(Width::b16, Mem{rbx, 0}); }, "66 FF 03"},
    {"dec byte [rbx]", [](A& a) { a.dec(Width::b8, Mem{rbx, 0}); }, "FE 0B"},
    {"dec qword [rbx]", [](A& a) { a.dec(Width::b64, Mem{rbx, 0}); }, "48 FF 0B"},
    {"shl eax,cl", [](A& a) { a.shift(A::Shl, Width::b32, rax); }, "D3 E0"},
    {"sar rax,cl", [](A& a) { a.shift(A::Sar, Width::b64, rax); }, "48 D3 F8"},
    {"shr rbx,32", [](A& a) { a.shift(A::Shr, Width::b64, rbx, 32); }, "48 C1 EB 20"},
    {"setg al", [](A& a) { a.setcc(A::Greater, rax); }, "0F 9F C0"},
    {"setb cl", [](A& a) { a.setcc(A::Below, rcx); }, "0F 92 C1"},
    {"cdq", [](A& a) { a.signExtendAccumulator(Width::b32); }, "99"},
    {"cqo", [](A& a) { a.signExtendAccumulator(Width::b64); }, "48 99"},
    {"push rbx / push r12", [](A& a) { a.push(rbx); a.push(r12); }, "53 41 54"},
    {"pop r15 / pop rbx", [](A& a) { a.pop(r15); a.pop(rbx); }, "41 5F 5B"},
    {"call rax", [](A& a) { a.call(rax); }, "FF D0"},
    {"jmp rsi", [](A& a) { a.jmp(rsi); }, "FF E6"},
    {"jmp rcx", [](A& a) { a.jmp(rcx); }, "FF E1"},
    {"ret", [](A& a) { a.ret(); }, "C3"},
};

// Emits each row on its own and compares the complete output, so a surplus byte fails as surely as
// a wrong one. The span lets tables of different lengths share this loop. A mismatch is recorded
// without stopping the loop, so one run reports every bad row.
void expectEncodings(std::span<const Form> table)
{
    for (const Form& form : table) {
        // A fresh buffer for each row, declared before the assembler that writes into it; with a
        // shared one, the bytes of earlier rows would stand in front of the form under test.
        std::vector<uint8_t> code;
        assembler a(code);
        form.emit(a);
        // hex returns a std::string, so the comparison with the const char* is by content and not
        // by address.
        EXPECT_EQ(hex(code), form.bytes) << form.name;
    }
}

// The scalar SSE2 forms: the mandatory F3/F2/66 prefix before REX, REX.R for xmm8 and above, REX.W for the 64-bit
// integer side of a conversion or movq.
const Form sseForms[] = {
    {"movss xmm0,[r13-4]", [](A& a) { a.movs(Fp::f32, xmm0, Mem{r13, -4}); }, "F3 41 0F 10 45 FC"},
    {"movsd [r13-8],xmm1", [](A& a) { a.movs(Fp::f64, Mem{r13, -8}, xmm1); }, "F2 41 0F 11 4D F8"},
    {"movss xmm9,[rbx]", [](A& a) { a.movs(Fp::f32, xmm9, Mem{rbx, 0}); }, "F3 44 0F 10 0B"},
    {"movsd xmm0,[r12]", [](A& a) { a.movs(Fp::f64, xmm0, Mem{r12, 0}); }, "F2 41 0F 10 04 24"},
    {"addss xmm0,[r13-12]", [](A& a) { a.sse(A::SseAdd, Fp::f32, xmm0, Mem{r13, -12}); }, "F3 41 0F 58 45 F4"},
    {"subsd xmm0,xmm1", [](A& a) { a.sse(A::SseSub, Fp::f64, xmm0, xmm1); }, "F2 0F 5C C1"},
    {"mulsd xmm8,xmm15", [](A& a) { a.sse(A::SseMul, Fp::f64, xmm8, xmm15); }, "F2 45 0F 59 C7"},
    {"divss xmm1,[r13+0]", [](A& a) { a.sse(A::SseDiv, Fp::f32, xmm1, Mem{r13, 0}); }, "F3 41 0F 5E 4D 00"},
    {"ucomiss xmm0,[r13-4]", [](A& a) { a.ucomis(Fp::f32, xmm0, Mem{r13, -4}); }, "41 0F 2E 45 FC"},
    {"ucomisd xmm1,xmm2", [](A& a) { a.ucomis(Fp::f64, xmm1, xmm2); }, "66 0F 2E CA"},
    {"cvtsi2ss xmm0,dword [r13-4]", [](A& a) { a.cvtsi2s(Fp::f32, Width::b32, xmm0, Mem{r13, -4}); },
     "F3 41 0F 2A 45 FC"},
    {"cvtsi2sd xmm0,rax", [](A& a) { a.cvtsi2s(Fp::f64, Width::b64, xmm0, rax); }, "F2 48 0F 2A C0"},
    {"cvtsi2ss xmm1,rcx", [](A& a) { a.cvtsi2s(Fp::f32, Width::b64, xmm1, rcx); }, "F3 48 0F 2A C9"},
    {"cvtsi2sd xmm0,qword [r13-8]", [](A& a) { a.cvtsi2s(Fp::f64, Width::b64, xmm0, Mem{r13, -8}); },
     "F2 49 0F 2A 45 F8"},
    {"cvttss2si eax,[r13-4]", [](A& a) { a.cvtts2si(Fp::f32, Width::b32, rax, Mem{r13, -4}); },
     "F3 41 0F 2C 45 FC"},
    {"cvttsd2si rax,[r13-8]", [](A& a) { a.cvtts2si(Fp::f64, Width::b64, rax, Mem{r13, -8}); },
     "F2 49 0F 2C 45 F8"},
    {"cvttss2si rax,xmm0", [](A& a) { a.cvtts2si(Fp::f32, Width::b64, rax, xmm0); }, "F3 48 0F 2C C0"},
    {"cvtss2sd xmm0,[r13-4]", [](A& a) { a.cvts2s(Fp::f32, xmm0, Mem{r13, -4}); }, "F3 41 0F 5A 45 FC"},
    {"cvtsd2ss xmm0,[r13-8]", [](A& a) { a.cvts2s(Fp::f64, xmm0, Mem{r13, -8}); }, "F2 41 0F 5A 45 F8"},
    {"movd xmm1,eax", [](A& a) { a.movd(Width::b32, xmm1, rax); }, "66 0F 6E C8"},
    {"movq xmm1,rax", [](A& a) { a.movd(Width::b64, xmm1, rax); }, "66 48 0F 6E C8"},
    {"movd eax,xmm0", [](A& a) { a.movd(Width::b32, rax, xmm0); }, "66 0F 7E C0"},
    {"movq r9,xmm10", [](A& a) { a.movd(Width::b64, r9, xmm10); }, "66 4D 0F 7E D1"},
    {"xorps xmm2,xmm2", [](A& a) { a.xorps(xmm2, xmm2); }, "0F 57 D2"},
};

TEST(Assembler, EachFormEncodesAsTheMachineReadsIt)
{
    expectEncodings(forms);
}

// The scalar SSE table has a test of its own, so a failure there is reported apart from the
// integer forms.
TEST(Assembler, EachSseFormEncodesAsTheMachineReadsIt)
{
    expectEncodings(sseForms);
}

// Backward jumps: short while the displacement from the end of the two-byte form fits a byte (-128), near
// otherwise, measured from the end of the near form (5 bytes unconditional, 6 conditional).
TEST(Assembler, BackwardJumpsAreShortUpToMinus128)
{
    struct Case {
        // Bytes placed before the jump. As every case jumps to offset 0, this is also the distance
        // from the target to the jump's first byte.
        size_t padding;
        assembler::JumpType type;
        // The jump alone, without the padding in front of it.
        const char* bytes;
    };
    // After 126 bytes a short jump ends at 128, so its displacement is -128, or 80, the last that
    // fits. After 127 it would need -129, so the near form is taken: the unconditional one ends at
    // 127 + 5 = 132 and holds -132 (7C FF FF FF), the conditional one ends at 133 and holds -133
    // (7B FF FF FF). With no padding the jump targets itself: it ends at 2 and holds -2, or FE.
    const Case cases[] = {
        {126, assembler::Jump, "EB 80"},
        {127, assembler::Jump, "E9 7C FF FF FF"},
        {126, assembler::Less, "7C 80"},
        {127, assembler::Less, "0F 8C 7B FF FF FF"},
        {0, assembler::Jump, "EB FE"},
    };
    for (const Case& c : cases) {
        // The assembler appends behind bytes already in the buffer and counts offsets from the
        // buffer's start, which is why filling the vector beforehand is enough to set the
        // distance.
        std::vector<uint8_t> code(c.padding, 0x90);
        assembler a(code);
        // The target is already known, so the size can be chosen on the spot; forward jumps
        // instead make the caller pick a size and patch it later.
        a.jumpTo(c.type, 0);
        // Skips the padding so that only the newly written bytes are compared.
        EXPECT_EQ(hex(std::vector<uint8_t>(code.begin() + long(c.padding), code.end())), c.bytes)
            << "after " << c.padding << " bytes, type " << int(c.type);
    }
}

// The target of a forward jump is unknown when it is emitted, so each call returns the place of
// its displacement, to be handed later to the patch call of the same size. Here the near jump
// takes bytes 0 to 5, the short one 6 and 7, and the ret byte 8.
TEST(Assembler, ForwardJumpsArePatchedToTheirTarget)
{
    std::vector<uint8_t> code;
    assembler a(code);
    const size_t nearField = a.jumpNear(assembler::NotEqual);
    const size_t shortField = a.jumpShort(assembler::Equal);
    a.ret();
    // Takes no target: the jump is bound to the current end of the code, so this has to come after
    // the ret it skips. The short jump ends at 8 and the code at 9, which gives 01.
    a.patchShort(shortField);
    // The near patch is told its target. Measured from the end of the six-byte jump, position 9
    // gives 9 - 6 = 3, stored low byte first.
    a.patchNear(nearField, a.position());
    EXPECT_EQ(hex(code), "0F 85 03 00 00 00 74 01 C3");
    // A forward jump to the very next instruction keeps a zero displacement.
    std::vector<uint8_t> next;
    assembler b(next);
    const size_t field = b.jumpNear(assembler::Jump);
    b.patchNear(field, b.position());
    EXPECT_EQ(hex(next), "E9 00 00 00 00");
}

// An operand that has no encoding must raise EncodingError instead of yielding bytes that the
// machine would read as some other instruction.
TEST(Assembler, FormsItCannotEncodeThrow)
{
    std::vector<uint8_t> code;
    assembler a(code);
    // In the SIB byte the index number of rsp means "no index", so this operand would silently
    // lose its index.
    EXPECT_THROW(a.mov(Width::b32, rax, Mem{rax, 0, rsp, 1}), EncodingError) << "rsp as an index";
    // The scale is a two-bit field that can express only 1, 2, 4 and 8.
    EXPECT_THROW(a.mov(Width::b32, rax, Mem{rax, 0, rcx, 3}), EncodingError) << "scale 3";
    EXPECT_THROW(a.mov(Width::b32, rax, Mem{noReg, 16}), EncodingError) << "no base (RIP-relative)";
    // setcc shares its condition type with the jumps, and the unconditional Jump is no condition
    // it could test.
    EXPECT_THROW(a.setcc(assembler::Jump, rax), EncodingError);
    const size_t field = a.jumpShort(assembler::Jump);
    // Grows the buffer directly, without the assembler, to put exactly 128 bytes behind the jump:
    // one more than the largest forward displacement of 127. The patch below therefore relies on
    // the end being read from the vector itself.
    code.resize(code.size() + 128, 0x90);
    EXPECT_THROW(a.patchShort(field), EncodingError) << "a short jump over 128 bytes";
}

// The absolute address is loaded into rax and called from there, so the target may lie at any
// distance from the code, and whatever rax held before is lost.
TEST(Assembler, AHelperCallGoesThroughRax)
{
    std::vector<uint8_t> code;
    assembler a(code);
    // The address is only encoded and never called. It is wider than 32 bits, so it needs the
    // eight-byte immediate, which appears low byte first and padded with zeros: 9A 78 56 34 12 00
    // 00 00.
    a.emitHelperCall(reinterpret_cast<const void*>(uintptr_t(0x123456789AULL)));
    EXPECT_EQ(hex(code), "48 B8 9A 78 56 34 12 00 00 00 FF D0");
}

// The forms a call of a native uses: argument loads into xmm registers, result moves out of xmm0, the call through
// r11 and the virtual lookup.
TEST(Assembler, CallMarshallingForms)
{
    // These rows mix extended registers in both operand places. In "4D 8D 52 20" the prefix 4D
    // carries the 64-bit size and the extension of both r10 operands, and 20 is the displacement
    // 32. "41 FF D3" needs only the register extension, since a near call is 64-bit without a size
    // bit. As a base, r10 needs neither the extra byte of r12 nor the zero displacement of r13,
    // hence the three bytes of "4D 8B 1A".
    const Form callForms[] = {
        {"movss xmm0,[r12+8]", [](A& a) { a.movs(Fp::f32, xmm0, Mem{r12, 8}); }, "F3 41 0F 10 44 24 08"},
        {"movsd xmm7,[r12+16]", [](A& a) { a.movs(Fp::f64, xmm7, Mem{r12, 16}); }, "F2 41 0F 10 7C 24 10"},
        {"movss xmm3,[rsp]", [](A& a) { a.movs(Fp::f32, xmm3, Mem{rsp, 0}); }, "F3 0F 10 1C 24"},
        {"movd eax,xmm0", [](A& a) { a.movd(Width::b32, rax, xmm0); }, "66 0F 7E C0"},
        {"movq rbx,xmm0", [](A& a) { a.movd(Width::b64, rbx, xmm0); }, "66 48 0F 7E C3"},
        {"call r11", [](A& a) { a.call(r11); }, "41 FF D3"},
        {"lea r10,[r10+32]", [](A& a) { a.lea(r10, Mem{r10, 32}); }, "4D 8D 52 20"},
        {"mov r11,[r10]", [](A& a) { a.mov(Width::b64, r11, Mem{r10, 0}); }, "4D 8B 1A"},
        {"mov r11,[r11+24]", [](A& a) { a.mov(Width::b64, r11, Mem{r11, 24}); }, "4D 8B 5B 18"},
    };
    // The same check as expectEncodings, with a new buffer and assembler for each row, so no row
    // sees another's bytes.
    for (const Form& form : callForms) {
        std::vector<uint8_t> code;
        assembler a(code);
        form.emit(a);
        EXPECT_EQ(hex(code), form.bytes) << form.name;
    }
}

} // namespace
