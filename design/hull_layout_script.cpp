// Script type HullLayout: what scripts read of a design and the few flags they change. A script's handle keeps
// nothing alive: designs live in their owners' tables until the game's empires go.
#include <angelscript.h>

#include <string>

#include "design/hull_list.h"
#include "design/internal/design_script_registrars.h"
#include "design/subsystem_def.h"
#include "foundation/text_convert.h"
#include "script/script_exception.h"
#include "script/script_string.h"

using namespace AngelScript;

namespace {

// Binds the script type HullLayout to small free functions that read or set fields of a hull_list.
// Each takes the design as its last parameter, because the methods are registered with
// asCALL_CDECL_OBJLAST. A bad index or an empty tag sets a script exception and still returns a
// plain value, since the native function has to return normally. Names and tags are converted
// between script strings and wide strings on the way.
ScriptString* getName(const hull_list* design)
{
    return guardNative<ScriptString*>(nullptr, [&] { return new ScriptString(design->name); });
}
unsigned subSysCount(const hull_list* design) { return design->subsystemCount(); }
// The instance stays owned by its slot; the script gets a bare pointer that it must not free.
const subSystem* getSubSys(unsigned index, const hull_list* design)
{
    if (index < design->slots.size())
        return design->slots[index].instance.get();
    setScriptException("Out of bounds index when getting subSystem@ from hullLayout");
    return nullptr;
}
irr::core::vector2df getSubSysPos(unsigned index, const hull_list* design)
{
    if (index < design->slots.size())
        return design->slots[index].position;
    setScriptException("Out of bounds index when getting SubSystem position from hullLayout");
    return {};
}
int getSubSysLink(unsigned index, const hull_list* design)
{
    // Goes through linkedSlot because the stored link is coded: values of -2 and below stand for
    // the entry that links here.
    if (index < design->slots.size())
        return design->linkedSlot(index);
    setScriptException("Out of bounds index when getting link index from hullLayout");
    return -1;
}
bool hasTag(const ScriptString& tag, const hull_list* design)
{
    if (tag.length() == 0) {
        setScriptException("hull tags can never be empty strings");
        return false;
    }
    return guardNative(false, [&] {
        // A thread's own buffer: the AI asks this of every ship it owns each time it thinks.
        thread_local std::wstring wide;
        // Script text is UTF-16 while the design's tags are wide strings, so the tag is converted
        // before the lookup.
        assignFromUtf16(wide, tag.units());
        return design->hasTag(wide);
    });
}
// Scripts see the linear scale: the square root of the size the design was finalised with.
float scaleOf(const hull_list* design) { return design->linearSize; }
double massOf(const hull_list* design) { return design->mass; }
bool obsoleteOf(const hull_list* design) { return design->obsolete; }
// Sets the flag alone; supercededBy keeps its value.
void setObsolete(bool on, hull_list* design) { design->obsolete = on; }
float thresholdOf(const hull_list* design) { return design->updateThreshold; }
void setThreshold(float value, hull_list* design) { design->updateThreshold = value; }
const hull_list* fighterOf(const hull_list* design) { return design->defaultFighter; }
// Script handles to designs are const but the field is not, hence the cast. A null handle clears
// the default fighter.
void setFighter(const hull_list* fighter, hull_list* design) { design->defaultFighter = const_cast<hull_list*>(fighter); }
const hull_list* latest(const hull_list* design) { return design->getLatestRevision(); }
const hull_list* supercededBy(const hull_list* design) { return design->supercededBy; }
float engagementRange(const hull_list* design) { return design->settings.engagementRange; }
float defendRange(const hull_list* design) { return design->settings.defendRange; }
int stanceOf(const hull_list* design) { return design->settings.defaultStance; }
bool orbitsOf(const hull_list* design) { return design->settings.orbits; }
int roleOf(const hull_list* design) { return design->roleCode; }
int revisionOf(const hull_list* design) { return design->revision; }
int metaDataOf(const hull_list* design) { return design->metaData; }
// The two references match the bool &out parameters of the declaration, in the same order, with
// the design last.
void getAllowTargets(bool& ships, bool& planets, const hull_list* design)
{
    ships = design->settings.allowShipTargets, planets = design->settings.allowPlanetTargets;
}
struct Method {
    const char* declaration;
    asSFuncPtr native;
};

// Each declaration must agree with its function in parameters and return type: asFUNCTION drops
// the C++ type, so a mismatch is not noticed at registration and breaks the call at run time. A
// const at the end lets scripts call the method through a const handle, which is why
// set_updateThreshold and set_defaultFighter carry it although they write to the design.
const Method hullLayoutMethods[] = {
    {"string@ getName() const", asFUNCTION(getName)},
    {"uint getSubSysCnt() const", asFUNCTION(subSysCount)},
    {"const subSystem@ getSubSys(uint) const", asFUNCTION(getSubSys)},
    {"pos2df getSubSysPos(uint) const", asFUNCTION(getSubSysPos)},
    {"int getSubSysLink(uint) const", asFUNCTION(getSubSysLink)},
    {"bool hasSystemWithTag(const string &in) const", asFUNCTION(hasTag)},
    {"float get_scale() const", asFUNCTION(scaleOf)},
    {"double get_mass() const", asFUNCTION(massOf)},
    {"bool get_obsolete() const", asFUNCTION(obsoleteOf)},
    {"void set_obsolete(bool)", asFUNCTION(setObsolete)},
    {"float get_updateThreshold() const", asFUNCTION(thresholdOf)},
    {"void set_updateThreshold(float) const", asFUNCTION(setThreshold)},
    {"const HullLayout@ get_defaultFighter() const", asFUNCTION(fighterOf)},
    {"void set_defaultFighter(const HullLayout@) const", asFUNCTION(setFighter)},
    {"const HullLayout@ getLatestVersion() const", asFUNCTION(latest)},
    {"const HullLayout@ get_supercededBy() const", asFUNCTION(supercededBy)},
    {"float get_engagementRange() const", asFUNCTION(engagementRange)},
    {"float get_defendRange() const", asFUNCTION(defendRange)},
    {"AIStance get_defaultStance() const", asFUNCTION(stanceOf)},
    {"bool get_orbits() const", asFUNCTION(orbitsOf)},
    {"int get_roleCode() const", asFUNCTION(roleOf)},
    {"int get_revision() const", asFUNCTION(revisionOf)},
    {"int get_metaData() const", asFUNCTION(metaDataOf)},
    {"void getAllowTargets(bool &out, bool &out) const", asFUNCTION(getAllowTargets)},
};

} // namespace

void registerHullLayoutMethods(asIScriptEngine* engine, bool)
{
    // Registered only if the engine lacks the type, so this can run on an engine where HullLayout
    // is already declared. With asOBJ_NOCOUNT the type needs no functions for adding and releasing
    // references.
    if (!engine->GetTypeInfoByName("HullLayout"))
        engine->RegisterObjectType("HullLayout", 0, asOBJ_REF | asOBJ_NOCOUNT);
    // Methods already present are skipped, as the engine refuses a second one with the same
    // declaration. The other types named in the table, such as string, subSystem, pos2df and
    // AIStance, must be registered before this loop, or their declarations cannot be parsed.
    for (const Method& method : hullLayoutMethods)
        if (!engine->GetTypeInfoByName("HullLayout")->GetMethodByDecl(method.declaration))
            engine->RegisterObjectMethod("HullLayout", method.declaration, method.native, asCALL_CDECL_OBJLAST);
}
