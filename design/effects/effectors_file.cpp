// The Effectors file reader: Effector blocks, their values, the effects they cause with value lists that may go
// on over several lines, and the dispatch of the other keys.
#include "design/effects/effectors_file.h"

#include <memory>

#include "design/effects/effect.h"
#include "design/effects/effect_registry.h"
#include "design/effects/effector_registry.h"
#include "design/effects/internal/list_items.h"
#include "design/internal/effectors_reader.h"
#include "foundation/formula.h"
#include "foundation/common_strings.h"
#include "foundation/key_value_lines.h"
#include "foundation/log.h"
#include "foundation/string_helpers.h"
#include "foundation/text_file.h"
#include "foundation/tokenizer.h"

namespace {

using Mode = EffectorListMode;

// A rejected Effector line leaves no definition current: the keys up to the next Effector line are skipped, so they
// never change the definition before it.
void openEffector(EffectorsReader& r, const std::wstring& name)
{
    // This points into the previous definition's effects; clearing it keeps later lines from
    // adding values there.
    r.causing = nullptr;
    // Checked before registering, so a clash with an effect name leaves nothing in the registry
    // and uses up no id.
    if (findEffectByName(name)) {
        logDataError(r.file, r.line, "Er010", "Effectors may not share names with effects. (%ls)\n",
                     name.c_str());
        r.current = nullptr;
        r.mode = Mode::ignoring;
        return;
    }
    r.current = registerEffector(name);
    // Null means the name is taken; the first definition stays as it was.
    if (!r.current) {
        logDataError(r.file, r.line, "Er001", "Duplicate Effector \"%ls\"\n", name.c_str());
        r.mode = Mode::ignoring;
        return;
    }
    r.mode = Mode::normal;
}

// The parts of a Causes value: "<effect> [lasting <duration>] [with <values>]".
struct CausesText {
    std::wstring effect, duration, values;
    bool lasting = false, with = false;
};

CausesText splitCauses(const std::wstring& value)
{
    CausesText c;
    std::wstring rest = value;
    // "Burn lasting 5 with Power" gives the effect Burn, the duration 5 and the values text Power.
    if (const size_t at = value.find(L"lasting"); at != std::wstring::npos) {
        c.lasting = true;
        c.effect = std::wstring(trimBlanks(std::wstring_view(value).substr(0, at)));
        // Skips the 7 letters of "lasting", so the search for "with" covers only what follows it.
        rest = value.substr(at + 7);
    }
    if (const size_t at = rest.find(L"with"); at != std::wstring::npos) {
        c.with = true;
        c.values = std::wstring(trimBlanks(std::wstring_view(rest).substr(at + 4)));
        // The text before "with" is the duration if "lasting" was found, otherwise the effect
        // name.
        std::wstring& before = c.lasting ? c.duration : c.effect;
        before = std::wstring(trimBlanks(std::wstring_view(rest).substr(0, at)));
    } else if (c.lasting) {
        c.duration = std::wstring(trimBlanks(rest));
    }
    return c;
}

void readCauses(EffectorsReader& r, const std::wstring& value)
{
    const CausesText c = splitCauses(value);
    const effect_handler* effect = findEffectByName(c.effect);
    // The definition stays current, so its later keys are still read, while ignoring mode silently
    // drops the plain lines that would have continued this effect's list.
    if (!effect) {
        logDataError(r.file, r.line, "Er006", "Effect \"%ls\" does not exist\n", c.effect.c_str());
        r.causing = nullptr;
        r.mode = Mode::ignoring;
        return;
    }
    // r.causing is replaced or cleared on every Causes line, so it is not used after a later
    // emplace_back may have moved the elements.
    effector_def::effector_effect& caused = r.current->effects.emplace_back();
    caused.effect = effect;
    // Without "lasting" the formula text is 0, so duration is set for every effect added here.
    caused.duration = std::make_unique<Formula>(makeFormula(c.lasting ? c.duration : L"0"));
    // Must be set before readCausedValues runs, which writes through it.
    r.causing = &caused;
    if (!c.with)
        r.mode = Mode::normal;
    else if (c.values.empty())
        r.mode = Mode::openList; // the list starts on the next line
    else
        r.mode = readCausedValues(r, c.values) ? Mode::openList : Mode::normal;
}

void declareValue(EffectorsReader& r, const std::wstring& name)
{
    // A repeated name is dropped, so the indexes of the values already declared do not shift.
    if (r.current->findValue(name) >= 0) {
        logDataError(r.file, r.line, "Er008", "Duplicate value name \"%ls\"\n", name.c_str());
        return;
    }
    // Declaration order matters: findValue returns the position in this list.
    r.current->valueNames.push_back(internCommonString(name));
}

void readKeyLine(EffectorsReader& r, const std::wstring& key, const std::wstring& value)
{
    // Only a warning. The key's own reader decides whether the list closes; Sound, for instance,
    // leaves it open, so a plain line after it can still continue the list.
    if (r.mode == Mode::openList)
        logDataWarning(r.file, r.line, "Er009", "An effect value list was not ended (likely a trailing ',')\n");
    if (key == L"Effector") {
        openEffector(r, value);
        return;
    }
    // Without a definition, ignoring mode means that an Effector line was rejected and its keys
    // are skipped quietly; in other modes the stray key is reported.
    if (!r.current) {
        if (r.mode != Mode::ignoring)
            logDataError(r.file, r.line, "Er002", "No Effector Prepared. Ignoring key \"%ls\"\n", key.c_str());
        return;
    }
    if (key == L"Causes") {
        readCauses(r, value);
    } else if (key == L"Value") {
        declareValue(r, value);
        // Closes an open list even when the name was a duplicate.
        r.mode = Mode::normal;
    } else if (!r.readOtherKey(key, value) && r.mode != Mode::ignoring) {
        logDataError(r.file, r.line, "Er003", "Unrecognized key on line \"%ls\"\n", key.c_str());
    }
}

void readPlainLine(EffectorsReader& r, const std::wstring& text)
{
    // Tested first, so lines under a rejected Effector or an unknown effect give no further
    // errors.
    if (r.mode == Mode::ignoring)
        return;
    if (!r.current) {
        logDataError(r.file, r.line, "Er002", "No Effector Prepared. Ignoring line \"%ls\"\n", text.c_str());
        return;
    }
    // Plain lines matter only as the continuation of a value list; elsewhere they are dropped
    // without a message.
    if (r.mode != Mode::openList)
        return;
    if (!r.causing) {
        logDataError(r.file, r.line, "Er008", "No effect to add formulas to");
        r.mode = Mode::ignoring;
        return;
    }
    r.mode = readCausedValues(r, text) ? Mode::openList : Mode::normal;
}

} // namespace

