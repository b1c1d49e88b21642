// "float evaluateFormula(const string &, const Empire@ forEmpire)": a formula text against an empire's values.
#include <angelscript.h>

#include "foundation/formula.h"
#include "script/internal/formula_cache.h"
#include "script/internal/utility_script_api.h"
#include "script/script_engines.h"
#include "script/script_exception.h"
#include "script/script_links.h"
#include "script/script_state.h"
#include "script/script_string.h"

using namespace AngelScript;

namespace {

float evaluateFormula(const ScriptString& text, const empire* forEmpire)
{
    // This has to come before the guarded call, which dereferences the empire.
    if (!forEmpire) {
        setScriptException("Null Empire@ when evaluating formula");
        return 0;
    }
    return guardNative<float>(0, [&] {
        // The shared pointer is held for the whole evaluation: another thread may empty the cache
        // meanwhile, on reaching its limit or on a new registration, and this copy keeps the
        // formula alive.
        const std::shared_ptr<const Formula> formula = cachedFormula(text.wide());
        return scriptEmpireLink->evaluateFormula(*forEmpire, *formula);
    });
}

}

void registerEvaluateFormulaOn(asIScriptEngine* engine)
{
    // The cache is shared by both engines, so it is emptied at each registration, even when the
    // function is then not registered.
    clearFormulaCache();
    // The Empire type must be registered earlier, or the engine goes without this function and no
    // error is raised.
    if (!engine->GetTypeInfoByName("Empire"))
        return; // the empire library is not there: no empire to evaluate for
    engine->RegisterGlobalFunction("float evaluateFormula(const string &, const Empire@ forEmpire)",
                                   asFUNCTION(evaluateFormula), asCALL_CDECL);
}

void registerEvaluateFormula()
{
    registerEvaluateFormulaOn(scriptState.serverEngine);
    registerEvaluateFormulaOn(scriptState.clientEngine);
}
