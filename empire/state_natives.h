// The natives behind the script methods of `State` that change or measure a state for an object.
#pragma once

class generic_object;
struct State;

// Each takes the object handle the script passed (one reference) and releases it. A null object is refused with
// a script exception and changes nothing.
// "void consume(float, Object@)"
void stateConsume(State* state, float amount, generic_object* object);
// "void add(float, Object@)"
void stateAdd(State* state, float amount, generic_object* object);
// "float getTotalFreeSpace(Object@) const": max - val, plus the object's free cargo space when the resource can
// be cargo (a null object adds nothing).
float stateTotalFreeSpace(const State* state, generic_object* object);
// "float getFreeSpace() const": max - val.
float stateFreeSpace(const State* state);