// Needs r.causing to be set. Returns true when the list goes on over the next line.
bool readCausedValues(EffectorsReader& r, const std::wstring& text)
{
    std::vector<std::wstring> parts;
    splitOutsideBrackets(text, L'[', L']', parts);
    // A part that fails is skipped on its own; the others on the line still count.
    for (const std::wstring& part : parts) {
        std::wstring name, formula;
        if (!parseSubSysListItem(part, name, formula))
            continue;
        const int index = findEffectValueIndex(r.causing->effect, name);
        if (index < 0) {
            logDataError(r.file, r.line, "Er007", "Invalid value name \"%ls\"\n", name.c_str());
            continue;
        }
        // The index follows the effect's own value order, and a name given twice keeps the later
        // formula.
        r.causing->values[size_t(index)] = std::make_unique<Formula>(makeFormula(formula));
    }
    // Looks at the raw text, not at the parsed parts, so a trailing comma keeps the list open even
    // if every part was rejected.
    return endsWithChar(trimBlanks(text), L',');
}

void loadEffectorsFile(const std::string& path)
{
    KeyValueFile file;
    if (!file.read(path)) {
        logError("Unable to load file %s\n", path.c_str());
        return;
    }
    logInfo("Loading Effectors: %s\n", path.c_str());
    EffectorsReader reader;
    // Borrows the characters of path, which outlives the reader.
    reader.file = path.c_str();
    file.forEachLine([&](const KeyValueLine& l) {
        // Set before dispatch, because the error messages take their line number from the reader.
        reader.line = l.line;
        const FormulaSourceScope formulaSource(reader.file, l.line); // the line's formulas report against it
        if (l.keyed)
            readKeyLine(reader, l.key, l.value);
        else
            readPlainLine(reader, *l.text);
    });
}
