// The script value type `set_int`: an ordered set of integers with one iteration position.
#pragma once
#include <set>

namespace AngelScript {
class asIScriptEngine;
}

// Values ascend, each at most once. The position stands on the value next() returns; it never points at a
// removed value: erasing the value under it moves it on to the next larger one, and clearing puts it at the end.
// A new set's position is at the end until resetIter. next() at the end returns 0 and stays there.
class ScriptIntSet {
public:
    ScriptIntSet() : state(new State) {}
    ~ScriptIntSet() { delete state; }
    ScriptIntSet(const ScriptIntSet&) = delete; // the position points into this set's own tree
    ScriptIntSet& operator=(const ScriptIntSet&) = delete;

    void insert(int value) { state->values.insert(value); }
    bool exists(int value) const { return state->values.count(value) != 0; }
    void erase(int value);
    void clear();
    unsigned size() const { return unsigned(state->values.size()); }
    void resetIter() { state->position = state->values.begin(); }
    bool hasNext() const { return state->position != state->values.end(); }
    int next();

private:
    struct State {
        std::set<int> values;
        std::set<int>::iterator position = values.end();
    };
    // The script engine keeps value types at 4-byte boundaries only: the set lives on the heap, behind a pointer
    // the compiler reads as 4-byte aligned.
    State* state __attribute__((packed, aligned(4)));
};
static_assert(alignof(ScriptIntSet) <= 4, "a script value type must be safe at any 4-byte boundary");

// Registers "set_int" with its constructor, destructor and methods.
void registerScriptIntSet(AngelScript::asIScriptEngine* engine);
