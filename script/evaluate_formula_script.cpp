// "float evaluateFormula(const string &, const Empire@ forEmpire)": a formula text against an empire's values.
#include <angelscript.h>

#include "foundation/formula.h"
#include "foundation/named_values.h"
#include "script/formula_cache.h"
#include "script/script_engines.h"
#include "script/script_exception.h"
#include "script/script_string.h"
#include "script/utility_script_api.h"
#include "script/utility_services.h"

using namespace AngelScript;

namespace {

float evaluateFormula(const ScriptString& text, const void* empire)
{
    if (!empire) {
        setScriptException("Null Empire@ when evaluating formula");
        return 0;
    }
    return guardNative<float>(0, [&] {
        const std::shared_ptr<const Formula> formula = cachedFormula(text.wide());
        if (utilityServices.evaluateForEmpire)
            return utilityServices.evaluateForEmpire(empire, *formula);
        NamedValues none; // no empire values to read: the formula sees its constants only
        return calculateFormula(formula.get(), none);
    });
}

}

void registerEvaluateFormulaOn(asIScriptEngine* engine)
{
    clearFormulaCache();
    if (!engine->GetTypeInfoByName("Empire"))
        return; // the empire library is not there: no empire to evaluate for
    engine->RegisterGlobalFunction("float evaluateFormula(const string &, const Empire@ forEmpire)",
                                   asFUNCTION(evaluateFormula), asCALL_CDECL);
}

void registerEvaluateFormula()
{
    registerEvaluateFormulaOn(serverEngine);
    registerEvaluateFormulaOn(clientEngine);
}
