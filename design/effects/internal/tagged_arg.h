// The template arguments of native effect and effector functions: a tagged value whose kind says which of its
// three payloads holds.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// `Kinds` supplies the enum `Kind` (whose first kind carries a text) and the kind names checkers print.
template <class Kinds>
struct TaggedArg : Kinds {
    using Kind = typename Kinds::Kind;
    Kind kind{};
    union {
        const std::wstring* text; // from the common-string table: lives until the program ends
        int32_t index;
        float number;
    };

    TaggedArg() : number(0) {}
    static const char* kindName(Kind k)
    {
        return size_t(k) < std::size(Kinds::names) ? Kinds::names[size_t(k)] : "unknown";
    }
};
