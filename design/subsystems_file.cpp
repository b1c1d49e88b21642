// The Sub Systems file reader: System blocks, value declarations, and lines that continue a list.
#include "design/subsystems_file.h"

#include <cstdarg>
#include <memory>
#include <vector>

#include "design/internal/subsystems_reader.h"
#include "design/subsystem_def.h"
#include "foundation/key_value_lines.h"
#include "foundation/formula.h"
#include "foundation/log.h"
#include "foundation/string_helpers.h"
#include "foundation/text_file.h"
#include "foundation/tokenizer.h"

// Reads Sub Systems files line by line into the definition registry. One reader object carries the
// current definition, the open effect or effector and a list state from line to line. A keyed line
// opens a system, runs a keyword or declares a value; a plain line continues the list the state
// names, or is skipped or reported. Problems are logged with file and line and reading goes on,
// with numeric codes padded to three digits, so 5 becomes "S005". Definitions are finalized after
// the last line.
void SubSystemsReader::coded(int code, const char* format, ...) const
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    char codeText[16];
    std::snprintf(codeText, sizeof codeText, "S%03i", code);
    logDataError(file, line, codeText, "%s", text);
}

namespace {

// "System" makes a definition; "System-Override" also replaces one of the same name, keeping its id and place.
void openSystem(SubSystemsReader& r, bool override)
{
    // The effect, the effector and the tick rate flag belong to the previous system. Cleared here,
    // they keep value lines from reaching its effects and let the new system give its own tick
    // rate.
    r.effect = nullptr;
    r.effector = nullptr;
    r.tickRateGiven = false;
    if (!findSubSystemDef(r.value)) {
        r.current = registerSubSystemDef(r.value, std::make_unique<SubSystemDef>());
        r.current->name = r.value;
        return;
    }
    if (override) {
        r.current = resetSubSystemDef(r.value);
        return;
    }
    // The first definition stays as it is. With no current one, the lines of the duplicate block
    // are refused up to the next System line.
    r.current = nullptr;
    logDataWarning(r.file, r.line, "S001", "System \"%ls\" already exists\n", r.value.c_str());
}

bool endsWithAsLevel(const std::wstring& value)
{
    return value.size() >= 8 && wstringEndsWithNoCase(L"as level", value);
}

// A key that is no keyword names a value of the definition: "Name: formula", or "Name: formula as level".
void declareValue(SubSystemsReader& r)
{
    SubSystemDef& d = *r.current;
    if (findNamedPtr(r.key, d.valuesByName)) {
        // Skipping drops the lines that continue the refused value.
        r.state = SLS_Skip;
        logDataWarning(r.file, r.line, "S003", "Duplicate value '%ls' for system\n", r.key.c_str());
        return;
    }
    r.state = SLS_None;
    std::wstring formula = r.value;
    // A value named Level counts as a level value even without the suffix.
    bool level = r.key == L"Level";
    if (endsWithAsLevel(formula)) {
        // The suffix "as level" is 8 characters long, so "10 * 2 as level" is cut to "10 * 2 " and
        // trimmed to "10 * 2".
        formula = std::wstring(trimBlanks(std::wstring_view(formula).substr(0, formula.size() - 8)));
        level = true;
    }
    const SubSystemDef::ValueInfo& info = d.addValue(r.key, formula);
    if (level)
        d.levelValues.push_back(uint32_t(info.index));
}

void readKeyLine(SubSystemsReader& r)
{
    if (r.key == L"System" || r.key == L"System-Override") {
        openSystem(r, r.key == L"System-Override");
        return;
    }
    if (!r.current) {
        r.state = SLS_Skip;
        logDataWarning(r.file, r.line, "S004", "No new Sub System was properly initialized\n");
        return;
    }
    const int before = r.state;
    // A new key ends skipping but leaves an open list open, since "To Run" needs the state that
    // Requires or Consumes set on an earlier line.
    if (r.state == SLS_Skip)
        r.state = SLS_None;
    if (!runSubSystemKeyword(r)) {
        r.state = before;
        declareValue(r);
    }
}

void invalidLine(const SubSystemsReader& r, const std::wstring& text)
{
    // Longer texts are cut to 22 characters plus three dots, so at most 25 are shown.
    if (text.size() > 25)
        logDataWarning(r.file, r.line, "S006", "Invalid line \"%ls...\"\n", text.substr(0, 22).c_str());
    else
        logDataWarning(r.file, r.line, "S006", "Invalid line \"%ls\"\n", text.c_str());
}

// Values for the current effect or effector, which a list left open may no longer have.
void continueValues(SubSystemsReader& r, const std::wstring& text)
{
    if (r.state == SLS_EffectValues) {
        // A new System line clears the effect but not the state, so a list left open there ends up
        // here. It is reported once, and then the rest is skipped.
        if (!r.effect) {
            r.state = SLS_Skip;
            r.coded(5, "No active effect\n");
        } else if (!readEffectValues(r, text)) {
            r.state = SLS_None;
        }
        return;
    }
    // Effector and trigger values both arrive here, as both fill the current effector.
    if (!r.effector) {
        r.state = SLS_Skip;
        r.coded(12, "No active effector\n");
    } else if (!readEffectorValues(r, text)) {
        r.state = SLS_None;
    }
}

void readPlainLine(SubSystemsReader& r, const std::wstring& text)
{
    if (!r.current) {
        r.state = SLS_Skip;
        logDataWarning(r.file, r.line, "S007", "No new Sub System was properly initialized\n");
        return;
    }
    bool more = true;
    switch (r.state) {
    case SLS_EffectValues:
    case SLS_EffectorValues:
    case SLS_TriggerValues: continueValues(r, text); return;
    case SLS_Costs: more = readCostItems(r, text); break;
    case SLS_Alters: more = readAlterItems(r, text); break;
    case SLS_Requirements: more = readRequirementItems(r, text); break;
    case SLS_Consumption: more = readConsumptionItems(r, text); break;
    case SLS_Hints: more = readHintItems(r, text); break;
    case SLS_None: invalidLine(r, text); return;
    default: return; // skipping
    }
    // The item readers return false when no further line belongs to the list. The next plain line
    // is then reported as invalid instead of being taken as items.
    if (!more)
        r.state = SLS_None;
}

} // namespace

void loadSubSystemsFile(const std::string& path)
{
    KeyValueFile lines;
    if (!lines.read(path)) {
        logError("Unable to load file %s\n", path.c_str());
        return;
    }
    logInfo("Loading Sub Systems: %s\n", path.c_str());
    SubSystemsReader reader;
    reader.file = path.c_str();
    lines.forEachLine([&](const KeyValueLine& l) {
        reader.line = l.line;
        const FormulaSourceScope formulaSource(reader.file, l.line); // the line's formulas report against it
        if (l.keyed) {
            reader.key = l.key;
            reader.value = l.value;
            readKeyLine(reader);
        } else {
            readPlainLine(reader, *l.text);
        }
    });
    // Runs once every line is in, because a later line can still add to a definition or replace
    // it.
    finalizeSubSystemDefs();
}
