// The script side of diplomacy, traits and the script AI: the diplomatic enumerations and messages, the Trait
// type, the clause and treaty handles the clause hooks receive, and the Empire methods whose natives live here.
#include <angelscript.h>

#include "empire/diplomacy/ITreaty.h"
#include "empire/diplomacy/diplomacy_types.h"
#include "empire/diplomacy/diplomatic_messages.h"
#include "empire/empire.h"
#include "empire/internal/empire_script_registrars.h"
#include "empire/traits.h"
#include "script/registration.h"
#include "script/script_engines.h"
#include "script/script_exception.h"
#include "script/script_string.h"

using namespace AngelScript;

namespace {

void registerDiplomacyEnums(asIScriptEngine* engine)
{
    registerScriptEnum(engine, "DiploTopic",
                       {{"DT_Greetings", DT_Greetings}, {"DT_Demand", DT_Demand}, {"DT_Treaty", DT_Treaty},
                        {"DT_Alliance", DT_Alliance}, {"DT_Trade", DT_Trade}, {"DT_Peace", DT_Peace},
                        {"DT_War", DT_War}, {"DT_Request", DT_Request}, {"DT_Appease", DT_Appease},
                        {"DT_Accept", DT_Accept}, {"DT_Reject", DT_Reject}, {"DT_Count", DT_Count}});
    registerScriptEnum(engine, "DiploMood",
                       {{"DM_Neutral", DM_Neutral}, {"DM_Angry", DM_Angry}, {"DM_Happy", DM_Happy},
                        {"DM_Demanding", DM_Demanding}, {"DM_Begging", DM_Begging}});
    registerScriptEnum(engine, "DiploAttitude",
                       {{"DA_Neutral", DA_Neutral},
                        {"DA_Passive", DA_Passive},
                        {"DA_Aggressive", DA_Aggressive}});
}

// Scripts only borrow messages: the receiver's inbox owns them.
void registerDiploMsg(asIScriptEngine* engine)
{
    engine->RegisterObjectType("DiploMsg", 0, asOBJ_REF | asOBJ_NOCOUNT);
    registerScriptMethods(engine, "DiploMsg",
                          {
                              {"DiploTopic getTopic()", asMETHOD(diplomacyMessage, getTopic), asCALL_THISCALL},
                              {"void setResponse(bool)", asMETHOD(diplomacyMessage, setResponse), asCALL_THISCALL},
                              {"void finish()", asMETHOD(diplomacyMessage, finish), asCALL_THISCALL},
                          });
}

ScriptString* traitId(const ITrait* trait) { return new ScriptString(trait->id); }
ScriptString* traitName(const ITrait* trait) { return new ScriptString(trait->name); }
ScriptString* traitDescription(const ITrait* trait) { return new ScriptString(trait->description); }
ScriptString* traitFlavor(const ITrait* trait) { return new ScriptString(trait->flavor); }

// Traits belong to the registry, which outlives every script that sees them.
void registerTrait(asIScriptEngine* engine)
{
    engine->RegisterObjectType("Trait", 0, asOBJ_REF | asOBJ_NOCOUNT);
    registerScriptMethods(engine, "Trait",
                          {
                              {"string@ get_id() const", asFUNCTION(traitId), asCALL_CDECL_OBJFIRST},
                              {"string@ getName() const", asFUNCTION(traitName), asCALL_CDECL_OBJFIRST},
                              {"string@ getDescription() const", asFUNCTION(traitDescription), asCALL_CDECL_OBJFIRST},
                              {"string@ getFlavor() const", asFUNCTION(traitFlavor), asCALL_CDECL_OBJFIRST},
                          });
}

// The AI is made in the server engine, also when a client script asks.
void regScriptData(empire* e, const ScriptString& module, const ScriptString& className)
{
    guardNative([&] { e->attachAI(module.narrow(), className.narrow(), nullptr); });
}

void sendMessagePlain(const empire* sender, const empire* receiver, int topic, int mood, int attitude)
{
    guardNative([&] {
        sendDiplomaticMessage(const_cast<empire&>(*sender), const_cast<empire*>(receiver), topic, mood, attitude,
                              nullptr);
    });
}

void sendMessageWithText(const empire* sender, const empire* receiver, int topic, int mood, int attitude,
                         const ScriptString* extra)
{
    guardNative([&] {
        const std::wstring text = extra ? extra->wide() : std::wstring();
        sendDiplomaticMessage(const_cast<empire&>(*sender), const_cast<empire*>(receiver), topic, mood, attitude,
                              extra ? &text : nullptr);
    });
}

// The result tells scripts only whether there was another empire to make war or peace with.
bool setEnemy(const empire* e, empire* other, bool war)
{
    return guardNative(false, [&] {
        const_cast<empire*>(e)->setEnemy(other, war);
        return other && other != e;
    });
}

bool setAllied(const empire* e, empire* other, bool allied)
{
    return guardNative(false, [&] {
        const_cast<empire*>(e)->setAllied(other, allied);
        return other && other != e;
    });
}

void registerEmpireDiplomacy(asIScriptEngine* engine, bool server)
{
    registerScriptMethods(engine, "Empire",
                          {
                              {"void regScriptData(const string &in, const string &in)", asFUNCTION(regScriptData),
                               asCALL_CDECL_OBJFIRST},
                              {"void sendMessage(const Empire@, DiploTopic, DiploMood, DiploAttitude) const",
                               asFUNCTION(sendMessagePlain), asCALL_CDECL_OBJFIRST},
                              {"void sendMessage(const Empire@, DiploTopic, DiploMood, DiploAttitude, string@+) const",
                               asFUNCTION(sendMessageWithText), asCALL_CDECL_OBJFIRST},
                          });
    if (!server)
        return;
    registerScriptMethods(engine, "Empire",
                          {
                              {"bool setAllied(Empire@, bool) const", asFUNCTION(setAllied), asCALL_CDECL_OBJFIRST},
                              {"bool setEnemy(Empire@, bool) const", asFUNCTION(setEnemy), asCALL_CDECL_OBJFIRST},
                          });
}

void grabShared(const TreatyShared* shared) { shared->grab(); }
void dropShared(const TreatyShared* shared) { shared->drop(); }

void declareSharedType(asIScriptEngine* engine, const char* type)
{
    engine->RegisterObjectType(type, 0, asOBJ_REF);
    registerScriptBehaviours(engine, type,
                             {
                                 {asBEHAVE_ADDREF, "void f()", asFUNCTION(grabShared), asCALL_CDECL_OBJFIRST},
                                 {asBEHAVE_RELEASE, "void f()", asFUNCTION(dropShared), asCALL_CDECL_OBJFIRST},
                             });
}

} // namespace

void registerDiplomacyTypes(asIScriptEngine* engine, bool server)
{
    registerDiplomacyEnums(engine);
    registerDiploMsg(engine);
    registerTrait(engine);
    registerEmpireDiplomacy(engine, server);
}

void registerTreatyTypes(bool declareOnly)
{
    // Only server scripts implement clause hooks, so only they know ClauseState.
    for (asIScriptEngine* engine : {serverEngine, clientEngine}) {
        if (!engine)
            continue;
        if (declareOnly) {
            declareSharedType(engine, "Treaty");
            declareSharedType(engine, "Clause");
        } else if (engine == serverEngine) {
            registerScriptEnum(engine, "ClauseState",
                               {{"CS_NOCHANGE", CS_NOCHANGE}, {"CS_ENDED", CS_ENDED}, {"CS_FAILED", CS_FAILED},
                                {"CS_CLAUSE_ENDED", CS_CLAUSE_ENDED}});
        }
    }
}
