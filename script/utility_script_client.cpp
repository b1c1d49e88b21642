// The utility functions of the client engine: text fitting, music, chat, keys, mouse, links, the played empire.
#include <irrlicht/position2d.h>

#include "foundation/text_convert.h"
#include "foundation/text_fitting.h"
#include "script/registration.h"
#include "script/internal/shell_utility_services.h"
#include "script/internal/utility_client.h"
#include "script/script_exception.h"
#include "script/script_links.h"
#include "script/script_string.h"

using namespace AngelScript;

namespace {

// Forwards calls from client scripts to the audio, network, GUI, controls and empire links,
// converting between the scripts' UTF-16 strings and the wide or narrow text the links take. Mouse
// and modifier keys come from the shell functions instead. Nothing is stored here: the links are
// looked up again at each call, so they must be in place before a script runs. Returned texts go
// through newText, which makes a new ScriptString whose reference passes to the script, with null
// as the fallback given to guardNative.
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
        // These starting values are the answer when there is no font: fitted gets the whole text,
        // rest is emptied and the result is false.
        std::wstring fit = whole, cut;
        bool wasCut = false;
        const ScriptGuiLink& gui = *scriptGuiLink;
        if (gui.canMeasure())
            wasCut = fitTextToWidth(whole, [&gui](wchar_t unit) { return gui.measureCodeUnit(unit); }, width, fit,
                                    rest ? &cut : nullptr, suffix ? suffix->wide() : std::wstring());
        // The outputs are written last, when text and suffix have already been copied, so rest may
        // be the same string object as either of them.
        fitted.units() = toUtf16(fit);
        if (rest)
            rest->units() = toUtf16(cut);
        return wasCut;
    });
}

ScriptString* trackName() { return newText(scriptAudioLink->currentTrackName()); }
unsigned trackIndex() { return scriptAudioLink->currentTrackIndex(); }
unsigned trackTimeLeft() { return scriptAudioLink->currentTrackTimeLeft(); }
unsigned lastChatId() { return scriptNetworkLink->lastChatId(); }
ScriptString* chatLog(unsigned count) { return newText(scriptNetworkLink->chatLog(count)); }

void sendChat(const ScriptString& text) { scriptNetworkLink->sendChat(text.wide()); }

// A key that holds any binding keeps it; otherwise the key is bound to the script function.
bool bindFunctionToKey(std::uint8_t key, const ScriptString& function)
{
    ScriptControlsLink& controls = *scriptControlsLink;
    // A false result does not tell the script whether the key was taken or the link itself
    // returned false.
    if (controls.keyIsBound(key))
        return false;
    controls.unbindKey(key);
    return controls.bindScriptFunctionToKey(key, function.narrow());
}

// Scripts see this as a second overload of bindFuncToKey, chosen when the key is given as text. It
// returns nothing, so the script does not learn the outcome.
void bindKeyByName(const ScriptString& key, const ScriptString& binding)
{
    scriptControlsLink->bindKeyFromText(key.wide(), binding.wide());
}

irr::core::position2di mousePosition()
{
    int x = 0, y = 0;
    // One call fetches both coordinates, so they belong to the same mouse event; before the first
    // event they are 0, 0.
    shellMousePosition(x, y);
    return {x, y};
}

void hookLink(const ScriptString& link, const ScriptString& function)
{
    scriptGuiLink->hookLink(link.wide(), function.wide());
}

void playAsEmpire(const empire* e)
{
    // The null test must come first, since isValid takes a reference. A refused request, including
    // any made while hosting a network game, is dropped silently.
    if (!e || !scriptEmpireLink->isValid(*e) || scriptNetworkLink->hostsNetworkGame())
        return;
    scriptNetworkLink->requestPlayEmpire(*e);
}

void playAsSpectator()
{
    if (!scriptNetworkLink->hostsNetworkGame())
        scriptNetworkLink->playAsSpectator();
}

void registerKeyFlags(asIScriptEngine* engine)
{
    // Each flag is its own bit, so they combine: control with shift is 2 | 4 = 6.
    registerScriptEnum(engine, "KeyFlags",
                       {{"KF_Pressed", 1}, {"KF_Control", 2}, {"KF_Shift", 4}, {"KF_Alt", 8}});
    // The engine keeps the address, not a copy, so scripts read the current key state without a
    // call and the flags must outlive the engine.
    engine->RegisterGlobalProperty("bool shiftKey", shellShiftKey());
    engine->RegisterGlobalProperty("bool ctrlKey", shellCtrlKey());
    engine->RegisterGlobalProperty("bool altKey", shellAltKey());
}

}

void registerClientUtilityScript(asIScriptEngine* engine)
{
    registerKeyFlags(engine);
    // With string@+ AngelScript manages the handle's reference itself, so fitStrToPixels must not
    // release rest or suffix. A plain string@ result hands its reference to the script.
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
    // AngelScript rejects a declaration that names an unknown type, and a failed registration
    // makes later script builds fail. Empire must therefore be registered before this runs, or
    // scripts will not find playAsEmpire.
    if (engine->GetTypeInfoByName("Empire"))
        registerScriptFunctions(engine, {{"void playAsEmpire(const Empire@ emp)", asFUNCTION(playAsEmpire)}});
}
