// The utility functions of the client engine: text fitting, music, chat, keys, mouse, links, the played empire.
#include <irrlicht/position2d.h>

#include "foundation/text_convert.h"
#include "foundation/text_fitting.h"
#include "script/internal/global_functions.h"
#include "script/internal/utility_client.h"
#include "script/script_exception.h"
#include "script/script_string.h"
#include "script/utility_services.h"

using namespace AngelScript;

namespace {

const UtilityServices& services = utilityServices;

// Flags for an input handling that has not given its own: the keys never count as held.
bool noShift = false, noCtrl = false, noAlt = false;

ScriptString* newText(std::wstring_view text)
{
    return guardNative<ScriptString*>(nullptr, [&] { return new ScriptString(text); });
}

// Without a font nothing can be measured: the text stays whole.
bool fitStrToPixels(const ScriptString& text, unsigned width, ScriptString& fitted, ScriptString* rest,
                    const ScriptString* suffix)
{
    return guardNative<bool>(false, [&] {
        const std::wstring whole = text.wide();
        std::wstring fit = whole, cut;
        bool wasCut = false;
        if (services.measureCodeUnit)
            wasCut = fitTextToWidth(whole, services.measureCodeUnit, width, fit, rest ? &cut : nullptr,
                                    suffix ? suffix->wide() : std::wstring());
        fitted.units() = toUtf16(fit);
        if (rest)
            rest->units() = toUtf16(cut);
        return wasCut;
    });
}

ScriptString* trackName() { return newText(services.currentTrackName ? services.currentTrackName() : L""); }
unsigned trackIndex() { return services.currentTrackIndex ? services.currentTrackIndex() : 0; }
unsigned trackTimeLeft() { return services.currentTrackTimeLeft ? services.currentTrackTimeLeft() : 0; }
unsigned lastChatId() { return services.lastChatId ? services.lastChatId() : 0; }
ScriptString* chatLog(unsigned count) { return newText(services.chatLog ? services.chatLog(count) : L""); }

void sendChat(const ScriptString& text)
{
    if (services.sendChat)
        services.sendChat(text.wide());
}

// A key that holds a native action keeps it; otherwise the key is cleared and bound to the script function.
bool bindFunctionToKey(std::uint8_t key, const ScriptString& function)
{
    if (services.keyHasNativeAction && services.keyHasNativeAction(key))
        return false;
    if (services.unbindKey)
        services.unbindKey(key);
    return services.bindScriptFunctionToKey && services.bindScriptFunctionToKey(key, function.narrow());
}

void bindKeyByName(const ScriptString& key, const ScriptString& binding)
{
    if (services.bindKeyFromText)
        services.bindKeyFromText(key.wide(), binding.wide());
}

irr::core::position2di mousePosition()
{
    int x = 0, y = 0;
    if (services.mousePosition)
        services.mousePosition(x, y);
    return {x, y};
}

void hookLink(const ScriptString& link, const ScriptString& function)
{
    if (services.hookLink)
        services.hookLink(link.wide(), function.wide());
}

bool hostsNetworkGame() { return services.hostsNetworkGame && services.hostsNetworkGame(); }

void playAsEmpire(const void* empire)
{
    if (!empire || !services.empireIsValid || !services.empireIsValid(empire) || hostsNetworkGame())
        return;
    if (services.requestPlayEmpire)
        services.requestPlayEmpire(empire);
}

void playAsSpectator()
{
    if (!hostsNetworkGame() && services.playAsSpectator)
        services.playAsSpectator();
}

void registerKeyFlags(asIScriptEngine* engine)
{
    engine->RegisterEnum("KeyFlags");
    engine->RegisterEnumValue("KeyFlags", "KF_Pressed", 1);
    engine->RegisterEnumValue("KeyFlags", "KF_Control", 2);
    engine->RegisterEnumValue("KeyFlags", "KF_Shift", 4);
    engine->RegisterEnumValue("KeyFlags", "KF_Alt", 8);
    engine->RegisterGlobalProperty("bool shiftKey", services.shiftKey ? services.shiftKey : &noShift);
    engine->RegisterGlobalProperty("bool ctrlKey", services.ctrlKey ? services.ctrlKey : &noCtrl);
    engine->RegisterGlobalProperty("bool altKey", services.altKey ? services.altKey : &noAlt);
}

}

void registerClientUtilityScript(asIScriptEngine* engine)
{
    registerKeyFlags(engine);
    registerScriptFunctions(
        engine,
        {
            {"bool fitStrToPixels(const string &, uint, string &out, string@+, const string@+)",
             asFUNCTION(fitStrToPixels)},
            {"string@ getCurrentTrackName()", asFUNCTION(trackName)},
            {"uint getCurrentTrackIndex()", asFUNCTION(trackIndex)},
            {"uint getCurrentTrackTimeLeft()", asFUNCTION(trackTimeLeft)},
            {"uint getLastChatID()", asFUNCTION(lastChatId)},
            {"string@ getChatLog(uint)", asFUNCTION(chatLog)},
            {"void sendChat(const string &)", asFUNCTION(sendChat)},
            {"bool bindFuncToKey(uint8, const string &)", asFUNCTION(bindFunctionToKey)},
            {"void bindFuncToKey(const string &, const string &)", asFUNCTION(bindKeyByName)},
            {"void hookLink(const string &, const string &)", asFUNCTION(hookLink)},
            {"void playAsSpectator()", asFUNCTION(playAsSpectator)},
        });
    // These name types of the GUI and empire libraries; without those libraries they are left out.
    if (engine->GetTypeInfoByName("pos2di"))
        registerScriptFunctions(engine, {{"pos2di getMousePosition()", asFUNCTION(mousePosition)}});
    if (engine->GetTypeInfoByName("Empire"))
        registerScriptFunctions(engine, {{"void playAsEmpire(const Empire@ emp)", asFUNCTION(playAsEmpire)}});
}
