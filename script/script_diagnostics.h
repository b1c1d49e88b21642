// Script diagnostics: "void printVals()" prints the calling script function's local variables with their values.
#pragma once
#include <string>

namespace AngelScript {
class asIScriptEngine;
class asIScriptContext;
}

// The snapshot shows the primitive types, the string, and a few game types through readers that the library
// owning each type sets at start-up (before the engines are made). A type whose reader is missing is named but
// not shown.
struct SnapshotReaders {
    // The name of an Object.
    std::wstring (*objectName)(const void* object) = nullptr;
    // A State's value, amount in cargo, maximum and required amount.
    void (*stateFigures)(const void* state, float& value, float& cargo, float& maximum, float& required) = nullptr;
    // An Event's object and target (each null when absent, named through objectName) and its time.
    void (*eventFigures)(const void* event, const void*& object, const void*& target, float& time) = nullptr;
};
extern SnapshotReaders snapshotReaders;

// Fills the engine's table from its type ids to the value formats (replacing a table of an engine that was at
// the same address before). The engine set-up calls it at the end of registration, server engine first; the
// client engine's table leaves out "Event@". Not called while scripts run on that engine.
void buildTypeKindTable(AngelScript::asIScriptEngine* engine);

// Logs the local variables of the script function at the top of the context's call stack, whatever the log
// level: a header with its module, name, section and line, then one line per variable with its declaration and
// value. Nothing at all for a function without variables.
void printScriptSnapshot(AngelScript::asIScriptContext* context);

// The native of "void printVals()": the snapshot of the calling script.
void printVals();
