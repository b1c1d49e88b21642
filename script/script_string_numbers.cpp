// Number conversions of the script string. Formatting goes through std::to_chars, which always follows the "C"
// locale, so a locale set for the interface never puts a decimal comma into script text.
#include "script/internal/script_string_numbers.h"

#include "script/registration.h"
#include "script/script_exception.h"
#include "script/script_string.h"

#include <angelscript.h>

#include <charconv>
#include <string>
#include <type_traits>

using namespace AngelScript;

namespace {

// The format and precision reach std::to_chars through the pack. It writes no terminating zero, so
// the end of the text comes from result.ptr.
template <class... Format>
std::u16string formatAscii(double value, Format... format)
{
    char buffer[400]; // the widest fixed double: 309 digits, a sign, a point and six decimals
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format...);
    return std::u16string(buffer, result.ptr); // ASCII: one code unit per byte
}

template <class Integer>
std::u16string formatInteger(Integer value)
{
    // The longest value is the 11 characters of -2147483648; a 64-bit type would need a larger
    // buffer.
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::u16string(buffer, result.ptr);
}

// "%g" for float and double, "%u"/"%d" for the integers.
template <class Number>
std::u16string numberText(Number value)
{
    return formatScriptNumber(value);
}
template <>
std::u16string numberText(float value)
{
    // Widening brings no stray digits into the text: 0.1f is about 0.100000001 as a double, and
    // six significant digits give "0.1".
    return formatScriptNumber(double(value));
}

// The number-first concatenation writes floats with six decimals, unlike the other three forms.
template <class Number>
std::u16string reversedText(Number value)
{
    // So 1.5 + "x" gives "1.500000x", while "x" + 1.5 gives "x1.5".
    if constexpr (std::is_floating_point_v<Number>)
        return formatScriptFixed(double(value));
    else
        return formatScriptNumber(value);
}

// In this and the next three templates the string is the last parameter, because they are
// registered as asCALL_CDECL_OBJLAST, which passes the script object after the arguments.
template <class Number>
ScriptString& assignNumber(Number value, ScriptString& self)
{
    return guardNative<ScriptString&>(self, [&]() -> ScriptString& {
        self.units() = numberText(value);
        return self;
    });
}

template <class Number>
ScriptString& appendNumber(Number value, ScriptString& self)
{
    return guardNative<ScriptString&>(self, [&]() -> ScriptString& {
        // The digits are made first because their count is the charge; the string itself grows
        // only once that is granted.
        const std::u16string digits = numberText(value);
        ScriptString::chargeUnits(digits.size());
        self.units() += digits;
        return self;
    });
}

template <class Number>
ScriptString* addNumber(Number value, const ScriptString& self)
{
    return guardNative<ScriptString*>(nullptr, [&] {
        const std::u16string digits = numberText(value);
        // The result is a new object, so its whole length is charged: "ab" + 42 costs 4 units.
        ScriptString::chargeUnits(self.units().size() + digits.size());
        return new ScriptString(self.units() + digits);
    });
}

template <class Number>
ScriptString* addNumberFirst(Number value, const ScriptString& self)
{
    return guardNative<ScriptString*>(nullptr, [&] {
        std::u16string digits = reversedText(value);
        ScriptString::chargeUnits(digits.size() + self.units().size());
        // The size of the digits is read above, before this move gives up their text; moving lets
        // the joined text reuse their buffer.
        return new ScriptString(std::move(digits) + self.units());
    });
}

template <class Number>
void registerNumber(asIScriptEngine* engine, const std::string& type)
{
    // The declarations stay in named strings until registration is done, because the table holds
    // only their c_str() pointers.
    const std::string assign = "string &opAssign(" + type + ")";
    const std::string append = "string &opAddAssign(" + type + ")";
    const std::string add = "string@ opAdd(" + type + ") const";
    // AngelScript calls opAdd_r when the string is the right operand, as in 5 + text.
    const std::string addFirst = "string@ opAdd_r(" + type + ") const";
    registerScriptMethods(engine, "string",
                          {
                              {assign.c_str(), asFUNCTION(assignNumber<Number>), asCALL_CDECL_OBJLAST},
                              {append.c_str(), asFUNCTION(appendNumber<Number>), asCALL_CDECL_OBJLAST},
                              {add.c_str(), asFUNCTION(addNumber<Number>), asCALL_CDECL_OBJLAST},
                              {addFirst.c_str(), asFUNCTION(addNumberFirst<Number>), asCALL_CDECL_OBJLAST},
                          });
}

}

std::u16string formatScriptNumber(unsigned value)
{
    return formatInteger(value);
}

std::u16string formatScriptNumber(int value)
{
    return formatInteger(value);
}

std::u16string formatScriptNumber(double value)
{
    // Six significant digits, trailing zeros dropped: 1234567.0 becomes "1.23457e+06" and 0.5
    // stays "0.5".
    return formatAscii(value, std::chars_format::general, 6);
}

std::u16string formatScriptFixed(double value)
{
    return formatAscii(value, std::chars_format::fixed, 6);
}

void registerScriptStringNumbers(asIScriptEngine* engine)
{
    // The C++ type must match the script type named beside it, since the engine passes the
    // argument as that declaration says.
    registerNumber<unsigned>(engine, "uint");
    registerNumber<int>(engine, "int");
    registerNumber<float>(engine, "float");
    registerNumber<double>(engine, "double");
}
