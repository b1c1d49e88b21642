// The script side of achievements: the Achievement type and the functions that read and advance the list, the
// same on both engines.
#include <angelscript.h>

#include "empire/achievements.h"
#include "empire/empire_state.h"
#include "empire/internal/empire_script_registrars.h"
#include "empire/internal/script_tables.h"
#include "script/script_engines.h"
#include "script/script_exception.h"
#include "script/script_state.h"
#include "script/script_string.h"

using namespace AngelScript;

namespace {

ScriptString* achievementId(const Achievement* a) { return new ScriptString(a->id); }
ScriptString* achievementName(const Achievement* a) { return new ScriptString(a->name); }
ScriptString* achievementDesc(const Achievement* a) { return new ScriptString(a->desc); }
ScriptString* achievementTime(const Achievement* a)
{
    return guardNative<ScriptString*>(nullptr, [&] { return new ScriptString(getAchievementUnlockTime(*a)); });
}
irr::video::ITexture* lockedImage(const Achievement* a) { return a->lockedImage; }
irr::video::ITexture* unlockedImage(const Achievement* a) { return a->unlockedImage; }

Achievement* achievementAt(int position) { return getAchievement(position); }
// A null text names nothing.
Achievement* achievementById(const ScriptString* id)
{
    return id ? guardNative<Achievement*>(nullptr, [&] { return findAchievement(id->wide()); }) : nullptr;
}
// The unlock time is new text: a failed allocation must not unwind through the engine.
void scriptAchieve(int position) { guardNative([&] { achieve(position); }); }
void scriptProgress(int position, int amount) { guardNative([&] { progressAchievement(position, amount); }); }
// Progress is the local player's: only the interface's engine writes it, and only in a game that may award it
// (server scripts run for every empire, and a network game awards nothing).
void saveProgress(bool fromClient)
{
    if (fromClient && empireState.canAchieve)
        guardNative([] { saveAchievements(); });
}
void clientSaveProgress() { saveProgress(true); }
void serverSaveProgress() { saveProgress(false); }

void registerAchievementMembers(asIScriptEngine* engine)
{
    using empscript::Method;
    empscript::properties(engine, "Achievement",
                          {
                              {"const bool unlocked", asOFFSET(Achievement, unlocked)},
                              {"const int numId", asOFFSET(Achievement, numId)},
                              {"const int progress", asOFFSET(Achievement, progress)},
                              {"const int targetProgress", asOFFSET(Achievement, targetProgress)},
                              {"bool queuedMessage", asOFFSET(Achievement, queuedMessage)},
                          });
    empscript::methods(engine, "Achievement",
                       {
                           Method{"string@ getId() const", asFUNCTION(achievementId)},
                           Method{"string@ getName() const", asFUNCTION(achievementName)},
                           Method{"string@ getDesc() const", asFUNCTION(achievementDesc)},
                           Method{"string@ getUnlockedTime() const", asFUNCTION(achievementTime)},
                       });
    // The pictures are engine textures, whose script type the interface library brings.
    if (empscript::hasType(engine, "Texture"))
        empscript::methods(engine, "Achievement",
                           {
                               Method{"const Texture@+ getLockedImage() const", asFUNCTION(lockedImage)},
                               Method{"const Texture@+ getUnlockedImage() const", asFUNCTION(unlockedImage)},
                           });
}

void registerAchievementFunctions(asIScriptEngine* engine)
{
    const bool client = engine == scriptState.clientEngine;
    empscript::functions(engine, {
                                     {"uint getAchievementCount()", asFUNCTION(getAchievementCount)},
                                     {"Achievement@ getAchievement(int)", asFUNCTION(achievementAt)},
                                     {"Achievement@ getAchievement(string@)", asFUNCTION(achievementById)},
                                     {"void achieve(int)", asFUNCTION(scriptAchieve)},
                                     {"void progressAchievement(int, int)", asFUNCTION(scriptProgress)},
                                     {"bool isAchieved(int)", asFUNCTION(isAchieved)},
                                     {"void saveAchievements()",
                                      client ? asFUNCTION(clientSaveProgress) : asFUNCTION(serverSaveProgress)},
                                 });
}

} // namespace

void registerAchievementTypes(bool declareOnly)
{
    for (asIScriptEngine* engine : {scriptState.serverEngine, scriptState.clientEngine}) {
        if (!engine)
            continue;
        // The program owns the records and keeps them for the whole session.
        if (declareOnly) {
            engine->RegisterObjectType("Achievement", 0, asOBJ_REF | asOBJ_NOCOUNT);
            continue;
        }
        registerAchievementMembers(engine);
        registerAchievementFunctions(engine);
    }
}
