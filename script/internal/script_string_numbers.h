// Number text for the script string: the "C" locale's "%u", "%d", "%g" and "%0.6f" forms, whatever locale is set.
#pragma once
#include <string>

namespace AngelScript {
class asIScriptEngine;
}

std::u16string formatScriptNumber(unsigned value); // "%u"
std::u16string formatScriptNumber(int value);      // "%d"
std::u16string formatScriptNumber(double value);   // "%g"
std::u16string formatScriptFixed(double value);    // "%0.6f"

// Registers on "string", for uint, int, float and double: opAssign, opAddAssign, opAdd and opAdd_r.
void registerScriptStringNumbers(AngelScript::asIScriptEngine* engine);
