// subSystemDef for scripts: its names, tags, hints and research ties, the build test, and the global lookups of
// the loaded definitions.
#include <angelscript.h>

#include <iterator>

#include "design/internal/subsystem_script.h"
#include "design/subsystem_def.h"
#include "empire/empire_registry.h"
#include "empire/research/web_item_desc.h"
#include "script/registration.h"
#include "script/script_exception.h"
#include "script/script_string.h"
#include "universe/generic_object.h"
#include "universe/object_lock_guard.h"
#include "universe/taken_object.h"

using namespace AngelScript;

namespace {

// A new string for the script, which owns its one reference.
ScriptString* newString(const std::wstring& text)
{
    return guardNative<ScriptString*>(nullptr, [&] { return new ScriptString(text); });
}

ScriptString* nameOf(const SubSystemDef* def) { return newString(def->name); }
ScriptString* descriptionOf(const SubSystemDef* def) { return newString(def->description); }

bool hasTag(const SubSystemDef* def, const ScriptString& tag)
{
    // An empty tag is treated as a script error, not as a tag the definition lacks; the false
    // below only fills the return value.
    if (tag.units().empty()) {
        setScriptException("subSystemDef tags can never be empty strings");
        return false;
    }
    return def->hasTag(tag.wide());
}

unsigned tagCount(const SubSystemDef* def) { return unsigned(def->tags.size()); }
ScriptString* tagAt(const SubSystemDef* def, unsigned index)
{
    // This check has to come first, because stepping past the end of the set is undefined. The
    // index counts tags in the set's sorted order, not in file order, and each call walks from the
    // beginning.
    if (index >= def->tags.size())
        return nullptr;
    return newString(*std::next(def->tags.begin(), std::ptrdiff_t(index)));
}

unsigned hintCount(const SubSystemDef* def) { return unsigned(def->hints.size()); }
ScriptString* hintNameAt(const SubSystemDef* def, unsigned index)
{
    // Hints are sorted by name when the definition is completed, and instances store their hint
    // amounts in that same order, so index k here names entry k of an instance's hintList().
    return index < def->hints.size() ? newString(def->hints[index].name) : nullptr;
}

unsigned tieCount(const SubSystemDef* def) { return unsigned(def->ties.size()); }
unsigned tieLevel(const SubSystemDef* def, unsigned index)
{
    // An index out of range answers 0 without an exception, so a caller should bound its loop by
    // getTieCount() and not by the level it gets back.
    return index < def->ties.size() ? unsigned(def->ties[index]->level) : 0;
}
const research::IWebItemDesc* tieItem(const SubSystemDef* def, unsigned index)
{
    return index < def->ties.size() ? def->ties[index]->desc : nullptr;
}

bool canBuildOnServer(const SubSystemDef* def, generic_object* handle)
{
    // A native function that receives an object handle from a script owns that reference; `taken`
    // takes it over, so each return below gives it up.
    const TakenObject taken(handle);
    // A null object is refused here, although SubSystemDef::canBuildOn itself would accept null
    // for a definition that is not a structure.
    if (!taken.object)
        return false;
    // The test reads the planet's structures, so it runs under the object's lock. Being declared
    // after `taken`, the guard is destroyed first, and the lock is released while the reference is
    // still held.
    ObjectLockGuard hold(*taken.object);
    return def->canBuildOn(taken.object);
}

// The interface only offers the active empire's own objects.
bool canBuildOnClient(const SubSystemDef* def, generic_object* handle)
{
    if (handle && handle->getOwner() != getActiveEmpire()) {
        // This path never reaches canBuildOnServer, which would otherwise take over the handle, so
        // the reference has to be released here. A null handle skips this branch and is refused
        // there.
        releaseObject(handle);
        return false;
    }
    return canBuildOnServer(def, handle);
}

unsigned definitionCount() { return getSubSystemDefCount(); }

const SubSystemDef* definitionAt(unsigned index)
{
    if (index >= getSubSystemDefCount()) {
        setScriptException("Accessed invalid Sub System Definition index");
        return nullptr;
    }
    return getSubSystemDef(index);
}

const SubSystemDef* definitionByName(const ScriptString* name)
{
    if (!name) {
        setScriptException("Null string@ accessing sub system definition list");
        return nullptr;
    }
    // An unknown name gives null without an exception, so scripts can use this lookup to test
    // whether a definition is loaded.
    return findSubSystemDef(name->wide());
}

const SubSystemDef* definitionByID(unsigned id)
{
    const SubSystemDef* def = findSubSystemDefByID(id);
    // Unlike the lookup by name, an unknown id raises a script exception.
    if (!def)
        setScriptException("Invalid subSystemDef ID");
    return def;
}

ScriptString* referenceNameOf(unsigned id)
{
    // The pointer is valid only until the definitions are cleared, so the script gets a copy of
    // the text. An unknown id gives null without an exception.
    const std::wstring* name = subSystemReferenceName(id);
    return name ? newString(*name) : nullptr;
}

void registerGlobals(asIScriptEngine* engine)
{
    registerScriptFunctions(
        engine, {
                    {"uint getSubSystemCount()", asFUNCTION(definitionCount)},
                    {"const subSystemDef@ getSubSystemDef(uint)", asFUNCTION(definitionAt)},
                    {"const subSystemDef@ getSubSystemDefByName(const string &)", asFUNCTION(definitionByName)},
                    {"const subSystemDef@ getSubSystemDefByID(uint)", asFUNCTION(definitionByID)},
                    {"string@ getSubSystemReferenceName(uint)", asFUNCTION(referenceNameOf)},
                });
}

} // namespace

void registerSubSystemDefMembers(asIScriptEngine* engine, bool server)
{
    const char* type = "subSystemDef";
    // Scripts read the field in place. The lookups below hand out const handles, which keep
    // scripts from writing to it.
    registerScriptProperties(engine, type, {{"uint ID", asOFFSET(SubSystemDef, ID)}});
    registerScriptMethods(engine, type,
                          {
                              {"string@ getName() const", asFUNCTION(nameOf)},
                              {"string@ getDescription() const", asFUNCTION(descriptionOf)},
                              {"bool hasTag(const string &) const", asFUNCTION(hasTag)},
                              {"uint getTagCount() const", asFUNCTION(tagCount)},
                              {"string@ getTag(uint) const", asFUNCTION(tagAt)},
                              {"uint getHintCount() const", asFUNCTION(hintCount)},
                              {"string@ getHintName(uint) const", asFUNCTION(hintNameAt)},
                              {"uint getTieCount() const", asFUNCTION(tieCount)},
                              {"uint getTieLevel(uint) const", asFUNCTION(tieLevel)},
                          });
    // AngelScript rejects a declaration that names an unregistered type, so this method and
    // canBuildOn are added only where their types exist. Those types must therefore be registered
    // before this function runs, or the methods are left out without an error.
    if (engine->GetTypeInfoByName("WebItemDesc"))
        registerScriptMethods(engine, type, {{"const WebItemDesc@ getTie(uint) const", asFUNCTION(tieItem)}});
    if (engine->GetTypeInfoByName("Object"))
        registerScriptMethods(engine, type,
                              {{"bool canBuildOn(Object@) const",
                                server ? asFUNCTION(canBuildOnServer) : asFUNCTION(canBuildOnClient)}});
    registerGlobals(engine);
}
