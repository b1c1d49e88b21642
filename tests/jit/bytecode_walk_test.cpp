// The walk on hand-made bytecode: one stack reservation per push run, combined constant stores, a run or a
// combination cut at a jump target, and an opcode this library version does not know.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jit/internal/bytecode_walk.h"

using namespace AngelScript;

namespace {

// The stubs every function begins with; the body follows.
constexpr size_t stubBytes = 51;

asDWORD op(asEBCInstr code, int arg0 = 0) { return asDWORD(code) | asDWORD(uint16_t(arg0)) << 16; }

std::string hex(const std::vector<uint8_t>& bytes, size_t from, size_t count)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = from; i < from + count && i < bytes.size(); ++i) {
        if (!text.empty())
            text += ' ';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

struct Walked {
    std::vector<asDWORD> bytecode;
    std::vector<uintptr_t> table;
    JitCoverage coverage;
    std::vector<uint8_t> code;
    int unknown = -1;
};

Walked walk(std::vector<asDWORD> bytecode)
{
    Walked w;
    w.bytecode = std::move(bytecode);
    w.table.assign(w.bytecode.size(), 0);
    BytecodeWalk walker(w.bytecode.data(), w.bytecode.size(), w.table.data(), false, w.coverage);
    walker.run(w.code);
    w.unknown = walker.unknownOpcode();
    return w;
}

TEST(BytecodeWalk, APushRunReservesItsStackOnceAndFillsItFromTheTop)
{
    const Walked w = walk({op(asBC_JitEntry), 0, 0, op(asBC_PshC4), 5, op(asBC_PshV4, 1), op(asBC_PSF, 2),
                           op(asBC_PshC8), 0x11223344, 0x55667788, op(asBC_CALL), 0});
    EXPECT_EQ(hex(w.code, stubBytes, 45),
              "49 83 EC 18 "                      // sub r12,24
              "41 C7 44 24 14 05 00 00 00 "       // mov dword [r12+20],5
              "41 8B 45 FC 41 89 44 24 10 "       // mov eax,[r13-4]; mov [r12+16],eax
              "49 8D 45 F8 49 89 44 24 08 "       // lea rax,[r13-8]; mov [r12+8],rax
              "48 B8 44 33 22 11 88 77 66 55 "    // mov rax,0x5566778811223344
              "49 89 04 24");                     // mov [r12],rax
    EXPECT_EQ(w.coverage.vm[asBC_CALL], 1u);
    EXPECT_EQ(w.coverage.native[asBC_PshC8], 1u);
}

TEST(BytecodeWalk, EqualConstantsGoThroughOneRegisterUnlessAJumpLandsBetween)
{
    // SetV4 1,7; SetV4 2,7; SetV4 3,7: one load, three stores.
    const Walked three = walk({op(asBC_JitEntry), 0, 0, op(asBC_SetV4, 1), 7, op(asBC_SetV4, 2), 7,
                               op(asBC_SetV4, 3), 7, op(asBC_RET)});
    EXPECT_EQ(hex(three.code, stubBytes, 17), "B8 07 00 00 00 41 89 45 FC 41 89 45 F8 41 89 45 F4");
    // With 0 the load is xor eax,eax; a different third constant is stored alone.
    const Walked zero = walk({op(asBC_JitEntry), 0, 0, op(asBC_SetV4, 1), 0, op(asBC_SetV4, 2), 0,
                              op(asBC_SetV4, 3), 9, op(asBC_RET)});
    EXPECT_EQ(hex(zero.code, stubBytes, 18), "31 C0 41 89 45 FC 41 89 45 F8 41 C7 45 F4 09 00 00 00");
    // A backward jump to the second store: the pair is not combined, and the jump lands on its own code.
    const Walked target = walk({op(asBC_JitEntry), 0, 0, op(asBC_SetV4, 1), 7, op(asBC_SetV4, 2), 7,
                                op(asBC_JMP), asDWORD(-4), op(asBC_RET)});
    EXPECT_EQ(hex(target.code, stubBytes, 16), "41 C7 45 FC 07 00 00 00 41 C7 45 F8 07 00 00 00");
    EXPECT_EQ(hex(target.code, stubBytes + 16, 2), "EB F6") << "a short jump back to the second SetV4";
}

TEST(BytecodeWalk, AnUnknownOpcodeEndsTheWalkWithAnExitThere)
{
    const Walked w = walk({op(asBC_JitEntry), 0, 0, op(asBC_IncVi, 1), 250, op(asBC_RET)});
    EXPECT_EQ(w.unknown, 250);
    EXPECT_EQ(w.coverage.vm[250], 1u);
    EXPECT_EQ(w.coverage.vm[asBC_RET], 0u) << "nothing after it is walked";
    // inc dword [r13-4]; mov rdx,<the unknown instruction> (its form depends on where the bytecode lies)
    std::vector<uint8_t> expected;
    assembler a(expected);
    a.inc(Width::b32, Mem{r13, -4});
    a.movImm(rdx, uint64_t(reinterpret_cast<uintptr_t>(&w.bytecode[4])));
    EXPECT_EQ(hex(w.code, stubBytes, expected.size()), hex(expected, 0, expected.size()));
}

TEST(BytecodeWalk, CodeWithoutAnEntryBeforeItIsNotTranslated)
{
    const Walked w = walk({op(asBC_IncVi, 1), op(asBC_IncVi, 2), op(asBC_JitEntry), 0, 0, op(asBC_DecVi, 3),
                           op(asBC_RET)});
    EXPECT_EQ(w.coverage.native[asBC_IncVi], 0u);
    EXPECT_EQ(hex(w.code, stubBytes, 4), "41 FF 4D F4") << "dec dword [r13-12] comes first";
}

} // namespace
