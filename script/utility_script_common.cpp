// The utility functions both engines share: numbers, settings and time, logging, texts and sound.
#include "script/internal/utility_script_api.h"

#include <algorithm>

#include "foundation/localisation.h"
#include "foundation/log.h"
#include "foundation/markup_text.h"
#include "foundation/number_display.h"
#include "foundation/random.h"
#include "foundation/string_helpers.h"
#include "foundation/text_convert.h"
#include "script/registration.h"
#include "script/internal/script_diagnostics.h"
#include "script/internal/script_int_set.h"
#include "script/internal/script_math.h"
#include "script/internal/shell_utility_services.h"
#include "script/internal/utility_client.h"
#include "script/script_state.h"
#include "script/utility_text.h"
#include "script/script_engines.h"
#include "script/script_exception.h"
#include "script/script_links.h"
#include "script/script_side.h"
#include "script/script_string.h"

using namespace AngelScript;

namespace {

// Every text result is a new string whose one reference the script takes over.
ScriptString* newText(std::wstring_view text)
{
    // The view may point into a temporary of the caller's expression, as in fToS, which lives
    // until newText returns. Allocation can throw, so the new string is made inside guardNative,
    // with a null handle given as the value for failure.
    return guardNative<ScriptString*>(nullptr, [&] { return new ScriptString(text); });
}

float gameSetting(const ScriptString& name, float fallback)
{
    // The service writes into value, and a false answer returns fallback itself, so anything
    // written to value before a failure is not used.
    float value = fallback;
    if (!shellGameSetting(name.wide(), value))
        return fallback;
    return value;
}

// These two wrappers give the engine plain functions with the declared signatures. realTime is
// unsigned, so a later reading minus an earlier one stays right across a wrap as long as the
// script keeps the arithmetic in uint.
double gameTime() { return shellGameTime(); }
unsigned realTime() { return shellRealTime(); }

// Taking and returning values matches declarations such as "int min(int,int)"; std::min itself is
// overloaded and works on references. When the values do not compare, the first is returned:
// min(NaN, 1) is NaN, but min(1, NaN) is 1.
template <class T>
T minimum(T a, T b) { return std::min(a, b); }
// Keeps the first argument on a tie or a NaN comparison, as minimum does.
template <class T>
T maximum(T a, T b) { return std::max(a, b); }
// With low above high the result is high.
template <class T>
T clampValue(T value, T low, T high) { return std::min(std::max(value, low), high); }

float square(float value) { return value * value; }
bool memCheck() { return true; }

// Sets a script exception, which ends the running script once this native call returns. The false
// is there for the declared bool result; the script does not get to act on it.
bool die(const ScriptString& text)
{
    // The temporary made by narrow() lives until the end of the full expression, so its c_str()
    // pointer stays valid during the call. An empty text is replaced by a fixed message, so the
    // exception has a description either way.
    setScriptException(text.length() ? text.narrow().c_str() : "Script called die()");
    return false;
}

// A default argument is lost when a function is called through its address, so each script
// overload of f_to_s has its own native: f_to_s(1.5) gives "1.500000" and f_to_s(1.5, 2) gives
// "1.50".
ScriptString* fToS(float value) { return newText(floatText(value)); }
ScriptString* fToSDigits(float value, unsigned digits) { return newText(floatText(value, digits)); }
ScriptString* niceF(float value) { return newText(niceFloatText(value)); }
ScriptString* niceFDigits(float value, unsigned digits) { return newText(niceFloatText(value, digits)); }
ScriptString* iToS(int value) { return newText(std::to_wstring(value)); }
float sToF(const ScriptString& text) { return s_to_f(text.wide()); }
int sToI(const ScriptString& text) { return s_to_i(text.wide()); }
ScriptString* standardize(float value) { return newText(standardizedText(value)); }
ScriptString* romanize(unsigned value) { return newText(toRomanNumeral(value)); }
// Despite the name, no character becomes an entity; markup tags are removed, so "a#b#c" gives
// "ac".
ScriptString* entities(const ScriptString& text) { return newText(withoutTags(text.wide())); }
ScriptString* escape(const ScriptString& text) { return newText(escapeHashes(text.wide())); }
ScriptString* hullEscape(const ScriptString& text) { return newText(hullNameText(text.wide())); }

ScriptString* unescape(const ScriptString& text)
{
    std::wstring out;
    stripMarkup(0, text.wide(), out);
    return newText(out);
}

// A text that starts with '#' is a locale key; translate gives the key itself when the table lacks it.
ScriptString* localize(const ScriptString& text)
{
    const std::wstring wide = text.wide();
    // The view for a plain text points into wide, so wide has to outlive this call. "Hello" or an
    // empty text comes back as a new string with the same content, and only a leading '#' leads to
    // the table.
    return newText(!wide.empty() && wide[0] == L'#' ? translate(wide) : std::wstring_view(wide));
}

// Works in place: on true the script's own string holds the localized text, on false it keeps what
// it had. That is why it is registered with a non-const "string &".
bool checkLocalizeText(ScriptString& text)
{
    return guardNative<bool>(false, [&] {
        std::wstring wide = text.wide();
        if (!checkLocalize(wide))
            return false;
        // Script strings hold UTF-16 units, while wchar_t is 32 bits wide on some platforms, so
        // the text is converted back. A character above U+FFFF then takes two units.
        text.units() = toUtf16(wide);
        return true;
    });
}

void playSound(const ScriptString& name)
{
    // Sound goes through scriptAudioLink, which has to be set by the time a script plays one.
    scriptAudioLink->playSound(name.wide());
}

// The get_ functions are marked as property accessors, so that scripts read "gameTime" and "realTime" whatever
// accessor mode the engine runs in.
// The pure ones are direct; the random draws are not (the first draw on a thread allocates its generator).
void registerNumbers(asIScriptEngine* engine)
{
    // The engine builds each call from the declaration text, so a text that differs from the C++
    // signature compiles and then passes arguments wrongly. asFUNCTIONPR picks one overload of
    // randomInt or randomf by its parameters. A trailing true marks an entry as pure; do not give
    // it to a function that reads changing state or allocates.
    registerScriptFunctions(
        engine, {
                    {"int rand(int)", asFUNCTIONPR(randomInt, (int), int)},
                    {"int rand(int, int)", asFUNCTIONPR(randomInt, (int, int), int)},
                    {"float randomf(float)", asFUNCTIONPR(randomf, (float), float)},
                    {"float randomf(float, float)", asFUNCTIONPR(randomf, (float, float), float)},
                    {"float getGameSetting(const string &, float)", asFUNCTION(gameSetting)},
                    {"double getGameTime()", asFUNCTION(gameTime)},
                    {"double get_gameTime() property", asFUNCTION(gameTime)},
                    {"uint getRealTime()", asFUNCTION(realTime)},
                    {"uint get_realTime() property", asFUNCTION(realTime)},
                    {"int min(int,int)", asFUNCTION(minimum<int>), true},
                    {"int max(int,int)", asFUNCTION(maximum<int>), true},
                    {"float min(float,float)", asFUNCTION(minimum<float>), true},
                    {"float max(float,float)", asFUNCTION(maximum<float>), true},
                    {"int clamp(int, int, int)", asFUNCTION(clampValue<int>), true},
                    {"float clamp(float, float, float)", asFUNCTION(clampValue<float>), true},
                    {"float round(float)", asFUNCTION(scriptRound), true},
                    {"float sqr(float)", asFUNCTION(square), true},
                    {"bool memCheck()", asFUNCTION(memCheck), true},
                });
}

void registerLogAndTexts(asIScriptEngine* engine)
{
    // Each "string@" result hands the script a reference it must release, which is why these
    // natives return a fresh object from newText and not a shared one.
    registerScriptFunctions(
        engine, {
                    {"void print(const string &)", asFUNCTION(scriptPrint)},
                    {"void warning(const string &)", asFUNCTION(scriptWarning)},
                    {"void error(const string &)", asFUNCTION(scriptError)},
                    {"bool die(const string &)", asFUNCTION(die)},
                    {"void printVals()", asFUNCTION(printVals)},
                    {"string@ f_to_s(float)", asFUNCTION(fToS)},
                    {"string@ f_to_s(float, uint)", asFUNCTION(fToSDigits)},
                    {"string@ ftos_nice(float)", asFUNCTION(niceF)},
                    {"string@ ftos_nice(float, uint)", asFUNCTION(niceFDigits)},
                    {"string@ i_to_s(int)", asFUNCTION(iToS)},
                    {"float s_to_f(const string &)", asFUNCTION(sToF)},
                    {"int s_to_i(const string &)", asFUNCTION(sToI)},
                    {"string@ standardize(float)", asFUNCTION(standardize)},
                    {"string@ romanize(uint)", asFUNCTION(romanize)},
                    {"string@ entities(const string&)", asFUNCTION(entities)},
                    {"string@ escape(const string&)", asFUNCTION(escape)},
                    {"string@ unescape(const string&)", asFUNCTION(unescape)},
                    {"string@ hullEscape(const string&)", asFUNCTION(hullEscape)},
                    {"string@ localize(const string &)", asFUNCTION(localize)},
                    {"bool checkLocalize(string &)", asFUNCTION(checkLocalizeText)},
                    {"void playSound(const string &)", asFUNCTION(playSound)},
                });
}

}

