// Clause descriptors: the kinds of clause that "Game Data/treaties.xml" defines, by id.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "empire/diplomacy/internal/clause_option.h"

namespace AngelScript {
class asIScriptFunction;
}
class IClause;
class ScriptString;

// One clause kind (script type ClauseDesc), never changed once loaded. The strings are counted script strings the
// descriptor holds one reference to; the hooks are server-engine functions (null: none).
struct ScriptClauseDescriptor {
    ScriptClauseDescriptor() = default;
    ~ScriptClauseDescriptor();
    ScriptClauseDescriptor(const ScriptClauseDescriptor&) = delete;
    ScriptClauseDescriptor& operator=(const ScriptClauseDescriptor&) = delete;

    ScriptString* id = nullptr;
    ScriptString* name = nullptr;    // translated
    ScriptString* desc = nullptr;    // translated
    ScriptString* summary = nullptr; // the short description, or desc when the file gives none
    ScriptString* icon = nullptr;
    bool offensive = false; // acts without the other side's consent
    std::set<std::wstring> tags;
    std::set<std::wstring> deny; // tags this clause cannot stand beside
    AngelScript::asIScriptFunction* beginHook = nullptr;
    AngelScript::asIScriptFunction* tickHook = nullptr;
    AngelScript::asIScriptFunction* endHook = nullptr;
    AngelScript::asIScriptFunction* failHook = nullptr;
    std::vector<SClauseOption> options; // the defaults, in file order

    bool hasTag(const std::wstring& tag) const { return tags.count(tag) != 0; }
};

// Reads the treaties file (narrow path) into the registry, replacing what an earlier game loaded: its hooks
// belonged to that game's engine. The session's loader thread, after the server scripts are built; nothing reads
// the registry meanwhile. A missing file loads nothing and says nothing.
void loadClauses(const std::string& path);
// Deletes every descriptor; no clause may be left (the session's end, after the empires).
void clearClauses();

// Read-only once loaded, by any thread. In ascending order of the ids' UTF-16 units.
unsigned getClauseDescCount();
const ScriptClauseDescriptor* getClauseDesc(unsigned index); // null past the end
const ScriptClauseDescriptor* findClauseDesc(const std::wstring& id);

// A new clause of the descriptor with that id (one reference for the caller, the descriptor's default options),
// or null when no descriptor has the id.
IClause* createClause(const std::wstring& id, bool reversed);
