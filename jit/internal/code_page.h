// One block of generated code in memory of its own: written once while read-write, then read-execute until freed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// A page never holds memory that is writable and executable at once: `create` copies the finished code into a fresh
// read-write mapping and turns it read-execute before anyone can run it; nothing writes it again. One function's
// code per page, so freeing a function frees its page and no other function's code moves or changes.
class CodePage {
public:
    // Null when the system refuses the mapping or the protection change (the caller then leaves the function to
    // the interpreter).
    static CodePage* create(const std::vector<uint8_t>& code);
    ~CodePage();
    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;

    uint8_t* base() const { return start; }
    size_t size() const { return length; } // whole system pages
    size_t used() const { return usedBytes; }

private:
    CodePage(uint8_t* mapped, size_t mappedLength, size_t codeBytes)
        : start(mapped), length(mappedLength), usedBytes(codeBytes)
    {
    }
    uint8_t* start;
    size_t length;
    size_t usedBytes;
};
