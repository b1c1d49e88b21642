// Subsystem instances: evaluation with the standard values and the builder's variables, alter hooks by name and by
// mode, effects and effectors, events and the tick, copies, and the save record in its three versions.
#include <angelscript.h>

#include "design/effects/effector_def.h"
#include "design/subsystem.h"
#include "foundation/named_values.h"
#include "foundation/save_file.h"
#include "script/script_state.h"
#include "script/script_string.h"
#include "tests/design/subsystems_fixture.h"
#include "tests/support/temp_home.h"
#include "tests/universe/save_part_files.h"
#include "universe/effect_event.h"
#include "universe/generic_object.h"
#include "universe/sys_ref.h"

using namespace qvtest;
using namespace AngelScript;

namespace {

// Shared by all tests of this file, because the registered functions have no object to write to.
// SetUp empties it, and a test may empty it again to look at one step alone.
std::vector<std::string> hookCalls;

void noteName(subSystem* instance, const ScriptString& name) { hookCalls.push_back("name " + name.narrow()); }
void noteMode(subSystem* instance, int mode) { hookCalls.push_back("mode " + std::to_string(mode)); }
// The instance comes last because the function is registered with asCALL_CDECL_OBJLAST, which
// passes the script object as the last argument. A slot past the end reads as 0, and setSlot
// ignores one, so a wrong slot in a script shows up as a wrong value and not as a bad memory
// access.
float getSlot(unsigned slot, subSystem* instance) { return slot < instance->values.size() ? instance->values[slot] : 0; }
void setSlot(unsigned slot, float value, subSystem* instance)
{
    if (slot < instance->values.size())
        instance->values[slot] = value;
}

// Both overloads of shape carry one name so that a single Alters entry or hook() call finds the
// pair. Slot 0 is the first declared value. Slot 6 is the first cost only for a definition with
// six values before its costs, here Power, Double, Level, Size, Durability and Mass. onlyByMode
// adds 10 to the mode so that its calls can be told from those of shape.
const char* hookScript = R"(
void shape(subSystem@ sys, const string@ name, float add) {
    noteName(sys, name);
    if (name == "Power")
        sys.setSlot(0, sys.getSlot(0) + add);
}
void shape(subSystem@ sys, SubSystemEvalMode mode, float add) {
    noteMode(sys, mode);
    if (mode == SSVM_Costs)
        sys.setSlot(6, add);
}
void onlyByMode(subSystem@ sys, SubSystemEvalMode mode) { noteMode(sys, 10 + mode); }
)";

class Instances : public SubSystemsTest {
protected:
    void SetUp() override
    {
        SubSystemsTest::SetUp();
        hookCalls.clear();
        vars.set(L"Scale", 2);
        vars.set(L"Bonus", 5);
        // The builder's variables go under a name of one character with code 1. The instance's own
        // list uses code 2, which a test looks for after the build.
        spaces.setSpace(&vars, std::wstring(1, wchar_t(1)));
    }
    void addRegistrars() override
    {
        SubSystemsTest::addRegistrars();
        addScriptRegistrar(ScriptPhase::members, [] {
            scriptState.serverEngine->RegisterGlobalFunction("void noteName(subSystem@, const string &in)", asFUNCTION(noteName),
                                                 asCALL_CDECL);
            scriptState.serverEngine->RegisterGlobalFunction("void noteMode(subSystem@, int)", asFUNCTION(noteMode), asCALL_CDECL);
            scriptState.serverEngine->RegisterObjectMethod("subSystem", "float getSlot(uint)", asFUNCTION(getSlot),
                                               asCALL_CDECL_OBJLAST);
            scriptState.serverEngine->RegisterObjectMethod("subSystem", "void setSlot(uint, float)", asFUNCTION(setSlot),
                                               asCALL_CDECL_OBJLAST);
        });
    }

