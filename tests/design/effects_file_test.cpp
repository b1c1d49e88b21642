// The Effects file: every error line with its line number, definitions and values, and how event texts bind to
// natives (with template arguments and their checkers) or to script functions.
#include "design/effects/effect.h"
#include "design/effects/effect_registry.h"
#include "design/effects/effects_file.h"
#include "tests/design/effects_fixture.h"

using namespace qvtest;

namespace {

// Writes small effect definitions to a temporary file, loads them and checks both the log and the
// registered effects. The table-driven test compares error lines, while the others look an effect
// up by name and inspect its event slots, owner-change call, event mask or value names. Effects
// live in a registry shared by successive loads, so a test that loads several texts must empty it
// in between. Script functions have to be built before the text that names them is loaded.
class EffectsFile : public EffectsTest {
protected:
    const effect_generic* effect(const wchar_t* name)
    {
        // The registry hands out a base type, and the cast gives access to the slots and masks. A
        // null result for an unknown name stays null, so a test can compare it with nullptr.
        return static_cast<const effect_generic*>(findEffectByName(name));
    }
    // Dereferences the lookup directly, so the effect must already be loaded under that name. The
    // owner-change call is a separate member and is not reached through these slots.
    const effect_call& call(const wchar_t* name, effect_generic::Slot slot) { return effect(name)->calls[slot]; }
};

struct ErrorCase {
    const char* text;
    int line;
    const char* message; // what follows "<path>(<line>) "
};

// One small file per message; the line the message names is the one that is wrong.
const ErrorCase effectErrors[] = {
    {"Name: A\nValue: x\nValue: x\n", 3,
     "error E001: Value names must be unique within effects\n Duplicate Value \"x\" ignored\n"},
    {"Name: A\nValue: a\nValue: b\nValue: c\nValue: d\nValue: e\nValue: f\nValue: g\n", 8,
     "error E002: Effects may only have a max of 6 values\n Value \"g\" ignored\n"},
    {"Name: A\nTick: AddAmount(5, bogus, \"Metals\")\n", 2, "warning E003: Passed invalid named index \"bogus\"\n"},
    {"Name: A\nTick: Nothing(5)\n", 2, "error E004: Unrecognized internal function specified\n Function: \"Nothing\"\n"},
    {"Name: A\nTick: AddAmount\n", 2,
     "error E005: Unrecognized internal function specified\n Function: \"AddAmount\"\n  Missing Template?\n"},
    {"Name: A\nTick: internal::\n", 2, "error E006: Invalid function specified\n Function: \"\"\n"},
    {"Name: A\nOnOwnerChange: Death\n", 2, "error E006: Invalid function specified\n Function: \"Death\"\n"},
    {"Name: A\nValue: x\nValue: y\nTick: effects::missing\n", 4,
     "error E007: No function with matching parameter list (Event@,float,float)\n Function: \"effects::missing\"\n"},
    {"Name: A\nValue: x\nOnOwnerChange: effects::gone\n", 3,
     "error E007: No function with matching parameter list (Event@,Empire@,Empire@,float)\n"
     " Function: \"effects::gone\"\n"},
    {"Name: A\nTick: effects::\n", 2, "E009: Unable to parse Function definition\n Function: \"effects::\"\n"},
    {"Name: A\nColour: red\n", 2, "warning E010: Unrecognized Key \"Colour\"\n"},
    {"// nothing named yet\nValue: x\n", 2, "error E011: No effect declared, Key \"Value\" ignored\n"},
    {"Name: A\njust some words\n", 2, "warning E012: Line wasn't a Key:Value pair\n"},
    {"Name: A\nTick: AddAmount(5, \"Metals\"\n", 2, "error E013: Function contains invalid parenthesis\n"},
    {"Name: A\nTick: Skip)(\n", 2, "error E013: Function contains invalid parenthesis\n"},
    {"Name: A\nTick: effects::boom(5)\n", 2, "error E047: Cannot support templated script functions\n"},
    // The checkers of templated natives.
    {"Name: A\nTick: AddAmount(5)\n", 2, "error: AddAmount() requires 2 template parameters\n"},
    {"Name: A\nTick: AddMax(5)\n", 2, "error: AddMax() requires 2 or 3 template parameters\n"},
    {"Name: A\nTick: AddMax(5, \"Metals\", 1, 2)\n", 2, "warning: AddMax() takes 2 or 3 template parameters, not 4\n"},
    {"Name: A\nTick: AddAmount(5, 6, 7)\n", 2, "warning: AddAmount() takes 2 template parameters, not 3\n"},
    {"Name: A\nTick: AddAmount(5, 6)\n", 2, "error: AddAmount() requires parameter 2 be type 'State Name'\n"},
    {"Name: A\nTick: Produce(\"Metals\", 2, 3, 4)\n", 2, "error: Produce() requires parameter 2 be type 'State Name'\n"},
    {"Name: A\nTick: Repair(1, 2)\n", 2, "warning: Repair() takes 1 template parameters, not 2\n"},
};

TEST_F(EffectsFile, EveryErrorLineNamesItsLine)
{
    for (const ErrorCase& c : effectErrors) {
        // Nearly every case defines an effect named A. Without emptying the registry, the second A
        // would count as a duplicate and its keys would give E011 instead of the expected message.
        clearEffects();
        const std::string text = loadEffects(c.text);
        const std::string expected = (folder / "fx.txt").string() + "(" + std::to_string(c.line) + ") " + c.message;
        // A substring search lets a case log other lines too, such as the loading announcement.
        // The expected text ends in a newline, so the message may not continue beyond what the
        // table gives.
        EXPECT_NE(text.find(expected), std::string::npos) << "expected: " << expected << "got:\n" << text;
    }
}

TEST_F(EffectsFile, AMissingFileIsReportedAndAReadableOneAnnounced)
{
    // The loader is called directly here because loadEffects would first create the file; the log
    // therefore has to be cleared by hand.
    log.clear();
    loadEffectsFile((folder / "absent.txt").string());
    EXPECT_NE(log.text().find("Failed to load effect file: Bad File \"" + (folder / "absent.txt").string() + "\"\n"),
              std::string::npos);
    EXPECT_NE(loadEffects("Name: A\n").find("Loading effects: " + (folder / "fx.txt").string() + "\n"),
              std::string::npos);
}

// A refused template (wrong count or kind) costs the binding, not the line's event bit.
TEST_F(EffectsFile, FailedBindingsDoNothingButKeepTheirEventBit)
{
    // Three ways to fail: the checker refuses one argument where AddAmount needs two, no native is
    // called Nothing, and Death is not accepted for an owner change.
    loadEffects("Name: A\nTick: AddAmount(5)\nOnDamage: Nothing\nOnOwnerChange: Death\n");
    EXPECT_FALSE(call(L"A", effect_generic::Tick_).present);
    EXPECT_FALSE(call(L"A", effect_generic::OnDamage_).present);
    EXPECT_FALSE(effect(L"A")->ownerChange.present);
    // Equality rather than a bit test, so the mask must hold these three events and no others.
    EXPECT_EQ(effect(L"A")->eventMask, EFB_Tick | EFB_OnDamage | EFB_OnOwnerChange);
}

// A later definition of a known name is dropped silently with every key up to the next Name.
TEST_F(EffectsFile, ADuplicateNameDropsItsWholeBlock)
{
    const std::string text = loadEffects("Name: A\nValue: first\nName: A\nValue: second\nTick: Death\nName: B\n");
    ASSERT_NE(effect(L"A"), nullptr);
    EXPECT_EQ(effect(L"A")->valueNames, std::vector<std::wstring>{L"first"});
    // The first A has no event line, so a nonzero mask would mean that the Tick of the dropped
    // block had reached it.
    EXPECT_EQ(effect(L"A")->eventMask, 0);
    EXPECT_NE(text.find("(4) error E011: No effect declared, Key \"Value\" ignored"), std::string::npos);
    EXPECT_NE(text.find("(5) error E011: No effect declared, Key \"Tick\" ignored"), std::string::npos);
    EXPECT_NE(effect(L"B"), nullptr);
    EXPECT_EQ(effectCount(), 2u);
}

TEST_F(EffectsFile, NativeTextsBindWithTheirArguments)
{
    loadEffects("Name: A\nValue: Amount\n"
                "Tick: AddAmount(Amount, \"Damage)\n"   // a state name whose closing quote is missing
                "OnActive: Death\n"                     // no parentheses: plain
                "OnDeactive: Skip()\n"                  // an empty pair: no argument, so plain too
                "OnConstruct: internal::AddMax(2.5, \"Metals\", -1)\n"
                "OnDestruct: AddAmount(5, bogus, \"Fuel\")\n"); // the bad token is skipped: 2 arguments remain
    // Slots are checked with ASSERT before their arguments are indexed, so a failed binding ends
    // the test instead of reading past an empty list.
    const effect_call& tick = call(L"A", effect_generic::Tick_);
    ASSERT_TRUE(tick.present && tick.isNative && tick.hasTemplateArgs);
    ASSERT_EQ(tick.templateArgs.size(), 2u);
    EXPECT_EQ(tick.templateArgs[0].kind, templateArg::ValueName);
    // A value name is stored as its position among the effect's values: Amount is the first, hence
    // 0.
    EXPECT_EQ(tick.templateArgs[0].index, 0);
    EXPECT_EQ(tick.templateArgs[1].kind, templateArg::StateName);
    // The closing parenthesis is not taken into the name although the quote before it was never
    // closed.
    EXPECT_EQ(*tick.templateArgs[1].text, L"Damage");
    for (auto slot : {effect_generic::OnActive_, effect_generic::OnDeactive_}) {
        EXPECT_TRUE(call(L"A", slot).present && call(L"A", slot).isNative) << slot;
        EXPECT_FALSE(call(L"A", slot).hasTemplateArgs) << slot;
    }
    const effect_call& construct = call(L"A", effect_generic::OnConstruct_);
    ASSERT_TRUE(construct.present);
    // Three arguments is the upper limit for AddMax; the internal:: prefix is not part of the name
    // that is looked up.
    ASSERT_EQ(construct.templateArgs.size(), 3u);
    EXPECT_FLOAT_EQ(construct.templateArgs[0].number, 2.5f);
    EXPECT_FLOAT_EQ(construct.templateArgs[2].number, -1.f);
    EXPECT_TRUE(call(L"A", effect_generic::OnDestruct_).present);
    // Two arguments are left after bogus is dropped, which is the count AddAmount requires, so the
    // call still binds.
    EXPECT_EQ(call(L"A", effect_generic::OnDestruct_).templateArgs.size(), 2u);
}

// The declaration takes the values declared when the event line is read; a seventh value changes nothing.
TEST_F(EffectsFile, ScriptTextsBindByTheirDeclaration)
{
    // The functions must exist before loading, since each event text is matched against a
    // declaration: an Event, two Empires for an owner change, then one float per value.
    setUpScripts("void two(Event@ e, float a, float b) {}\n"
                 "void six(Event@ e, float a, float b, float c, float d, float e2, float f) {}\n"
                 "void owners(Event@ e, Empire@ from, Empire@ to, float a) {}\n");
    // Six declares seven values, but g is refused, so the declaration looked for has six floats
    // and matches six().
    const std::string text = loadEffects("Name: Two\nValue: a\nValue: b\nTick: effects::two\n"
                                         "Name: Six\nValue: a\nValue: b\nValue: c\nValue: d\nValue: e\nValue: f\n"
                                         "Value: g\nOnActive: effects::six\n"
                                         "Name: Owned\nValue: a\nOnOwnerChange: effects::owners\n");
    EXPECT_TRUE(call(L"Two", effect_generic::Tick_).present);
    EXPECT_FALSE(call(L"Two", effect_generic::Tick_).isNative);
    EXPECT_TRUE(call(L"Six", effect_generic::OnActive_).present) << text;
    EXPECT_TRUE(effect(L"Owned")->ownerChange.present) << text;
    // Only E007 is ruled out, because the seventh value still logs its own E002.
    EXPECT_EQ(text.find("E007"), std::string::npos) << text;
}

TEST_F(EffectsFile, EffectsAreSavedByTheirIndexInNameOrder)
{
    loadEffects("Name: b\nName: B\nName: a\n");
    // Names differing only in case are separate effects, and capitals sort first: B is 0, a is 1
    // and b is 2, whatever the order in the file.
    EXPECT_EQ(effectNamesInSaveOrder(), (std::vector<std::wstring>{L"B", L"a", L"b"}));
    EXPECT_EQ(effectSaveIndex(findEffectByName(L"a")), 1);
    // The effect exists but declares no values, so the search ends with -1.
    EXPECT_EQ(findEffectValueIndex(findEffectByName(L"a"), L"x"), -1);
}

}
