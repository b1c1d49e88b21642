// Small random script programs over integers, floats and doubles, loops, conditions and switches, for the
// differential test and the fuzz target. Each program defines `int64 run()` and a few globals; its loops are
// bounded, so it ends (or raises).
#pragma once
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

// Where the generator's choices come from: a seeded engine (tests) or the fuzzer's bytes.
class ProgramChoices {
public:
    virtual ~ProgramChoices() = default;
    // A number in [0, bound); bound > 0.
    virtual unsigned next(unsigned bound) = 0;
};

class SeededChoices : public ProgramChoices {
public:
    explicit SeededChoices(uint32_t seed) : engine(seed) {}
    unsigned next(unsigned bound) override { return unsigned(engine() % bound); }

private:
    std::mt19937 engine;
};

// Reads the bytes in order; once they run out every choice is 0 (the shortest program).
class ByteChoices : public ProgramChoices {
public:
    ByteChoices(const uint8_t* bytes, size_t count) : data(bytes), size(count) {}
    unsigned next(unsigned bound) override
    {
        if (at >= size)
            return 0;
        unsigned value = data[at++];
        if (bound > 256 && at < size)
            value = value << 8 | data[at++];
        return value % bound;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

// Passes on another source's choices and keeps them as the bytes that make ByteChoices choose the same: a seeded
// program written out as a fuzzer's input.
class RecordingChoices : public ProgramChoices {
public:
    explicit RecordingChoices(ProgramChoices& source) : from(source) {}
    unsigned next(unsigned bound) override
    {
        const unsigned value = from.next(bound);
        if (bound > 256)
            bytes.push_back(uint8_t(value >> 8));
        bytes.push_back(uint8_t(value));
        return value;
    }
    std::vector<uint8_t> bytes;

private:
    ProgramChoices& from;
};

std::string generateProgram(ProgramChoices& choices);
// The same, with handles of a script class among the statements. The choices of `generateProgram` stay as they were,
// so its seeds keep their programs.
std::string generateHandleProgram(ProgramChoices& choices);
// The same, calling the natives of tests/jit/call_natives.h (registerCallNatives) where the others call passThrough.
std::string generateCallProgram(ProgramChoices& choices);