    // The formulas run in the constructor and take Scale from the builder's variables. The scale
    // member is set only afterwards, to the same 2, so changing it here would not change any
    // value.
    std::unique_ptr<subSystem> build(const wchar_t* name, const std::vector<EvaluatedAlterHook>* hooks = nullptr)
    {
        auto made = std::make_unique<subSystem>(def(name), spaces, hooks);
        made->scale = 2;
        return made;
    }
    // Looks up both forms of a script function. GetFunctionByDecl returns null where no form
    // matches, so onlyByMode yields a hook without a by-name part. The declaration has room for
    // one float at most, so pass no argument or a single one. Scripts must be set up first, since
    // the module is used unchecked.
    EvaluatedAlterHook hook(const char* function, std::vector<float> arguments)
    {
        asIScriptModule* module = scriptState.serverEngine->GetModule("effects");
        const std::string floats = arguments.empty() ? "" : ",float";
        return {module->GetFunctionByDecl(("void " + std::string(function) + "(subSystem@,SubSystemEvalMode" + floats +
                                           ")").c_str()),
                module->GetFunctionByDecl(("void " + std::string(function) + "(subSystem@,const string@" + floats +
                                           ")").c_str()),
                std::move(arguments)};
    }

    NameSpaces spaces;
    NamedValues vars;
};

TEST_F(Instances, ValuesSeeTheScaleTheBuilderAndEachOther)
{
    loadSubSystems("System: Plate\nPower: Scale * 3\nBonus: 1\nTotal: Power + Bonus\nDurability: Size * 10\n"
                   "Available: Bonus - 1\n"
                   "Costs: Ore[Total * 2], Gas[Mass]\nHints: Armor[Durability]\n"
                   "System: Closed\nAvailable: 0\nSystem: Half\nAvailable: 0.5\n");
    const auto plate = build(L"Plate");
    // Power is 2 * 3 = 6 and Total is 6 + 5 = 11, with the builder's Bonus. Declared values come
    // first, then the standard ones not declared (Level, Size, Mass), then costs and hints. Ore is
    // 11 * 2 = 22, Gas is the mass 2, and Armor copies the Durability of 0. Available has no slot.
    EXPECT_EQ(plate->values, (std::vector<float>{6, 1, 11, 0, 1, 2, 2, 2, 22, 0}))
        << "the builder's Bonus hides the own one; Durability reads Size before Size is made (0); Gas before Ore "
           "by name; the hint";
    EXPECT_FLOAT_EQ(plate->get_level(), 1);
    EXPECT_FLOAT_EQ(plate->get_size(), 2);
    EXPECT_FLOAT_EQ(plate->get_mass(), 2);
    // The result is 4, and anything but 0 counts as available, as Half shows with 0.5.
    EXPECT_TRUE(plate->valid) << "availability is evaluated before any own value: the builder's 5 - 1";
    EXPECT_FALSE(build(L"Closed")->valid);
    EXPECT_TRUE(build(L"Half")->valid);
    EXPECT_EQ(spaces.space(std::wstring(1, wchar_t(2))), nullptr) << "the own list is gone afterwards";
    // The setter writes into the value list itself, so the alias {D} of Durability reads the new
    // number.
    plate->set_maxHP(40);
    EXPECT_FLOAT_EQ(plate->value(L"{D}"), 40);
}

TEST_F(Instances, ExternalHooksRunByNameAndByModeInOrder)
{
    setUpScripts(hookScript);
    loadSubSystems("System: Plate\nPower: 1\nDouble: Power * 2\nCosts: Ore[1]\nHints: Armor[2]\n"
                   "Alters: effects::shape[7]\n");
    // S201 would say that the function of the Alters line was not found, and the checks on
    // alterHooks below would then fail for a reason that is harder to see.
    EXPECT_EQ(log.text().find("S201"), std::string::npos) << log.text();
    const std::vector<EvaluatedAlterHook> hooks = {hook("shape", {3}), hook("onlyByMode", {})};
    ASSERT_NE(hooks[0].byNameFunction, nullptr);
    ASSERT_EQ(hooks[1].byNameFunction, nullptr);
    const auto plate = build(L"Plate", &hooks);
    // By-name hooks run right after their value, in the order of the values. The by-mode calls
    // follow, and each mode goes through all hooks before the next mode starts. onlyByMode has no
    // by-name form and is passed over in the first part.
    EXPECT_EQ(hookCalls, (std::vector<std::string>{"name Power", "name Double", "name Level", "name Size",
                                                   "name Durability", "name Mass", "mode 0", "mode 10", "mode 3",
                                                   "mode 13", "mode 4", "mode 14"}));
    // 1 + 3 = 4, and Double then becomes 4 * 2 = 8. Had the definition's own hook run as well, its
    // 7 would have been added too.
    EXPECT_FLOAT_EQ(plate->values[0], 4) << "the by-name hook added its argument";
    EXPECT_FLOAT_EQ(plate->values[1], 8) << "later formulas see the altered value";
    EXPECT_FLOAT_EQ(plate->costList()[0], 3) << "the by-mode hook set the cost";
    ASSERT_EQ(plate->alterHooks.size(), 1u) << "the definition's own hook, evaluated, not run";
    EXPECT_EQ(plate->alterHooks[0].arguments, (std::vector<float>{7}));
    hookCalls.clear();
    // Copying takes the finished values and evaluates nothing, so hookCalls stays empty. The
    // evaluated hooks of the definition are not taken along.
    const subSystem copy(*plate);
    EXPECT_TRUE(copy.alterHooks.empty());
    EXPECT_EQ(copy.values, plate->values);
    EXPECT_TRUE(hookCalls.empty());
}

