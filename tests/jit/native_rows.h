// The opcodes that generated code runs itself (stack, variables, value register, integers, branches): a program made
// only of these never goes back to the interpreter for one of them.
#pragma once
#include <angelscript.h>

#include <gtest/gtest.h>

#include "jit/internal/bytecode_walk.h"

// Lists in three arrays the opcodes that generated code must run itself, and checks a compiler's
// coverage against them. A test runs its scripts under one compiler, takes that compiler's counts
// and passes them to expectNativeRowsStayedNative(), which walks the arrays: a nonzero vm count
// fails the test, a nonzero native count marks the opcode as used. An opcode outside the arrays is
// not checked. Each opcode belongs in one array only, since a second entry would count it twice.
inline constexpr AngelScript::asEBCInstr nativeRows[] = {
    AngelScript::asBC_PopPtr, AngelScript::asBC_PshGPtr, AngelScript::asBC_PshC4, AngelScript::asBC_PshV4,
    AngelScript::asBC_PSF, AngelScript::asBC_SwapPtr, AngelScript::asBC_NOT, AngelScript::asBC_PshG4,
    AngelScript::asBC_LdGRdR4, AngelScript::asBC_JMP, AngelScript::asBC_JZ, AngelScript::asBC_JNZ,
    AngelScript::asBC_JS, AngelScript::asBC_JNS, AngelScript::asBC_JP, AngelScript::asBC_JNP,
    AngelScript::asBC_TZ, AngelScript::asBC_TNZ, AngelScript::asBC_TS, AngelScript::asBC_TNS,
    AngelScript::asBC_TP, AngelScript::asBC_TNP, AngelScript::asBC_NEGi, AngelScript::asBC_INCi16,
    AngelScript::asBC_INCi8, AngelScript::asBC_DECi16, AngelScript::asBC_DECi8, AngelScript::asBC_INCi,
    AngelScript::asBC_DECi, AngelScript::asBC_IncVi, AngelScript::asBC_DecVi, AngelScript::asBC_BNOT,
    AngelScript::asBC_BAND, AngelScript::asBC_BOR, AngelScript::asBC_BXOR, AngelScript::asBC_BSLL,
    AngelScript::asBC_BSRL, AngelScript::asBC_BSRA, AngelScript::asBC_PshC8, AngelScript::asBC_PshVPtr,
    AngelScript::asBC_RDSPtr, AngelScript::asBC_CMPu, AngelScript::asBC_CMPi, AngelScript::asBC_CMPIi,
    AngelScript::asBC_CMPIu, AngelScript::asBC_JMPP, AngelScript::asBC_PopRPtr, AngelScript::asBC_PshRPtr,
    AngelScript::asBC_SUSPEND, AngelScript::asBC_PshNull, AngelScript::asBC_ClrVPtr, AngelScript::asBC_OBJTYPE,
    AngelScript::asBC_TYPEID, AngelScript::asBC_SetV4, AngelScript::asBC_SetV8, AngelScript::asBC_ADDSi,
    AngelScript::asBC_CpyVtoV4, AngelScript::asBC_CpyVtoV8, AngelScript::asBC_CpyVtoR4, AngelScript::asBC_CpyVtoR8,
    AngelScript::asBC_CpyVtoG4, AngelScript::asBC_CpyRtoV4, AngelScript::asBC_CpyRtoV8, AngelScript::asBC_CpyGtoV4,
    AngelScript::asBC_WRTV1, AngelScript::asBC_WRTV2, AngelScript::asBC_WRTV4, AngelScript::asBC_WRTV8,
    AngelScript::asBC_RDR1, AngelScript::asBC_RDR2, AngelScript::asBC_RDR4, AngelScript::asBC_RDR8,
    AngelScript::asBC_LDG, AngelScript::asBC_LDV, AngelScript::asBC_PGA, AngelScript::asBC_CmpPtr,
    AngelScript::asBC_VAR, AngelScript::asBC_sbTOi, AngelScript::asBC_swTOi, AngelScript::asBC_ubTOi,
    AngelScript::asBC_uwTOi, AngelScript::asBC_ADDi, AngelScript::asBC_SUBi, AngelScript::asBC_MULi,
    AngelScript::asBC_DIVi, AngelScript::asBC_MODi, AngelScript::asBC_ADDIi, AngelScript::asBC_SUBIi,
    AngelScript::asBC_MULIi, AngelScript::asBC_SetG4, AngelScript::asBC_iTOb, AngelScript::asBC_iTOw,
    AngelScript::asBC_SetV1, AngelScript::asBC_SetV2, AngelScript::asBC_i64TOi, AngelScript::asBC_uTOi64,
    AngelScript::asBC_iTOi64, AngelScript::asBC_NEGi64, AngelScript::asBC_INCi64, AngelScript::asBC_DECi64,
    AngelScript::asBC_BNOT64, AngelScript::asBC_ADDi64, AngelScript::asBC_SUBi64, AngelScript::asBC_MULi64,
    AngelScript::asBC_DIVi64, AngelScript::asBC_MODi64, AngelScript::asBC_BAND64, AngelScript::asBC_BOR64,
    AngelScript::asBC_BXOR64, AngelScript::asBC_BSLL64, AngelScript::asBC_BSRL64, AngelScript::asBC_BSRA64,
    AngelScript::asBC_CMPi64, AngelScript::asBC_CMPu64, AngelScript::asBC_ClrHi, AngelScript::asBC_JitEntry,
    AngelScript::asBC_FuncPtr, AngelScript::asBC_PshV8, AngelScript::asBC_DIVu, AngelScript::asBC_MODu,
    AngelScript::asBC_DIVu64, AngelScript::asBC_MODu64, AngelScript::asBC_JLowZ, AngelScript::asBC_JLowNZ,
    // Handles and objects: null checks leave only on a null, handle copies and frees call the engine.
    AngelScript::asBC_CHKREF, AngelScript::asBC_ChkRefS, AngelScript::asBC_ChkNullV, AngelScript::asBC_ChkNullS,
    AngelScript::asBC_LOADOBJ, AngelScript::asBC_STOREOBJ, AngelScript::asBC_GETOBJ, AngelScript::asBC_GETOBJREF,
    AngelScript::asBC_GETREF, AngelScript::asBC_LoadThisR, AngelScript::asBC_LoadRObjR, AngelScript::asBC_LoadVObjR,
    AngelScript::asBC_REFCPY, AngelScript::asBC_RefCpyV, AngelScript::asBC_FREE,
};

