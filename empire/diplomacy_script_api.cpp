// The script side of diplomacy, traits and the script AI: the diplomatic enumerations and messages, the Trait
// type, and the Empire methods whose natives live here.
#include <angelscript.h>

#include "empire/diplomacy/internal/diplomacy_types.h"
#include "empire/diplomacy/internal/diplomatic_messages.h"
#include "empire/empire.h"
#include "empire/internal/empire_script_registrars.h"
#include "empire/internal/script_tables.h"
#include "empire/traits.h"
#include "script/script_exception.h"
#include "script/script_string.h"

using namespace AngelScript;

namespace {

// Makes the diplomatic enumerations, messages, traits and part of the Empire methods callable from
// AngelScript. The registration function at the end runs the registrars in a fixed order, since
// later method declarations name the types that earlier steps add. Nothing here registers Empire
// or string, so the engine must know both before that call. The natives hold almost no logic: they
// convert strings, cast constness away where needed and pass the call on to the empire or to
// sendDiplomaticMessage.
void registerDiplomacyEnums(asIScriptEngine* engine)
{
    // Each value comes from the C++ enumerator, so renumbering there reaches scripts unaided, but
    // a new enumerator stays unknown to them until it is listed here.
    empscript::enumeration(
        engine, "DiploTopic",
        {{"DT_Greetings", DT_Greetings}, {"DT_Demand", DT_Demand}, {"DT_Treaty", DT_Treaty},
         {"DT_Alliance", DT_Alliance}, {"DT_Trade", DT_Trade}, {"DT_Peace", DT_Peace}, {"DT_War", DT_War},
         {"DT_Request", DT_Request}, {"DT_Appease", DT_Appease}, {"DT_Accept", DT_Accept}, {"DT_Reject", DT_Reject},
         {"DT_Count", DT_Count}});
    empscript::enumeration(engine, "DiploMood",
                                      {{"DM_Neutral", DM_Neutral}, {"DM_Angry", DM_Angry}, {"DM_Happy", DM_Happy},
                                       {"DM_Demanding", DM_Demanding}, {"DM_Begging", DM_Begging}});
    empscript::enumeration(
        engine, "DiploAttitude",
        {{"DA_Neutral", DA_Neutral}, {"DA_Passive", DA_Passive}, {"DA_Aggressive", DA_Aggressive}});
}

// Scripts only borrow messages: the receiver's inbox owns them.
void registerDiploMsg(asIScriptEngine* engine)
{
    // With asOBJ_NOCOUNT a script handle does not keep the message alive, so a script must not use
    // one after the inbox has let go of the message.
    engine->RegisterObjectType("DiploMsg", 0, asOBJ_REF | asOBJ_NOCOUNT);
    empscript::methods(engine, "DiploMsg",
                       {
                           {"DiploTopic getTopic()", asMETHOD(diplomacyMessage, getTopic), asCALL_THISCALL},
                           {"void setResponse(bool)", asMETHOD(diplomacyMessage, setResponse), asCALL_THISCALL},
                           {"void finish()", asMETHOD(diplomacyMessage, finish), asCALL_THISCALL},
                       });
}

// Each getter makes a new string object, and the script's returned handle takes over its
// reference.
ScriptString* traitId(const ITrait* trait) { return new ScriptString(trait->id); }
ScriptString* traitName(const ITrait* trait) { return new ScriptString(trait->name); }
ScriptString* traitDescription(const ITrait* trait) { return new ScriptString(trait->description); }
ScriptString* traitFlavor(const ITrait* trait) { return new ScriptString(trait->flavor); }

// Traits belong to the registry, which outlives every script that sees them.
void registerTrait(asIScriptEngine* engine)
{
    engine->RegisterObjectType("Trait", 0, asOBJ_REF | asOBJ_NOCOUNT);
    empscript::methods(engine, "Trait",
                       {
                           {"string@ get_id() const", asFUNCTION(traitId)},
                           {"string@ getName() const", asFUNCTION(traitName)},
                           {"string@ getDescription() const", asFUNCTION(traitDescription)},
                           {"string@ getFlavor() const", asFUNCTION(traitFlavor)},
                       });
}

// The AI is made in the server engine, also when a client script asks.
void regScriptData(empire* e, const ScriptString& module, const ScriptString& className)
{
    // The null reader makes attachAI use the factory that takes only the empire. A refusal is
    // logged there, and the script gets no result to test.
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
    // A null handle is passed on as null, just as sendMessagePlain does, while an empty string
    // arrives as a pointer to an empty text. The pointer refers to a local, so it is valid only
    // until sendDiplomaticMessage returns.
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
        // A repeated call that changes nothing still gives true; null or the empire itself gives
        // false.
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
    // The two script overloads differ by argument count, but their natives need separate names
    // because asFUNCTION cannot choose between C++ overloads. The "@+" lets the engine release the
    // string handle after the call, so the native must not.
    empscript::methods(engine, "Empire",
                       {
                           {"void regScriptData(const string &in, const string &in)", asFUNCTION(regScriptData)},
                           {"void sendMessage(const Empire@, DiploTopic, DiploMood, DiploAttitude) const",
                            asFUNCTION(sendMessagePlain)},
                           {"void sendMessage(const Empire@, DiploTopic, DiploMood, DiploAttitude, string@+) const",
                            asFUNCTION(sendMessageWithText)},
                       });
    // In an engine registered with server false, scripts that call setAllied or setEnemy do not
    // compile.
    if (!server)
        return;
    empscript::methods(engine, "Empire",
                       {
                           {"bool setAllied(Empire@, bool) const", asFUNCTION(setAllied)},
                           {"bool setEnemy(Empire@, bool) const", asFUNCTION(setEnemy)},
                       });
}

} // namespace

void registerDiplomacyTypes(asIScriptEngine* engine, bool server)
{
    // The enumerations come first: getTopic returns DiploTopic and sendMessage takes all three,
    // and AngelScript rejects a declaration that names an unknown type.
    registerDiplomacyEnums(engine);
    registerDiploMsg(engine);
    registerTrait(engine);
    registerEmpireDiplomacy(engine, server);
}
