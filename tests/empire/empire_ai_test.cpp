// The empire script AI: attached through its class's factory (with and without saved state), its hooks in the
// update, the debug message, and the game's own AI module.
#include <gtest/gtest.h>

#include <angelscript.h>

#include "empire/diplomacy/internal/diplomacy_types.h"
#include "empire/diplomacy/internal/diplomatic_messages.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "script/module_data.h"
#include "script/script_contexts.h"
#include "script/script_engines.h"
#include "script/script_state.h"
#include "script/scripted_gui_manager.h"
#include "tests/empire/diplomacy_fixture.h"

using namespace AngelScript;

namespace qvtest {
namespace {

// Attaches script objects to empires as their AI and checks, mostly through the notes the scripts
// leave, which hooks ran, in what order and with what arguments. The classes here cover a complete
// AI, one without hooks, one without a restoring factory and two that cannot be made. An empire's
// update delivers waiting messages to the AI and then ticks it; saving writes the module and class
// names to the save file and the object's own state as XML, which a new object can read back. The
// last tests use the game's own module and the player's interface.
const char* const minds = R"(
class Mind {
	int ticks = 0;
	Mind(Empire@ e) { note("made " + idOf(e)); }
	Mind(Empire@ e, XMLReader@ xml) {
		while (xml.advance())
			if (xml.getNodeType() == XN_Element)
				note("restored " + xml.getAttributeValue("state"));
	}
	void tick(Empire@ e, float t) { ++ticks; note("tick " + idOf(e) + " " + int(t * 10)); }
	void onDiplomaticMessage(Empire@ e, Empire@ from, DiploMsg@ m) {
		note("message " + idOf(from) + " " + int(m.getTopic()));
		m.finish();
	}
	void onDebugMessage(Empire@ e, string@ a, string@ b, string@ c) {
		note("debug " + (a is null ? "-" : a) + (b is null ? "-" : b) + (c is null ? "-" : c));
	}
	void save(XMLWriter@ xml) { xml.addElement("mind", true, "state", "ticked " + ticks); }
}
class Silent { Silent(Empire@ e) { note("silent"); } }
class Amnesiac {
	Amnesiac(Empire@ e) { note("amnesiac"); }
	void tick(Empire@ e, float t) {}
	void onDiplomaticMessage(Empire@ e, Empire@ f, DiploMsg@ m) {}
}
class NoFactory { NoFactory(int x) {} }
class Broken { Broken(Empire@ e) { Broken@ nothing; nothing.crash(); } void crash() {} }
)";

class EmpireAI : public DiplomacyScripts {
protected:
    void SetUp() override
    {
        DiplomacyScripts::SetUp();
        startWith("minds", minds);
    }
    // A script XMLReader over the text, with the caller's reference.
    void* readerOver(const std::string& text) { return scriptState.moduleDataStreams.openReader(text); }
    // The type is looked up by name in the server engine, so `type` must be the object's real
    // script type there.
    void releaseScriptObject(void* object, const char* type)
    {
        scriptState.serverEngine->ReleaseScriptObject(object, scriptState.serverEngine->GetTypeInfoByName(type));
    }
    // What saveAIData writes: the names in the save, the state in the XML text.
    std::pair<std::string, std::string> saveOf(const empire& saved, std::string& xml)
    {
        // The string is shared with the writer, so the XML text is still there after the writer is
        // released.
        auto sink = std::make_shared<std::string>();
        void* writer = scriptState.moduleDataStreams.openWriter(sink);
        {
            // The block closes the save before it is opened again for reading under the same name.
            SaveFileWriter out("ai");
            saved.saveAIData(out, writer);
            EXPECT_TRUE(out.commit());
        }
        releaseScriptObject(writer, "XMLWriter");
        xml = *sink;
        SaveFileReader in("ai");
        std::pair<std::string, std::string> names;
        // The names come back in the order they were written: module first, then class.
        readSaveStringNarrow(names.first, in);
        readSaveStringNarrow(names.second, in);
        return names;
    }
};

TEST_F(EmpireAI, AnAIIsMadeByItsFactoryAndTicksWithTheUpdate)
{
    e->attachAI("minds", "Mind", nullptr);
    ASSERT_NE(e->aiObject, nullptr);
    e->update(0.5f);
    e->update(0.25f);
    // A second AI is refused: the log gets a line, and the notes below hold a single "made 1".
    e->attachAI("minds", "Mind", nullptr);
    EXPECT_EQ(log.text(), "Empire already has an AI\n");
    sendDiplomaticMessage(*other, e, DT_War, DM_Neutral, DA_Neutral, nullptr);
    e->update(0.1f);
    EXPECT_TRUE(e->diplomaticInbox.empty()) << "the AI finished the message";
    // The script notes the time as int(t * 10), so 0.5 gives 5, 0.25 is cut from 2.5 to 2, and 0.1
    // gives 1. "message 2 6" is the sender's ID and the number of DT_War.
    EXPECT_EQ(notes(), (std::vector<std::string>{"made 1", "tick 1 5", "tick 1 2", "message 2 6", "tick 1 1"}))
        << "messages reach the AI before its tick";

    // A client script asks, and the AI is made in the server engine all the same.
    asIScriptModule* gui = scriptState.clientEngine->GetModule("gui", asGM_ALWAYS_CREATE);
    gui->AddScriptSection("gui", "void attach(Empire@ e) { e.regScriptData(\"minds\", \"Mind\"); }");
    ASSERT_GE(gui->Build(), 0) << log.text();
    HookCall call(gui->GetFunctionByName("attach"));
    ASSERT_TRUE(call);
    call->SetArgObject(0, other);
    EXPECT_TRUE(call.execute());
    ASSERT_NE(other->aiObject, nullptr);
    EXPECT_EQ(other->aiObject->GetEngine(), scriptState.serverEngine);
}

TEST_F(EmpireAI, ASavedAIComesBackWithItsState)
{
    e->attachAI("minds", "Mind", nullptr);
    e->update(0.1f);
    e->update(0.1f);
    std::string xml;
    EXPECT_EQ(saveOf(*e, xml), std::make_pair(std::string("minds"), std::string("Mind")));
    EXPECT_NE(xml.find("<mind state=\"ticked 2\""), std::string::npos) << xml;

    clearNotes();
    void* reader = readerOver(xml);
    // The state goes to another empire than the one saved. A lone "restored" note without a "made"
    // shows that only the restoring factory ran.
    other->attachAI("minds", "Mind", reader);
    releaseScriptObject(reader, "XMLReader");
    EXPECT_EQ(notes(), std::vector<std::string>{"restored ticked 2"});

    // A class that lost its restoring factory starts afresh.
    clearNotes();
    // Both other empires already have an AI and would refuse another, so a third is needed.
    game->add(3, L"Orrim");
    log.clear();
    void* again = readerOver(xml);
    getEmpireByID(3)->attachAI("minds", "Amnesiac", again);
    releaseScriptObject(again, "XMLReader");
    EXPECT_EQ(log.text(), "No matching factory function Amnesiac(Empire@,XMLReader@)\n");
    EXPECT_EQ(notes(), std::vector<std::string>{"amnesiac"});
    EXPECT_NE(getEmpireByID(3)->aiObject, nullptr);
}

// One attempt to attach an AI: the exact log text it must leave and whether an AI is there
// afterwards. A class with missing hooks is still attached.
struct RefusedCase {
    const char* module;
    const char* className;
    const char* logged;
    bool attached;
};

TEST_F(EmpireAI, EveryRefusalIsLoggedAndMissingHooksAreSkipped)
{
    const RefusedCase cases[] = {
        {"nowhere", "Mind", "Module 'nowhere' doesn't exist when registering empire AI\n", false},
        {"minds", "Nobody", "Empire AI: Invalid object type 'Nobody'\n", false},
        {"minds", "string", "Empire AI: Invalid object type 'string'\n", false},
        {"minds", "NoFactory", "No matching factory function NoFactory(Empire@)\n", false},
        {"minds", "Silent",
         "Empire AI: No Silent::tick(Empire@,float)\n"
         "Empire AI: No Silent::onDiplomaticMessage(Empire@,Empire@,DiploMsg@)\n",
         true},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.className);
        // An empire with an AI refuses a new one, so each row starts by releasing the last. On the
        // first row there is nothing to release, which must do no harm.
        e->releaseAI();
        log.clear();
        e->attachAI(c.module, c.className, nullptr);
        EXPECT_EQ(log.text(), c.logged);
        EXPECT_EQ(e->aiObject != nullptr, c.attached);
    }
    sendDiplomaticMessage(*other, e, DT_Peace, DM_Neutral, DA_Neutral, nullptr);
    e->update(0.1f);
    EXPECT_EQ(e->diplomaticInbox.size(), 1u) << "without a hook nobody answers";
    // This class has no debug hook either, so the call must pass quietly.
    e->sendAIDebugMessage(nullptr, nullptr, nullptr);

