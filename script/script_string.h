// The script `string` type: UTF-16 code units with an interlocked reference count, shared by both engines.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace AngelScript {
class asIScriptEngine;
}

// The object behind a script `string`. Scripts hold it by handle; it is created with one reference, which the
// creator owns (a native that returns "string@" hands that reference to the engine). The text itself is not
// locked: one thread changes a string at a time, though handles may be taken and dropped on any thread.
class ScriptString {
public:
    ScriptString() = default;
    // Native text in: wide text becomes UTF-16 (surrogate pairs above U+FFFF).
    explicit ScriptString(std::wstring_view wide);
    explicit ScriptString(std::u16string units);
    ScriptString(const ScriptString&) = delete;
    ScriptString& operator=(const ScriptString&) = delete;

    // UTF-8 text in (literals, narrow native text); a byte that is not UTF-8 is taken as Latin-1.
    static ScriptString* fromUtf8(std::string_view utf8);

    void addRef() const;
    void release() const; // destroys the string when the last reference goes
    int refCount() const;

    // Natives that receive "const string &in" read the text here.
    const std::u16string& units() const { return text; }
    std::u16string& units() { return text; }
    std::wstring wide() const;
    std::string narrow() const; // UTF-8

    // The script methods, by the names scripts know them.
    ScriptString& assign(const ScriptString& other);
    ScriptString& append(const ScriptString& other);
    bool equals(const ScriptString& other) const;
    int compare(const ScriptString& other) const; // -1, 0, 1 by unsigned code units, a prefix first
    ScriptString* concat(const ScriptString& other) const;
    bool beginsWith(const ScriptString& prefix) const;
    void erase(unsigned index);
    void erase(unsigned index, unsigned count);
    char16_t* at(unsigned index); // null with the script exception "Out of range" past the end
    unsigned length() const { return unsigned(text.size()); }
    void resize(unsigned size);
    // The lowest index at or after `start` where `other` occurs; -1 when none. The console and the renderer
    // search script strings through this too.
    int find(const ScriptString& other, unsigned start = 0) const;
    ScriptString* substr(std::uint16_t start, std::uint16_t count) const;
    int findUnit(std::uint16_t unit, unsigned start = 0) const;
    int findLastUnit(std::uint16_t unit, int start = -1) const; // a negative or too large start means the end

    // Every text a script makes or grows is charged to its run's byte budget (chargeScriptBytes) before the room
    // is taken: a spent budget throws std::bad_alloc, which the natives' guard turns into "Out of memory".
    static void chargeUnits(size_t units);

private:
    ~ScriptString() = default; // only release() ends a string: others may still hold references

    std::u16string text;
    mutable std::atomic<int> refs{1};
};

// Registers the type "string" with its literal factory, operators and number conversions.
void registerScriptString(AngelScript::asIScriptEngine* engine);
