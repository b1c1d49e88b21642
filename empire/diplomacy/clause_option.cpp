// Clause options: assignment by declared type and the text form.
#include "empire/diplomacy/internal/clause_option.h"

#include <cstdio>

#include "foundation/string_helpers.h"
#include "foundation/text_convert.h"
#include "script/script_string.h"

namespace {

// "%0.6f": six decimals, whatever the size.
std::wstring sixDecimals(float value)
{
    // The largest float has 39 digits before the point; with sign, point, six decimals and the
    // terminator that makes 48 characters, so 64 hold every finite value.
    char text[64];
    std::snprintf(text, sizeof text, "%0.6f", double(value));
    return toWide(text);
}

std::wstring integerText(int32_t value) { return std::to_wstring(value); }

// "%0.6f" without leading and trailing '0' and a trailing '.': 2.5 is "2.5", 3 is "3", 0.25 is ".25".
std::wstring floatText(float value)
{
    // This also catches negative zero, which would otherwise come out as "-0".
    if (value == 0.f)
        return L"0";
    std::wstring text = sixDecimals(value);
    // The point shields the zeros of a whole number: "10.000000" is cut to "10." and then to "10".
    // A minus sign shields a leading zero, so -0.5 gives "-0.5".
    const size_t first = text.find_first_not_of(L'0');
    const size_t last = text.find_last_not_of(L'0');
    text = first == std::wstring::npos ? std::wstring() : text.substr(first, last + 1 - first);
    if (!text.empty() && text.back() == L'.')
        text.pop_back();
    // A value too small for six decimals, such as 0.0000001, is trimmed to nothing and reads as
    // "0".
    return text.empty() ? L"0" : text;
}

} // namespace

SClauseOption::SClauseOption(ScriptString* name, ClauseValueKind declaredType)
    : declared(declaredType), integer(0), optionName(name)
{
    if (optionName)
        optionName->addRef();
}

SClauseOption::~SClauseOption()
{
    clear();
    if (optionName)
        optionName->release();
}

SClauseOption::SClauseOption(const SClauseOption& other) : integer(0) { *this = other; }

SClauseOption& SClauseOption::operator=(const SClauseOption& other)
{
    if (this == &other)
        return *this;
    if (other.optionName)
        other.optionName->addRef();
    if (optionName)
        optionName->release();
    optionName = other.optionName;
    declared = other.declared;
    // This must run before held is overwritten, since clear looks at held to decide whether there
    // is a string to release.
    clear();
    held = other.held;
    // A string is shared with the other option under a reference of its own, not duplicated.
    if (held == clauseString)
        setString(other.text);
    else
        integer = other.integer; // copies the float's bits as well
    return *this;
}

void SClauseOption::clear()
{
    if (held == clauseString && text)
        text->release();
    text = nullptr;
    held = clauseNothing;
    integer = 0;
}

void SClauseOption::setString(ScriptString* value)
{
    // The caller must have cleared the old value first; a string still held here would never be
    // released.
    value->addRef();
    text = value;
    held = clauseString;
}

void SClauseOption::assignInt(int32_t value)
{
    // The declared type wins over the type of the value: 5 becomes "5" in a string option and 5.0
    // in a float option. An option without a declared type takes the integer as it is.
    if (declared == clauseString)
        return assignText(integerText(value));
    clear();
    if (declared == clauseFloat) {
        held = clauseFloat;
        real = float(value);
    } else {
        held = clauseInteger;
        integer = value;
    }
}

void SClauseOption::assignFloat(float value)
{
    // The stored text keeps all six decimals, so 2.5 becomes "2.500000", whereas toText shows a
    // held float as "2.5".
    if (declared == clauseString)
        return assignText(sixDecimals(value));
    clear();
    if (declared == clauseInteger) {
        held = clauseInteger;
        integer = int32_t(value); // toward zero
    } else {
        held = clauseFloat;
        real = value;
    }
}

void SClauseOption::assignString(ScriptString* value)
{
    // Null empties the option whatever its declared type.
    if (!value)
        return clear();
    if (declared == clauseInteger)
        return assignInt(s_to_i(value->wide()));
    if (declared == clauseFloat)
        return assignFloat(parseFloat(value->wide()));
    value->addRef(); // before the old value goes: it may be the same string
    clear();
    setString(value);
    // Gives back the temporary reference from above; the one taken by setString remains.
    value->release();
}

void SClauseOption::assignText(const std::wstring& value)
{
    ScriptString* made = new ScriptString(value);
    if (declared == clauseInteger || declared == clauseFloat) {
        // A numeric option parses the text and keeps only the number, so the temporary string is
        // released at the end.
        assignString(made);
    } else {
        clear();
        text = made; // the creation reference becomes the option's
        held = clauseString;
        return;
    }
    made->release();
}

int32_t SClauseOption::toInt() const
{
    if (held == clauseInteger)
        return integer;
    // Held text counts as 0 here, even if it reads "12"; text is turned into numbers on assignment
    // only.
    return held == clauseFloat ? int32_t(real) : 0;
}

float SClauseOption::toFloat() const
{
    if (held == clauseInteger)
        return float(integer);
    return held == clauseFloat ? real : 0.f;
}

std::wstring SClauseOption::toText() const
{
    switch (held) {
    case clauseInteger: return integerText(integer);
    case clauseFloat: return floatText(real);
    case clauseString: return text->wide();
    default: return {};
    }
}

ScriptString* SClauseOption::toScriptString() const
{
    // The caller receives a reference to release in either case: an added one for the held string,
    // or the creation reference of a new string.
    if (held == clauseString) {
        text->addRef();
        return text;
    }
    return new ScriptString(toText());
}

ClauseValueKind clauseTypeFromName(const std::wstring& name)
{
    if (name == L"integer")
        return clauseInteger;
    if (name == L"float")
        return clauseFloat;
    // An unknown or absent type name leaves the option undeclared, so it takes the type of
    // whatever is assigned.
    return name == L"string" ? clauseString : clauseNothing;
}

void assignClauseDefault(SClauseOption& option, const std::wstring& text)
{
    // The form of the text picks the first type: "12" is an integer, "1.5" a float and "1e5" text
    // because of its letter. The assignment then converts to the declared type, so "3" in a float
    // option becomes 3.0.
    if (text.find_first_not_of(L"0123456789-.") != std::wstring::npos)
        option.assignText(text);
    else if (text.find(L'.') != std::wstring::npos)
        option.assignFloat(parseFloat(text));
    else
        option.assignInt(s_to_i(text));
}