// The floating-point rows: arithmetic, comparisons, increments and the conversions, all run by generated code.
inline constexpr AngelScript::asEBCInstr floatRows[] = {
    AngelScript::asBC_NEGf,   AngelScript::asBC_NEGd,   AngelScript::asBC_INCf,   AngelScript::asBC_DECf,
    AngelScript::asBC_INCd,   AngelScript::asBC_DECd,   AngelScript::asBC_CMPd,   AngelScript::asBC_CMPf,
    AngelScript::asBC_CMPIf,  AngelScript::asBC_iTOf,   AngelScript::asBC_fTOi,   AngelScript::asBC_uTOf,
    AngelScript::asBC_fTOu,   AngelScript::asBC_dTOi,   AngelScript::asBC_dTOu,   AngelScript::asBC_dTOf,
    AngelScript::asBC_iTOd,   AngelScript::asBC_uTOd,   AngelScript::asBC_fTOd,   AngelScript::asBC_ADDf,
    AngelScript::asBC_SUBf,   AngelScript::asBC_MULf,   AngelScript::asBC_DIVf,   AngelScript::asBC_MODf,
    AngelScript::asBC_ADDd,   AngelScript::asBC_SUBd,   AngelScript::asBC_MULd,   AngelScript::asBC_DIVd,
    AngelScript::asBC_MODd,   AngelScript::asBC_ADDIf,  AngelScript::asBC_SUBIf,  AngelScript::asBC_MULIf,
    AngelScript::asBC_fTOi64, AngelScript::asBC_dTOi64, AngelScript::asBC_fTOu64, AngelScript::asBC_dTOu64,
    AngelScript::asBC_i64TOf, AngelScript::asBC_u64TOf, AngelScript::asBC_i64TOd, AngelScript::asBC_u64TOd,
};

// Allocation's rows that always run as generated code (ALLOC does only for a value type whose constructor is
// marked direct): copies, casts, initialisation lists and the powers, which leave only to raise.
inline constexpr AngelScript::asEBCInstr allocRows[] = {
    AngelScript::asBC_COPY,       AngelScript::asBC_Cast,        AngelScript::asBC_AllocMem,
    AngelScript::asBC_SetListSize, AngelScript::asBC_PshListElmnt, AngelScript::asBC_SetListType,
    AngelScript::asBC_POWi,       AngelScript::asBC_POWu,        AngelScript::asBC_POWf,
    AngelScript::asBC_POWd,       AngelScript::asBC_POWdi,       AngelScript::asBC_POWi64,
    AngelScript::asBC_POWu64,
};

// Every native row the programs used was translated inline each time; returns how many distinct rows they used.
inline int expectNativeRowsStayedNative(const JitCoverage& coverage)
{
    // Counts distinct opcodes, not translations: forty asBC_ADDi and one asBC_JMP, with nothing
    // else from the arrays, give 2. An opcode that no program used passes its check and adds
    // nothing.
    int used = 0;
    // The enumerator itself indexes the counts and asBCInfo, so the order of entries in the array
    // has no effect on the result.
    for (AngelScript::asEBCInstr op : nativeRows) {
        // EXPECT_EQ records a failure and goes on, so one run names each listed opcode left to the
        // interpreter, not just the first. One such case is enough, even if the opcode was
        // translated natively elsewhere: 500 native and 1 vm still fails.
        EXPECT_EQ(coverage.vm[op], 0u) << AngelScript::asBCInfo[op].name << " was left to the interpreter";
        // The comparison yields 0 or 1, so an opcode translated 12 times adds 1.
        used += coverage.native[op] > 0;
    }
    // The total carries on from the first array. Programs without floating-point code pass this
    // loop and add nothing, so integer tests can use the same function.
    for (AngelScript::asEBCInstr op : floatRows) {
        EXPECT_EQ(coverage.vm[op], 0u) << AngelScript::asBCInfo[op].name << " was left to the interpreter";
        // Added whatever the check above found: an opcode native in one place and left to the
        // interpreter in another is both a failure and a used row.
        used += coverage.native[op] > 0;
    }
    // asBC_ALLOC is kept out of this array because some of its uses are rightly left to the
    // interpreter and would fail the check.
    for (AngelScript::asEBCInstr op : allocRows) {
        // The counts come from translating bytecode, not from running it: the null-check test in
        // object_test.cpp enters its code twice and still finds a native count of 1. A power that
        // leaves generated code to raise therefore does not fail here.
        EXPECT_EQ(coverage.vm[op], 0u) << AngelScript::asBCInfo[op].name << " was left to the interpreter";
        used += coverage.native[op] > 0;
    }
    // At most one for each entry of the three arrays. Zero means that none of the listed opcodes
    // was translated natively, and the checks above can still pass then, so a test that needs
    // proof of use must compare this number or read coverage.native for the opcodes it cares
    // about, as the object tests do.
    return used;
}
