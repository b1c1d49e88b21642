// Racial traits: the traits file with its categories and hooks, gaining, keeping and losing a trait, and
// message 136 on a client.
#include <gtest/gtest.h>

#include "empire/internal/trait_message.h"
#include "empire/traits.h"
#include "script/script_engines.h"
#include "script/script_state.h"
#include "tests/empire/diplomacy_fixture.h"
#include "tests/empire/network_fakes.h"

namespace qvtest {
namespace {

// Each hook leaves one note, so a test reads from notes() which hooks ran, in what order and with
// which arguments. Floats go through int before they are joined to the text; the seconds are
// multiplied by 10 first, so that a step of 0.5 reads as 5 and not as 0.
const char* const traitHooks = R"(
void applyHardy(Empire@ e, float a, float b, float c) { note("apply " + idOf(e) + " " + int(a + b + c)); }
void tickHardy(Empire@ e, float seconds, float a) { note("tick " + idOf(e) + " " + int(seconds * 10) + " " + int(a)); }
void removeHardy(Empire@ e) { note("remove " + idOf(e)); }
void applyWanderer(Empire@ e, float a) { note("wander " + int(a)); }
)";

// Good entries stand among ones the loader has to skip: tags outside a trait, a second "hardy", an
// alter hook whose function the script lacks, and a gap between arg0 and arg2. The arguments of
// the first apply hook are written out of order, because they count by name and not by place.
const char* const traitFile = R"(<traits>
  <tag id="orphan"/>
  <category id="physiology" name="Physiology" desc="Bodies">
    <trait id="hardy" name="Hardy" desc="Tough" flavor="Born under a cruel sun" cost="2">
      <tag id="tough"/><conflict id="frail"/><require id="air"/>
      <hook type="apply" func="traits::applyHardy" arg0="3" arg2="9" arg1="4"/>
      <hook type="tick" func="traits::tickHardy" arg0="7"/>
      <hook type="remove" func="traits::removeHardy"/>
      <hook type="alter" func="traits::bend" arg0="1"/>
    </trait>
  </category>
  <trait id="wanderer" name="Wanderer" desc="No home" flavor="" cost="-1">
    <hook type="apply" func="traits::applyWanderer" arg0="5" arg2="6"/>
  </trait>
  <trait id="hardy" name="Again" desc="A second hardy"/>
  <tag id="lost"/>
</traits>
)";

class Traits : public DiplomacyScripts {
protected:
    void SetUp() override
    {
        // The script comes before the file: loading looks up each hook's function by its
        // declaration, and one that is not built yet would be logged as an error and left out.
        DiplomacyScripts::SetUp();
        startWith("traits", traitHooks);
        loadTraitsFile(data.write("traits.xml", traitFile));
    }
};

TEST_F(Traits, TheFileFillsTheRegistryAndRefusesASecondTraitOfOneId)
{
    // The declaration looked up gets one float for each argument read. The alter hook has just
    // arg0, so a single float follows the two fixed parameters.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "Error finding function 'void bend(subSystem@,SubSystemEvalMode,float)'\n",
                               "Duplicate trait id 'hardy' ignored\n"}));
    ITrait* hardy = findTrait(L"hardy");
    ASSERT_NE(hardy, nullptr);
    EXPECT_EQ(hardy->name, L"Hardy") << "the first trait of an id stays";
    EXPECT_EQ(hardy->flavor, L"Born under a cruel sun");
    // The category's id comes first as a tag, then the trait's own tags. "orphan" stands before
    // the first trait and "lost" after the refused one, so neither has a trait to go to.
    EXPECT_EQ(hardy->tags, (std::vector<std::wstring>{L"physiology", L"tough"}))
        << "nothing before the first trait or after a refused one lands on a trait";
    EXPECT_TRUE(hardy->conflictsWith(L"frail"));
    EXPECT_FALSE(hardy->conflictsWith(*hardy));
    EXPECT_TRUE(hardy->requiresTrait(L"air"));
    EXPECT_EQ(static_cast<ScriptTrait*>(hardy)->cost, 2);
    EXPECT_TRUE(hardy->alterHooks.empty());
    ScriptTrait* wanderer = static_cast<ScriptTrait*>(findTrait(L"wanderer"));
    ASSERT_NE(wanderer, nullptr);
    // A trait outside a category gets this tag where "hardy" gets its category's id.
    EXPECT_EQ(wanderer->tags, std::vector<std::wstring>{L"non_player"});
    // arg0 is 5 and arg1 is absent, so reading ends there and arg2="6" is not seen. The function
    // is then looked up with one float, which is what applyWanderer takes.
    EXPECT_EQ(wanderer->applyArgs, std::vector<float>{5}) << "the arguments stop at the first one missing";
    EXPECT_NE(wanderer->applyFunction, nullptr);
    EXPECT_EQ(wanderer->cost, -1);
    ASSERT_EQ(traitCategories().size(), 1u);
    EXPECT_EQ(traitCategories()[0]->traits, std::vector<ITrait*>{hardy});
    EXPECT_EQ(traitsById().size(), 2u);
}