    e->releaseAI();
    // The constructor calls a method on a null handle, which stops it with a script exception. The
    // release above matters: otherwise the old AI would still be there and the check would fail.
    e->attachAI("minds", "Broken", nullptr);
    EXPECT_EQ(e->aiObject, nullptr) << "a factory that fails makes no AI";
}

TEST_F(EmpireAI, ADebugMessageReachesTheHookWithItsTexts)
{
    const std::wstring first = L"scout", third = L"north";
    other->sendAIDebugMessage(&first, nullptr, &third);
    EXPECT_TRUE(notes().empty()) << "an empire without AI ignores it";
    e->attachAI("minds", "Mind", nullptr);
    clearNotes();
    e->sendAIDebugMessage(&first, nullptr, &third);
    // The null second text reaches the script as a null handle, which it notes as "-".
    EXPECT_EQ(notes(), std::vector<std::string>{"debug scout-north"});
}

// The game's own module: every empire gets its mind when it is registered, and the mind welcomes peace.
TEST_F(EmpireAI, TheGamesMindIsAttachedToEveryEmpireAndAnswersPeace)
{
    buildGameScript("empire_ai", "Game Data/scripts/server/empire_ai.as");
    // Assigning alone would build the new set of empires before destroying the old one, so the old
    // set goes first. The module is built before both, as empires get their mind while being
    // registered.
    game.reset();
    game = std::make_unique<GameEmpires>();
    empire* a = game->add(1, L"Vask");
    empire* b = game->add(2, L"Tellin");
    ASSERT_NE(a->aiObject, nullptr);
    ASSERT_NE(getEmpireByID(specialEmpireID)->aiObject, nullptr);
    EXPECT_NE(a->aiTickFunction, nullptr);
    EXPECT_NE(a->aiDiplomacyFunction, nullptr);
    EXPECT_NE(a->aiDebugFunction, nullptr);
    a->update(0.5f);
    a->update(0.25f);
    // Property 0 is the first field of the script class, read here as a float; reordering the
    // script's fields would break this cast without a compile error. It adds up the update times:
    // 0.5 + 0.25 = 0.75.
    const float elapsed = *static_cast<float*>(a->aiObject->GetAddressOfProperty(0));
    EXPECT_FLOAT_EQ(elapsed, 0.75f);

    a->setEnemy(b, true);
    sendDiplomaticMessage(*b, a, DT_Peace, DM_Neutral, DA_Neutral, nullptr);
    a->update(0.1f);
    EXPECT_FALSE(a->isEnemy(b)) << "the mind accepted peace";
    EXPECT_FALSE(b->getRelation(a).atWar);

    std::string xml;
    saveOf(*a, xml);
    void* reader = readerOver(xml);
    // Registration already gave this empire a mind, which must go before the saved one can be
    // attached.
    b->releaseAI();
    b->attachAI("empire_ai", "BasicAI", reader);
    releaseScriptObject(reader, "XMLReader");
    ASSERT_NE(b->aiObject, nullptr);
    // The saved value includes the update that handled the peace message: 0.75 + 0.1 = 0.85.
    EXPECT_FLOAT_EQ(*static_cast<float*>(b->aiObject->GetAddressOfProperty(0)), 0.85f);
    // "rror" finds both "Error" and "error".
    EXPECT_EQ(log.text().find("rror"), std::string::npos) << log.text();
}

