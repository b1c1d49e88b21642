// The common-string table: texts that repeat across many records, interned once for the whole program, compared
// and stored by address, and written to save files as their index in the table.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/rwlock.h"

// One sorted table of interned texts. The program uses one (the functions below); tests make their own.
// Texts are ordered by UTF-16 code unit, the shorter first when one is a prefix of the other. An entry keeps its
// address until the table is cleared, but its index moves whenever a smaller text is added.
class CommonStringList {
public:
    CommonStringList() = default;
    CommonStringList(const CommonStringList&) = delete;
    CommonStringList& operator=(const CommonStringList&) = delete;

    // The table's copy of `text`, made on first use. Any thread with its per-thread data set up (the lock keeps
    // its holds there); a known text allocates nothing.
    const std::wstring* intern(const std::wstring& text);
    // The text's current index, or -1 when it is absent.
    int32_t find(const std::wstring& text) const;
    // The entries in index order, as one consistent snapshot.
    std::vector<const std::wstring*> list() const;
    // Deletes every entry: only when nobody holds an interned pointer any more (program exit, a test's end).
    void clear();

private:
    // Bisects the sorted entries: true with the hit's index, or false with the index to insert at.
    bool locate(const std::wstring& text, size_t& index) const;

    mutable RWLock lock;
    std::vector<std::unique_ptr<const std::wstring>> entries;
    std::atomic<size_t> entryCount{0}; // lets an empty table answer without taking the lock
};

// The program-wide table. Lookups and insertions may come from any thread (processing threads, the loader, the
// main thread); the pointers stay valid until clearCommonStrings at program exit.
const std::wstring* internCommonString(const std::wstring& text);
int32_t findCommonString(const std::wstring& text);
// The save driver writes these, in this order, as the common-string section.
std::vector<const std::wstring*> listCommonStrings();
void clearCommonStrings();