TEST_F(Traits, ATraitAppliesTicksAndIsRemovedWithItsHooks)
{
    // Gaining the trait runs the apply hook with 3, 4 and 9, noted as their sum, 16. The two
    // refused calls after it must leave no note.
    EXPECT_TRUE(e->addTrait(L"hardy"));
    EXPECT_FALSE(e->addTrait(L"hardy")) << "an empire has a trait once";
    EXPECT_FALSE(e->addTrait(L"unknown"));
    EXPECT_TRUE(e->hasTraitTag(L"tough"));
    e->update(0.5f);
    // The other empire lacks the trait, so its update must not add a tick to the notes.
    other->update(0.5f);
    EXPECT_TRUE(e->removeTrait(L"hardy"));
    EXPECT_FALSE(e->removeTrait(L"hardy"));
    // An update after the removal shows that the tick hook has stopped: the notes hold a single
    // tick.
    e->update(0.5f);
    EXPECT_FALSE(e->hasTraitTag(L"tough"));
    EXPECT_TRUE(e->addTrait(L"wanderer"));
    EXPECT_EQ(notes(), (std::vector<std::string>{"apply 1 16", "tick 1 5 7", "remove 1", "wander 5"}));
}

TEST_F(Traits, WithoutAServerEngineNoHookIsLoaded)
{
    // SetUp has already loaded the file with hooks. Without this, those traits would stay and the
    // second load would be refused as duplicates.
    clearTraits();
    AngelScript::asIScriptEngine* engine = scriptState.serverEngine;
    scriptState.serverEngine = nullptr;
    loadTraitsFile(data.write("traits.xml", traitFile));
    // The engine is taken away for the load alone; it goes back before the checks, so a failed
    // assertion cannot leave the shared state without it.
    scriptState.serverEngine = engine;
    const auto* hardy = static_cast<const ScriptTrait*>(findTrait(L"hardy"));
    ASSERT_NE(hardy, nullptr);
    EXPECT_EQ(hardy->applyFunction, nullptr);
    EXPECT_EQ(hardy->tickFunction, nullptr);
    // A file that cannot be read leaves the registry as it was.
    loadTraitsFile("no such file.xml");
    EXPECT_EQ(traitsById().size(), 2u);
}

TEST_F(Traits, AClientFollowsTheHostsTraitMessagesWithoutRunningHooks)
{
    // The process starts as the host, where gaining and losing the trait each send one message to
    // all; the same process then plays the client that receives them.
    FakeNetwork network(false, true);
    e->addTrait(L"hardy");
    e->removeTrait(L"hardy");
    ASSERT_EQ(network.toAll.size(), 2u);
    network.client = true;
    network.server = false;
    // The host's part has just run the apply and remove hooks, and their notes would hide whether
    // the client runs any.
    clearNotes();
    EXPECT_TRUE(deliverToClient(network.toAll[0]));
    EXPECT_TRUE(e->hasTrait(L"hardy"));
    EXPECT_TRUE(e->hasTraitTag(L"tough"));
    EXPECT_TRUE(deliverToClient(network.toAll[1]));
    EXPECT_FALSE(e->hasTrait(L"hardy"));
    EXPECT_TRUE(notes().empty()) << "a client runs no hook";
    Bytes unknown = network.toAll[0];
    unknown[2] = 9; // no listed empire
    EXPECT_FALSE(deliverToClient(unknown));
    // A message one byte short is refused too.
    EXPECT_FALSE(deliverToClient(Bytes(network.toAll[0].begin(), network.toAll[0].end() - 1)));
}

} // namespace
} // namespace qvtest
