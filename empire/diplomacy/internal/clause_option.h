// A clause option: one named value whose declared type decides what an assigned value becomes.
#pragma once
#include <cstdint>
#include <string>

class ScriptString;

// What an option holds now, and the types a treaties file may declare (none, integer, float, string).
enum ClauseValueKind : int32_t { clauseNothing = 0, clauseInteger = 1, clauseFloat = 2, clauseString = 3 };

// A tagged value: the kind says which member is live. A string value is a counted script string shared with
// whoever assigned it; the option keeps one reference and gives it back when it changes or goes.
class SClauseOption {
public:
    // An option named `name` (may be null) of the declared type, holding the integer 0.
    SClauseOption(ScriptString* name, ClauseValueKind declared);
    ~SClauseOption();
    // Copies share the name and a string value.
    SClauseOption(const SClauseOption& other);
    SClauseOption& operator=(const SClauseOption& other);

    // Each converts to the declared type: an untyped option keeps what it is given.
    void assignInt(int32_t value);
    void assignFloat(float value);
    // A null string empties the option. The option adds its own reference.
    void assignString(ScriptString* value);
    void assignText(const std::wstring& text);

    int32_t toInt() const;  // a float truncated; 0 for a string or nothing
    float toFloat() const;  // 0 for a string or nothing
    // The text form: "%i"; a float without leading and trailing zeros (".25", "3", "0"); the string; "".
    std::wstring toText() const;
    // The string value with a reference for the caller, or a new string of the text form.
    ScriptString* toScriptString() const;

    ClauseValueKind kind() const { return held; }
    ClauseValueKind declaredType() const { return declared; }
    ScriptString* name() const { return optionName; } // no reference added; null when it has none
    ScriptString* stringValue() const { return held == clauseString ? text : nullptr; }

private:
    void clear();
    void setString(ScriptString* value); // adds a reference

    ClauseValueKind held = clauseInteger;
    ClauseValueKind declared = clauseNothing;
    union {
        int32_t integer;
        float real;
    };
    ScriptString* text = nullptr; // live while held == clauseString
    ScriptString* optionName = nullptr;
};

// The declared type a treaties file names ("integer", "float", "string"); anything else is none.
ClauseValueKind clauseTypeFromName(const std::wstring& name);
// A file default: text with any character outside "0123456789-." is a string, text with a '.' a float, else an
// integer.
void assignClauseDefault(SClauseOption& option, const std::wstring& text);
