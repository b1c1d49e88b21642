// The Effectors file reader's state, shared by the files that handle its keys.
#pragma once
#include <string>

#include "design/effects/effector_def.h"

// List modes: how lines without ':' are read, and which messages are silenced.
enum class EffectorListMode {
    normal,   // lines without ':' are ignored
    openList, // a value list goes on in the next line
    ignoring, // after a rejected line: Er002 and Er003 are silenced and continuation lines dropped
};

struct EffectorsReader {
    const char* file = "";
    int line = 0;
    effector_def* current = nullptr;                     // the definition keys apply to
    effector_def::effector_effect* causing = nullptr;    // the caused effect a value list fills
    EffectorListMode mode = EffectorListMode::normal;

    // The keys other than Effector, Causes and Value; false for a key it does not know.
    bool readOtherKey(const std::wstring& key, const std::wstring& value);
};

// Reads the items of a value list into the current caused effect; true when the list goes on in the next line.
bool readCausedValues(EffectorsReader& reader, const std::wstring& text);
