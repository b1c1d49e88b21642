// The Effectors file: every error line with its line number, the keys after a rejected Effector line, caused
// effects with their value lists, graphics keys, and how function texts bind.
#include "design/effects/effector_def.h"
#include "design/effects/effector_registry.h"
#include "design/effects/effector_resources.h"
#include "design/effects/effectors_file.h"
#include "foundation/named_values.h"
#include "tests/design/effects_fixture.h"

using namespace qvtest;

namespace {

// Knows one particle system, one material and one sound.
class KnownResources : public EffectorResources {
public:
    const GraphicsMaterial* findMaterial(const std::wstring& name) const override
    {
        // An unknown name yields the error material, never null, so the loader has to ask
        // isErrorMaterial to tell a miss from a hit. "Material: Shiny" takes that path to error
        // Er015, while "Material: Glow" gets a usable pointer.
        return name == L"Glow" ? glow : errorMaterial;
    }
    bool isErrorMaterial(const GraphicsMaterial* m) const override { return m == errorMaterial; }
    // Any other name counts as not loaded: "HitGfx: embers, 2" gives Er050, and "FireGfx: smoke"
    // leaves the effector without fire graphics.
    bool isParticleSystemLoaded(const std::wstring& name) const override { return name == L"sparks"; }

    // The two materials are only compared, never dereferenced, so any two different addresses will
    // do. This one is the object's own address; the next is the address of this member, which
    // differs because the class has virtual functions and keeps its table pointer first. Code
    // under test that looked inside a material would read garbage here.
    const GraphicsMaterial* glow = reinterpret_cast<const GraphicsMaterial*>(this);
    const GraphicsMaterial* errorMaterial = reinterpret_cast<const GraphicsMaterial*>(&glow);
};

// Every test starts with two effects for Causes lines to name, Damage with one value and Pair with
// two, and with the fake resources installed. Error checks search the text that loadEffectors
// returns, so a test may look for one message among several.
class EffectorsFile : public EffectsTest {
protected:
    void SetUp() override
    {
        EffectsTest::SetUp();
        // These must be registered before a test loads effectors: Causes lines look up effect and
        // value names while loading, and an effector called Damage is rejected because this effect
        // exists.
        loadEffects("Name: Damage\nValue: Amount\nName: Pair\nValue: A\nValue: B\n");
        effectorResources.install(&resources);
    }
    void TearDown() override
    {
        // The registered pointer refers to a member of this fixture, so it is withdrawn before the
        // fixture is destroyed; otherwise a later test could reach a dead object.
        effectorResources.install(nullptr);
        EffectsTest::TearDown();
    }

    // A missing name is recorded as a failure but the test carries on, because fatal assertions
    // can't be used in a function that returns a value. The empty static definition gives callers
    // something to read instead of a null reference.
    const effector_def& def(const wchar_t* name)
    {
        const effector_def* found = findEffectorByName(name);
        EXPECT_NE(found, nullptr);
        static const effector_def none(-1, L"");
        return found ? *found : none;
    }
    // Evaluates without any named values, so it suits constant formulas such as 2*3. A formula
    // that mentions an effector's value, such as A[Power], is checked by its list of names
    // instead.
    static float value(const std::unique_ptr<Formula>& formula)
    {
        NamedValues none;
        return calculateFormula(formula.get(), none);
    }