// A declaration of war is answered in kind by the receiving empire's mind, whoever declared it, and ends their
// treaties; a player's mind leaves a request for peace to the player's diplomacy window.
TEST_F(EmpireAI, TheGamesMindMakesADeclaredWarMutualAndLeavesAPlayersPeaceToThePlayer)
{
    buildGameScript("empire_ai", "Game Data/scripts/server/empire_ai.as");
    game.reset();
    game = std::make_unique<GameEmpires>();
    empire* computer = game->add(1, L"Vask");
    empire* player = game->add(2, L"Tellin", true);
    sendDiplomaticMessage(*player, computer, DT_War, DM_Angry, DA_Aggressive, nullptr);
    computer->update(0.1f);
    EXPECT_TRUE(computer->isEnemy(player));
    EXPECT_TRUE(player->isEnemy(computer));
    EXPECT_TRUE(computer->diplomaticInbox.empty()) << "the declaration is dealt with";

    sendDiplomaticMessage(*computer, player, DT_Peace, DM_Neutral, DA_Neutral, nullptr);
    player->update(0.1f);
    // The second update shows that the mind does not answer the request later on either.
    player->update(0.1f);
    EXPECT_EQ(player->diplomaticInbox.size(), 1u) << "the request waits for the player's answer";
    EXPECT_TRUE(player->isEnemy(computer));
    EXPECT_EQ(log.text().find("rror"), std::string::npos) << log.text();
}

// The player's interface hears of a war once, when it starts, however many times it is declared.
TEST_F(EmpireAI, ThePlayersInterfaceHearsOfAWarOnce)
{
    asIScriptModule* gui = scriptState.clientEngine->GetModule("alerts", asGM_ALWAYS_CREATE);
    gui->AddScriptSection("alerts", "void onWar(const Empire@ e) { note(\"war with \" + idOf(e)); }");
    ASSERT_GE(gui->Build(), 0) << log.text();
    scripted_gui_manager::addModule("alerts");
    setPlayerEmpire(e);
    // This war is the one that is told. The declaration that follows finds the two already at war
    // and adds no note.
    other->setEnemy(e, true);
    sendDiplomaticMessage(*other, e, DT_War, DM_Neutral, DA_Neutral, nullptr);
    e->update(0.1f);
    // After peace, the player's own empire starts the next war, and that one is not told.
    e->setEnemy(other, false);
    e->setEnemy(other, true);
    e->update(0.1f);
    EXPECT_EQ(notes(), std::vector<std::string>{"war with 2"}) << "only a war on the player is told";
    other->setEnemy(e, false);
    other->setEnemy(e, true);
    e->update(0.1f);
    EXPECT_EQ(notes(), (std::vector<std::string>{"war with 2", "war with 2"})) << "a new war is told again";
    // The manager is shared by the whole program, so the module must be taken out before other
    // tests run.
    scripted_gui_manager::clear();
}

} // namespace
} // namespace qvtest