TEST_F(Instances, EmptyListsAreNullWhenBuiltAndEmptyWhenCopied)
{
    loadSubSystems("System: Bare\n");
    const auto bare = build(L"Bare");
    // Callers must go by the number of items and not by the pointer: an empty list is null after a
    // build but not after a copy, and there is nothing behind either.
    EXPECT_EQ(bare->costList(), nullptr);
    EXPECT_EQ(bare->hintList(), nullptr);
    const subSystem copy(*bare);
    EXPECT_NE(copy.costList(), nullptr);
    // Two lists that start at the same place have nothing between them, so the copy has no
    // consumption.
    EXPECT_EQ(copy.consumptionAt, copy.requirementsAt);
}

TEST_F(Instances, EffectsAndEffectorsAreEvaluatedInOrder)
{
    loadSubSystems("System: Gunner\nPower: Scale * 4\nProvides: Pair with A[Power], B[2]\n"
                   "Provides: Gun with Power[Power], Delay[0.5]\nTriggerable: Zap: Tool with Reach[9]\n"
                   "Triggerable: Aim: Gun with Power[1], Delay[1]\n");
    const auto gunner = build(L"Gunner");
    ASSERT_EQ(gunner->effects.size(), 1u);
    // Power is 2 * 4 = 8. An effect has a fixed array of six values and those it does not name
    // stay 0, while an effector's list is only as long as its definition needs.
    EXPECT_EQ(gunner->effects[0].values, (std::array<float, 6>{8, 2, 0, 0, 0, 0}));
    ASSERT_EQ(gunner->effectors.size(), 1u);
    EXPECT_EQ(gunner->effectors[0].values, (std::vector<float>{8, 0.5f}));
    EXPECT_EQ(gunner->effectors[0].def, findEffectorByName(L"Gun"));
    ASSERT_EQ(gunner->triggerables.size(), 2u);
    EXPECT_EQ(gunner->triggerables[0].def, findEffectorByName(L"Gun")) << "Aim sorts before Zap";
    EXPECT_EQ(gunner->triggerables[1].values, (std::vector<float>{9}));
}

// The event order of a new subsystem, a requirement added and taken back, and re-activation after a shortage.
TEST_F(Instances, EventsRunTheEffectsAndMoveRequirements)
{
    loadSubSystems("System: Bin\nRequires:\nTo Run: Crew[2]\nProvides: Damage with Amount[10]\n");
    const auto bin = build(L"Bin");
    auto* ship = new CountingObject();
    SysRef ref;
    // The reference holds a plain pointer, so bin must outlive its use. The state that the events
    // change is kept in the reference, not in the subsystem.
    ref.system = bin.get();
    bin->onBuilt(ship, ref);
    EXPECT_FLOAT_EQ(ship->findState(L"Ore")->max, 10) << "the effect's OnActive";
    EXPECT_FLOAT_EQ(ship->findState(L"Crew")->required, 2);
    // Deactivating gives back the requirement of 2 but not what OnActive did. Each activation
    // therefore adds another 10 to the maximum: 10, 20 and at last 30.
    bin->onDeactivate(ship, ref);
    EXPECT_FLOAT_EQ(ship->findState(L"Crew")->required, 0);
    bin->onActivate(ship, ref);
    EXPECT_FLOAT_EQ(ship->findState(L"Ore")->max, 20);
    EXPECT_FLOAT_EQ(ship->findState(L"Crew")->required, 2);

    EffectEvent event(ship, 1.f, ship); // as a ship ticks itself
    // The crew is 0 and 2 are required, so the tick disables the subsystem and takes its
    // requirement back. Once 2 are aboard, the next tick activates it again and the requirement
    // returns.
    bin->tick(event, ref);
    EXPECT_EQ(ref.state, SS_Disabled) << "no crew to meet the requirement";
    EXPECT_FLOAT_EQ(ship->findState(L"Crew")->required, 0);
    ship->getOrCreateState(L"Crew").val = 2;
    bin->tick(event, ref);
    EXPECT_EQ(ref.state, SS_Active);
    EXPECT_FLOAT_EQ(ship->findState(L"Crew")->required, 2);
    EXPECT_FLOAT_EQ(ship->findState(L"Ore")->max, 30) << "re-activation runs OnActive";
    ship->kill(true);
}

