// The global script math functions, bound directly or through the generic call interface.
#include "script/internal/script_math.h"

#include <angelscript.h>

#include <cmath>
#include <cstring>

#include "script/registration.h"

using namespace AngelScript;

namespace {

// Each function takes its float arguments to double and narrows the result back to float.
template <double (*F)(double)>
float unary(float x)
{
    return float(F(double(x)));
}

template <double (*F)(double, double)>
float binary(float x, float y)
{
    return float(F(double(x), double(y)));
}

// The fractional part with the argument's sign.
double fractionOf(double x)
{
    return x - std::trunc(x);
}

template <float (*F)(float)>
void genericUnary(asIScriptGeneric* gen)
{
    gen->SetReturnFloat(F(gen->GetArgFloat(0)));
}

template <float (*F)(float, float)>
void genericBinary(asIScriptGeneric* gen)
{
    gen->SetReturnFloat(F(gen->GetArgFloat(0), gen->GetArgFloat(1)));
}

// One row per script function: its declaration, the direct binding and the generic one.
struct MathFunction {
    const char* decl;
    asSFuncPtr native;
    asGENFUNC_t generic;
};

#define QV_UNARY(name, f) {"float " name "(float)", asFUNCTION(unary<f>), genericUnary<unary<f>>}
#define QV_BINARY(name, f) {"float " name "(float, float)", asFUNCTION(binary<f>), genericBinary<binary<f>>}

const MathFunction* mathFunctions(size_t& count)
{
    static const MathFunction table[] = {
        QV_UNARY("cos", std::cos),     QV_UNARY("sin", std::sin),     QV_UNARY("tan", std::tan),
        QV_UNARY("acos", std::acos),   QV_UNARY("asin", std::asin),   QV_UNARY("atan", std::atan),
        QV_BINARY("atan2", std::atan2), QV_UNARY("cosh", std::cosh),  QV_UNARY("sinh", std::sinh),
        QV_UNARY("tanh", std::tanh),   QV_UNARY("log", std::log),     QV_UNARY("log10", std::log10),
        QV_BINARY("pow", std::pow),    QV_UNARY("sqrt", std::sqrt),   QV_UNARY("ceil", std::ceil),
        QV_UNARY("abs", std::fabs),    QV_UNARY("floor", std::floor), QV_UNARY("fraction", fractionOf),
    };
    count = sizeof table / sizeof table[0];
    return table;
}

#undef QV_UNARY
#undef QV_BINARY

}

bool scriptLibraryIsPortable()
{
    return std::strstr(asGetLibraryOptions(), "AS_MAX_PORTABILITY") != nullptr;
}

// A rejected declaration is reported by the engine through its message callback; registration goes on.
void registerScriptMath(asIScriptEngine* engine)
{
    size_t count;
    const MathFunction* table = mathFunctions(count);
    // Direct: pure functions of their arguments, which generated code may call itself.
    for (size_t i = 0; i < count; ++i)
        registerScriptFunctions(engine, {{table[i].decl, table[i].native, true}});
}

void registerScriptMathGeneric(asIScriptEngine* engine)
{
    size_t count;
    const MathFunction* table = mathFunctions(count);
    for (size_t i = 0; i < count; ++i)
        engine->RegisterGlobalFunction(table[i].decl, asFUNCTION(table[i].generic), asCALL_GENERIC);
}

float scriptRound(float value)
{
    return std::floor(value + 0.5f);
}