    KnownResources resources;
};

// One row holds one input and one message expected from it. The line counts from 1 within the
// text, and the message must contain "{at}", since replacing at a position that was not found
// would throw.
struct ErrorCase {
    const char* text;
    int line;
    const char* message; // "{at}" stands for "<path>(<line>)"
};

const ErrorCase effectorErrors[] = {
    {"Effector: W\nEffector: W\n", 2, "{at} error Er001: Duplicate Effector \"W\"\n"},
    {"Range: 5\n", 1, "{at} error Er002: No Effector Prepared. Ignoring key \"Range\"\n"},
    {"stray words\n", 1, "{at} error Er002: No Effector Prepared. Ignoring line \"stray words\"\n"},
    {"Effector: W\nColour: red\n", 2, "{at} error Er003: Unrecognized key on line \"Colour\"\n"},
    {"Effector: W\nCanAttack: Enemy, Nobody\n", 2,
     "{at} error Er004: Unrecognized internal Target Weight function \"Nobody\"\n"},
    {"Effector: W\nOnFire: Timed\n", 2, "{at} error Er005: Unrecognized internal OnFire function \"Timed\"\n"},
    {"Effector: W\nValue: Delay\nOnFire: TimedShot(Delay, 2, 3)\n", 3,
     "{at} error: TimedShot() requires parameter 2 be type 'string'\n"},
    {"Effector: W\nValue: Delay\nOnFire: TimedShot(Delay, 2, 3)\n", 3,
     "{at} error Er005: Unrecognized internal OnFire function \"TimedShot\"\n"},
    {"Effector: W\nOnFire: Charged()\n", 2, "{at} error Er005: Unrecognized internal OnFire function \"Charged\"\n"},
    {"Effector: W\nOnFire: Timed(1, 2, 3)\n", 2, "{at} warning: Timed() takes 1 template parameters, not 3\n"},
    {"Effector: W\nOnFire: MultiPulse(1)\n", 2, "{at} error: MultiPulse() requires 3 template parameters\n"},
    {"Effector: W\nCanAttack: CanStore(\"Fuel\", \"Ore\")\n", 2,
     "{at} warning: CanStore() takes 1 template parameters, not 2\n"},
    {"Effector: W\nProgress: TimedProgress(1)\n", 2,
     "{at} error Er005: Unrecognized internal Progress function \"TimedProgress\"\n"},
    {"Effector: W\nCauses: Nothing lasting 5\n", 2, "{at} error Er006: Effect \"Nothing\" does not exist\n"},
    {"Effector: W\nCauses: Damage\n", 2, "{at} error Er006: Effect \"\" does not exist\n"},
    {"Effector: W\nCauses: Damage with Strength[5]\n", 2, "{at} error Er007: Invalid value name \"Strength\"\n"},
    {"Effector: W\nValue: a\nValue: a\n", 3, "{at} error Er008: Duplicate value name \"a\"\n"},
    {"Effector: W\nCauses: Damage with Amount[5],\nRange: 5\n", 3,
     "{at} warning Er009: An effect value list was not ended (likely a trailing ',')\n"},
    {"Effector: Damage\n", 1, "{at} error Er010: Effectors may not share names with effects. (Damage)\n"},
    {"Effector: W\nProgress: StateProgress\n", 2,
     "{at} error Er012: Unrecognized internal Progress function \"StateProgress\"\n"},
    {"Effector: W\nTick: Reload(1)\n", 2, "{at} error Er012: Unrecognized internal Tick function \"Reload(1)\"\n"},
    {"Effector: W\nRange: 5\nRange: 6\n", 3, "{at} error Er013: Range specified more than once\n"},
    {"Effector: W\nProjectileSpeed: 5\nProjectileSpeed: 6\n", 3,
     "{at} error Er013: ProjectileSpeed specified more than once\n"},
    {"Effector: W\nFlag: AlwaysRetarget\nPotentialDamage: 6\n", 3,
     "{at} error Er013: PotentialDamage specified more than once\n"},
    {"Effector: W\nPotentialDamage: 6\nFlag: AlwaysRetarget\n", 3,
     "{at} error Er013: Cannot use Flag:AlwaysRetarget in combination with PotentialDamage\n"},
    {"Effector: W\nPhysicalType: Laser\n", 2, "{at} error Er014: Invalid physical type \"Laser\"\n"},
    {"Effector: W\nMaterial: Shiny\n", 2, "{at} error Er015: Material \"Shiny\" was not loaded\n"},
    {"Effector: W\nGfxSize: 0\n", 2, "{at} error Er016: Graphical effect sizes must be greater than 0\n"},
    {"Effector: W\nGfxColor: #12345\n", 2, "{at} error Er017: Color was not 3, 4, 6 or 8 characters long\n"},
    {"Effector: W\nGfxColor: #12345z\n", 2, "{at} error Er017: Color contained non-hex characters\n"},
    {"Effector: W\nSound: bang\n", 2, "{at} Er020: Sound effect 'bang' does not exist\n"},
    {"Effector: W\nHitGfx: embers, 2\n", 2, "{at} error Er050: Particle system 'embers' was not loaded\n"},
    {"Effector: W\nIsWeapon: maybe\n", 2, "{at} error Er207: IsWeapon must be 'true' or 'false'\n"},
    {"Effector: W\nOnFire: weapons::shoot\n", 2,
     "Effect Definition Error:\n No Function \"weapons::void shoot(Event@, const Effector@, EffectorState@)\" "
     "found\n  In: {at}\n"},
    {"Effector: W\nCanAttack: Any, weapons::aim\n", 2,
     "Effect Definition Error:\n No Function \"weapons::float aim(const Object@, const Object@, const Effector@)\" "
     "found\n  In 'weapons::aim': {at}\n"},
};

TEST_F(EffectorsFile, EveryErrorLineNamesItsLine)
{
    for (const ErrorCase& c : effectorErrors) {
        // Nearly every row defines W again, so without clearing, later rows would report a
        // duplicate effector and their keys would be skipped.
        clearEffectors();
        const std::string text = loadEffectors(c.text);
        std::string expected = c.message;
        expected.replace(expected.find("{at}"), 4, (folder / "fx.txt").string() + "(" + std::to_string(c.line) + ")");
        EXPECT_NE(text.find(expected), std::string::npos) << "expected: " << expected << "got:\n" << text;
    }
}

TEST_F(EffectorsFile, AMissingFileIsReportedAndAReadableOneAnnounced)
{
    // Emptied first so that the message found below can only come from this load.
    log.clear();
    loadEffectorsFile((folder / "absent.txt").string());
    EXPECT_NE(log.text().find("Unable to load file " + (folder / "absent.txt").string() + "\n"), std::string::npos);
    EXPECT_NE(loadEffectors("Effector: W\n").find("Loading Effectors: " + (folder / "fx.txt").string() + "\n"),
              std::string::npos);
}

// After a rejected Effector line the keys up to the next Effector line are skipped quietly: they never change the
// definition loaded before it.
TEST_F(EffectorsFile, KeysAfterARejectedEffectorLineAreSkipped)
{
    // The two ways a name is refused: it repeats an effector, or it belongs to an effect. Both
    // must leave the loader in the same skipping state.
    for (const char* rejected : {"Effector: A\n", "Effector: Damage\n"}) {
        clearEffectors();
        const std::string text = loadEffectors(std::string("Effector: A\nValue: kept\n") + rejected +
                                               "Value: stray\nRange: 9\nIsWeapon: true\nCauses: Pair\nmore words\n"
                                               "Effector: B\nValue: b\n");
        const effector_def& a = def(L"A");
        // Had "Value: stray" reached A there would be two names. The check is fatal because the
        // next line indexes the list.
        ASSERT_EQ(a.valueNames.size(), 1u) << rejected;
        EXPECT_EQ(*a.valueNames[0], L"kept");
        EXPECT_EQ(a.range, nullptr) << rejected;
        EXPECT_FALSE(a.isWeapon) << rejected;
        EXPECT_TRUE(a.effects.empty()) << rejected;
        EXPECT_EQ(def(L"B").valueNames.size(), 1u) << rejected;
        // Skipping differs from having no effector at all: "more words" before the first Effector
        // line would report Er002, but here it must stay silent.
        EXPECT_EQ(text.find("Er002"), std::string::npos) << text;
        EXPECT_EQ(text.find("Er003"), std::string::npos) << text;
    }
}

TEST_F(EffectorsFile, CausedEffectsTakeADurationAndValueLists)
{
    const std::string text = loadEffectors("Effector: W\nValue: Power\n"
                                           "Causes: Damage with Amount[20]\n"
                                           "Causes: Damage lasting 5\n"
                                           "Causes: Pair lasting 2*3 with A[Power], B\n"
                                           "Causes: Pair with A[1],\nB[2]\n"
                                           "Causes: Pair with\nA[3], B[4 * [1]]\n");
    // Searching for "rror" catches both "Error" and "error". It also shows that the rejected item
    // B[4 * [1]] is dropped without a message.
    EXPECT_EQ(text.find("rror"), std::string::npos) << text;
    const effector_def& w = def(L"W");
    // Effects keep the order of their Causes lines, and the fatal count protects the indexing
    // below.
    ASSERT_EQ(w.effects.size(), 5u);
    EXPECT_FLOAT_EQ(value(w.effects[0].duration), 0);
    EXPECT_FLOAT_EQ(value(w.effects[0].values[0]), 20);
    EXPECT_FLOAT_EQ(value(w.effects[1].duration), 5);
    // A value the list never mentions stays null, unlike B in the next effect, which is named
    // without brackets and gets a formula that yields 0.
    EXPECT_EQ(w.effects[1].values[0], nullptr);
    EXPECT_FLOAT_EQ(value(w.effects[2].duration), 6);
    ASSERT_NE(w.effects[2].values[0], nullptr);
    EXPECT_EQ(w.effects[2].values[0]->items.size(), 1u) << "the formula names the effector's value";
    EXPECT_FLOAT_EQ(value(w.effects[2].values[1]), 0) << "no brackets: 0";
    EXPECT_FLOAT_EQ(value(w.effects[3].values[0]), 1);
    EXPECT_FLOAT_EQ(value(w.effects[3].values[1]), 2) << "continued on the next line";
    EXPECT_FLOAT_EQ(value(w.effects[4].values[0]), 3) << "begun on the next line";
    EXPECT_EQ(w.effects[4].values[1], nullptr) << "a nested bracket rejects the item";
}

TEST_F(EffectorsFile, GraphicsTypeAndFlagsKeys)
{
    const std::string text = loadEffectors("Effector: W\nHitGfx: sparks, 2.5\nFireGfx: smoke\nGfxColor: #f80\n"
                                           "GfxSize: 3\nMaterial: Glow\nIsWeapon: TRUE\nPhysicalType: AreaOfEffect\n"
                                           "Flag: AlwaysRetarget\nFlag: Unheard\n"
                                           "Effector: V\nIsWeapon: False\nPhysicalType: Missile\nRange: 40+2\n");
    const effector_def& w = def(L"W");
    EXPECT_EQ(w.gfx->def, &w);
    EXPECT_EQ(w.gfx->hitGfx, L"sparks");
    EXPECT_FLOAT_EQ(w.gfx->hitScale, 2.5f);
    EXPECT_EQ(w.gfx->fireGfx, L"") << "not loaded: no graphics";
    // For #f80, f becomes F0, 8 becomes 80 and 0 becomes 00, below a top byte of FF. Doubling the
    // digits would have given FFFF8800 instead.
    EXPECT_EQ(w.gfx->color, 0xFFF08000u) << "each digit of a short form is the high half of its byte";
    EXPECT_FLOAT_EQ(w.gfx->size, 3);
    EXPECT_EQ(w.gfx->material, resources.glow);
    // The word is matched without regard to case: TRUE here and False for V are both accepted.
    EXPECT_TRUE(w.isWeapon);
    EXPECT_EQ(w.physicalType, EPT_AreaOfEffect);
    // No PotentialDamage key was given: the AlwaysRetarget flag fills this formula itself, which
    // is why the two can't be combined. The number is 2 to the power 32, which a float holds
    // exactly.
    EXPECT_FLOAT_EQ(value(w.potentialDamage), 4294967296.f);
    EXPECT_EQ(text.find("Er003"), std::string::npos) << "unknown flag words are no error";
    const effector_def& v = def(L"V");
    EXPECT_FALSE(v.isWeapon);
    EXPECT_EQ(v.physicalType, EPT_Missile);
    EXPECT_FLOAT_EQ(value(v.range), 42);
    // A key that is absent leaves a null formula, not one that yields 0.
    EXPECT_EQ(v.projectileSpeed, nullptr);
    EXPECT_EQ(w.id, 0);
    EXPECT_EQ(v.id, 1);
    EXPECT_EQ(findEffectorByID(1), &v);
    // The references w and v are not used after this point, since their definitions are cleared
    // here.
    clearEffectors();
    loadEffectors("Effector: X\n");
    EXPECT_EQ(def(L"X").id, 0) << "ids restart after a clear";
}

TEST_F(EffectorsFile, NativeFunctionTextsBindWithTheirArguments)
{
    // Rejected arguments are reported on standard output and not in the log. The capture ends
    // before the first assertion, so a fatal failure can't leave it running.
    testing::internal::CaptureStdout();
    loadEffectors("Effector: W\nValue: Delay\nValue: interval\n"
                  "CanAttack: Enemy, CanTransfer(\"Fuel\", \"Ore\"), ::isShip\n"
                  "AutoAttack: Any\n"
                  "OnFire: TimedShot(i1, \"Fuel\", 2.5, Delay)\n"
                  "Tick: Reload\n"
                  "Progress: MultiPulseProgress(interval, i)\n"
                  "Effector: V\nOnFire: Timed(i2)\nProgress: StateProgress(Nothing)\n");
    const std::string printed = testing::internal::GetCapturedStdout();
    const effector_def& w = def(L"W");
    ASSERT_EQ(w.canAttack.size(), 3u) << "a comma inside parentheses does not split the list";
    EXPECT_EQ(w.canAttack[0].kind, EFK_Native);
    // Arguments in parentheses make a function Templated; a bare name such as Enemy or Reload
    // binds as Native.
    EXPECT_EQ(w.canAttack[1].kind, EFK_Templated);
    EXPECT_EQ(w.canAttack[1].templateArgs.size(), 2u);
    EXPECT_EQ(*w.canAttack[1].templateArgs[0].text, L"Fuel");
    EXPECT_EQ(w.canAttack[2].kind, EFK_Native);
    EXPECT_EQ(w.autoAttack.size(), 1u);
    ASSERT_EQ(w.onFire.kind, EFK_Templated);
    const auto& fire = w.onFire.templateArgs;
    ASSERT_EQ(fire.size(), 4u);
    // Each argument form has its own kind: i1 is a value index, quoted text a string, 2.5 a fixed
    // number, and the name of a declared value becomes its position among the Value lines, so
    // Delay is 0.
    EXPECT_EQ(fire[0].kind, int_templateArg::ValueIndex);
    EXPECT_EQ(fire[0].index, 1);
    EXPECT_EQ(fire[1].kind, int_templateArg::String);
    EXPECT_EQ(fire[2].kind, int_templateArg::StaticValue);
    EXPECT_FLOAT_EQ(fire[2].number, 2.5f);
    EXPECT_EQ(fire[3].kind, int_templateArg::StateIndex);
    EXPECT_EQ(fire[3].index, 0);
    EXPECT_EQ(w.tick.kind, EFK_Native);
    ASSERT_EQ(w.progress.kind, EFK_Templated);
    // A value whose name begins with 'i' is still that value; a bare "i" is val1.
    EXPECT_EQ(w.progress.templateArgs[0].kind, int_templateArg::StateIndex);
    // Interval is the second Value line, hence 1. Reading its leading "i" as an index would have
    // produced a ValueIndex.
    EXPECT_EQ(w.progress.templateArgs[0].index, 1);
    EXPECT_EQ(w.progress.templateArgs[1].kind, int_templateArg::ValueIndex);
    EXPECT_EQ(w.progress.templateArgs[1].index, 0);
    // i2 is no state value: dropped, leaving Timed without arguments, which only the templated part knows.
    EXPECT_EQ(def(L"V").onFire.kind, EFK_None);
    // "Nothing" is neither a declared value nor any other argument form, so StateProgress ends up
    // unbound as well.
    EXPECT_EQ(def(L"V").progress.kind, EFK_None);
    // The comparison is exact, including case, so it also proves that W's valid arguments printed
    // nothing.
    EXPECT_EQ(printed, "bad index\nBad Index\n");
}

}