// An effect that answers DISABLE while the subsystem is built leaves it disabled without its requirements; the
// tick brings it back only once the effect lets it.
TEST_F(Instances, ADisablingEffectKeepsTheSubsystemOff)
{
    // The test later flips refuse through global index 0 of the module, so refuse has to stay the
    // first global variable. The loads below build on each other: the effect names the script
    // function, and the system names the effect.
    setUpScripts(std::string(hookScript) + "bool refuse = true;\n"
                                           "void Guard(Event@ evt) { if (refuse) evt.state = ESC_DISABLE; }\n");
    loadEffects("Name: Guard\nOnActive: effects::Guard\n");
    loadSubSystems("System: Picky\nRequires:\nTo Run: Crew[2]\nProvides: Guard\n");
    EXPECT_EQ(log.text().find("rror"), std::string::npos) << log.text();
    const auto picky = build(L"Picky");
    auto* ship = new CountingObject();
    // Five crew cover the two required, so only the effect's answer can keep the subsystem off.
    ship->getOrCreateState(L"Crew").val = 5;
    SysRef ref;
    picky->onBuilt(ship, ref);
    EXPECT_EQ(ref.state, SS_Disabled);
    EXPECT_FLOAT_EQ(ship->getOrCreateState(L"Crew").required, 0);
    EffectEvent event(ship, 1.f, ship);
    picky->tick(event, ref);
    EXPECT_EQ(ref.state, SS_Disabled) << "OnActive still refuses";
    *static_cast<bool*>(scriptState.serverEngine->GetModule("effects")->GetAddressOfGlobalVar(0)) = false;
    // The event is the one used for the refusing tick. Its state is set back so that a DISABLE
    // still in it cannot pass for a new answer.
    event.state = ESC_NOCHANGE;
    picky->tick(event, ref);
    EXPECT_EQ(ref.state, SS_Active);
    EXPECT_FLOAT_EQ(ship->getOrCreateState(L"Crew").required, 2);
    ship->kill(true);
}

struct SavedCase {
    int32_t version;
    const char* what;
};

TEST_F(Instances, SaveAndLoadGiveTheSameInstance)
{
    // One cost, one effect, one effector and one triggerable, so that no list of the record is
    // empty.
    loadSubSystems("System: Gunner\nPower: Scale * 4\nCosts: Ore[3]\nProvides: Pair with A[Power], B[2]\n"
                   "Provides: Gun with Power[Power], Delay[0.5]\nTriggerable: Zap: Tool with Reach[9]\n");
    auto saved = build(L"Gunner");
    // No formula gives this number, so it can only come back if the record carries the range.
    saved->triggerables[0].range = 77;
    TempHome home;
    const std::string file = (home.path() / "i.qvs").string();
    writeSavePart(file, saveFileCurrentVersion, [&](SaveFileWriter& out) { saved->save(out); });
    SaveFileReader in(file);
    // Reads the head of the file first, so that load starts at the subsystem's own record.
    in.readDescription();
    // load gets only the reader and no variables, so the values must come from the record and not
    // from a new evaluation.
    const std::unique_ptr<subSystem> loaded = subSystem::load(in);
    // Nothing may be left over, which catches a field that is written but not read back.
    EXPECT_EQ(in.bytesLeft(), 0u);
    EXPECT_EQ(loaded->type, saved->type);
    EXPECT_EQ(loaded->scale, saved->scale);
    EXPECT_EQ(loaded->values, saved->values);
    EXPECT_EQ(loaded->costList()[0], 3);
    ASSERT_EQ(loaded->effects.size(), 1u);
    EXPECT_EQ(loaded->effects[0].values, saved->effects[0].values);
    EXPECT_EQ(loaded->effects[0].effect, saved->effects[0].effect);
    EXPECT_EQ(loaded->effectors[0].values, saved->effectors[0].values);
    ASSERT_EQ(loaded->triggerables.size(), 1u);
    EXPECT_EQ(loaded->triggerables[0].values, saved->triggerables[0].values);
    EXPECT_FLOAT_EQ(loaded->triggerables[0].range, 77);
}