void scriptPrint(const ScriptString& text)
{
    // An empty text logs nothing, not even a blank line. The text is passed as an argument to
    // "%s", so a '%' written by a script is printed and not read as a conversion.
    if (text.length())
        logInfo("%s\n", text.narrow().c_str());
}

// Only logs; unlike die, neither this nor scriptError stops the script.
void scriptWarning(const ScriptString& text)
{
    if (text.length())
        logWarning("%s\n", text.narrow().c_str());
}

void scriptError(const ScriptString& text)
{
    if (text.length())
        logError("%s\n", text.narrow().c_str());
}

void registerUtilityScriptApi()
{
    // Both engines must already exist in scriptState, with their string type registered, because
    // the declarations name "string".
    registerUtilityScript(scriptState.serverEngine, ScriptSide::server);
    registerUtilityScript(scriptState.clientEngine, ScriptSide::client);
}

void registerUtilityScript(asIScriptEngine* engine, ScriptSide side)
{
    setScriptSide(engine, side);
    registerScriptIntSet(engine);
    registerNumbers(engine);
    registerLogAndTexts(engine);
    // Functions registered in this step are unknown to the server engine unless it gets them
    // elsewhere, so a server script that names one does not compile.
    if (side == ScriptSide::client)
        registerClientUtilityScript(engine);
}
