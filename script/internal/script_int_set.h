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
    ScriptIntSet() = default;
    ScriptIntSet(const ScriptIntSet&) = delete; // the position points into this set's own tree
    ScriptIntSet& operator=(const ScriptIntSet&) = delete;

    void insert(int value) { values.insert(value); }
    bool exists(int value) const { return values.count(value) != 0; }
    void erase(int value);
    void clear();
    unsigned size() const { return unsigned(values.size()); }
    void resetIter() { position = values.begin(); }
    bool hasNext() const { return position != values.end(); }
    int next();

private:
    std::set<int> values;
    std::set<int>::iterator position = values.end();
};

// Registers "set_int" with its constructor, destructor and methods.
void registerScriptIntSet(AngelScript::asIScriptEngine* engine);