// Before version 38 effects carried four values; before version 14 the standard values came first in a legacy
// record (level, mass, maximum hit points, size) and the other values after them.
TEST_F(Instances, OldRecordsLoadToTheSameState)
{
    loadSubSystems("System: Plate\nPower: 3\nCosts: Ore[5]\nProvides: Pair with A[Power], B[2]\n");
    const auto built = build(L"Plate");
    const SubSystemDef& d = def(L"Plate");
    TempHome home;
    const std::string file = (home.path() / "old.qvs").string();
    // Version 37 has the current value list but short effects. Version 13 has short effects and
    // the legacy head as well, so each run adds one difference.
    for (const int32_t version : {37, 13}) {
        writeSavePart(file, version, [&](SaveFileWriter& out) {
            out.write(d.ID);
            if (version < 14) {
                // The legacy order differs from the list in memory, where Level, Size, Durability
                // and Mass follow each other. The loader has to put each number into its own slot.
                for (float v : {built->get_level(), built->get_mass(), built->get_maxHP(), built->get_size()})
                    out.write(v);
                out.write(built->scale);
                out.write(uint16_t(2)); // Power, then the cost
                out.write(built->values[0]);
                out.write(built->costList()[0]);
            } else {
                out.write(built->scale);
                // All six values: Power, the four standard ones and the cost. The width of each
                // number is part of the format, hence the casts to uint16_t.
                out.write(uint16_t(built->values.size()));
                for (float v : built->values)
                    out.write(v);
            }
            out.write(uint16_t(1));
            // A has 3 and B has 2. The two values that the old form lacks must load as 0 to equal
            // the built array of six.
            for (int i = 0; i < 4; ++i)
                out.write(built->effects[0].values[size_t(i)]);
            // Empty counts for the effectors and the triggerables.
            out.write(uint16_t(0));
            out.write(uint16_t(0));
        });
        SaveFileReader in(file);
        in.readDescription();
        const std::unique_ptr<subSystem> loaded = subSystem::load(in);
        EXPECT_EQ(loaded->values, built->values) << version;
        EXPECT_EQ(loaded->effects[0].values, built->effects[0].values) << version;
        EXPECT_EQ(in.bytesLeft(), 0u) << version;
    }
}

struct BadRecord {
    int32_t version;
    uint32_t id;
    // How many values the record claims to hold. Plate has five, Power and the four standard ones.
    // Below version 14 the standard ones stand apart and only Power is counted, so 4 is wrong for
    // the current version and 2 is wrong for version 13.
    uint16_t count;
    const char* message;
};

TEST_F(Instances, RecordsThatNoLongerFitTheDataFilesAreRefused)
{
    loadSubSystems("System: Plate\nPower: 3\n");
    const uint32_t id = def(L"Plate").ID;
    const BadRecord cases[] = {
        {saveFileCurrentVersion, id + 1000, 5, "Invalid Sub System ID"},
        {saveFileCurrentVersion, id, 4, "Mismatched sub system data, data files have likely changed"},
        {13, id, 2, "Mismatched sub system data, data files have likely changed"},
    };
    TempHome home;
    const std::string file = (home.path() / "bad.qvs").string();
    for (const BadRecord& c : cases) {
        // Writes a record that is well formed apart from the fault of its case, so the refusal can
        // come from nothing else. The order is ID, legacy values for old versions, scale, count,
        // values and three empty lists.
        writeSavePart(file, c.version, [&](SaveFileWriter& out) {
            out.write(c.id);
            if (c.version < 14)
                for (float v : {1.f, 1.f, 1.f, 1.f})
                    out.write(v);
            out.write(1.f);
            out.write(c.count);
            for (uint16_t i = 0; i < c.count; ++i)
                out.write(1.f);
            for (int i = 0; i < 3; ++i)
                out.write(uint16_t(0));
        });
        SaveFileReader in(file);
        in.readDescription();
        try {
            subSystem::load(in);
            // Reached only if load accepts the record.
            ADD_FAILURE() << c.message;
        } catch (const SaveFileError& e) {
            // Both kinds of mismatch share code 6, so only the message tells them apart.
            EXPECT_EQ(e.code, 6) << c.message;
            EXPECT_STREQ(e.message, c.message);
        }
    }
}

} // namespace
