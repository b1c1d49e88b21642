// Server and GUI script modules: entry points, failure budgets, messages and module save data.
#include <angelscript.h>

#include <thread>

#include "foundation/bit_stream.h"
#include "foundation/save_file.h"
#include "foundation/thread_data.h"
#include "script/module_data.h"
#include "script/script_contexts.h"
#include "script/script_engines.h"
#include "script/script_files.h"
#include "script/script_links.h"
#include "script/script_loader.h"
#include "script/script_state.h"
#include "script/script_string.h"
#include "script/scripted_gui_manager.h"
#include "script/internal/scripted_manager.h"
#include "script/internal/server_message.h"
#include "tests/script/script_host_fixture.h"
#include "tests/support/command_loopback.h"
#include "tests/support/test_thread.h"

using namespace AngelScript;

namespace qvtest {
namespace {

// Drives server and GUI script modules through their managers and checks what the scripts did by
// the numbers they noted and the lines they logged. A test writes small scripts, builds them
// through the loader's script stage, calls the entry points in turn and compares the notes in
// order. Other tests send messages between client scripts and server modules, directly or as bytes
// through a loopback. The save tests write module data to a file and load it back into the same
// modules.
size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    // Moves on by one character after a match, so overlapping matches count too: "aa" occurs twice
    // in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Each entry point leaves its own mark: 1 for init, the time in thousandths for tick, 3 for
// deinit. A message leaves four numbers: the empire's id or -1, the number, the text's length and
// the value without its fraction. Loading notes 100 plus the saved tick count, so a restored value
// shows in the result.
const char* const rulesScript = "int ticks = 0;\n"
                                "void init() { note(1); }\n"
                                "void tick(float t) { ticks++; note(int(t * 1000)); }\n"
                                "void deinit() { note(3); }\n"
                                "void onMessage(Empire@ e, uint n, string@ text, float v) {\n"
                                "  note(e is null ? -1 : e.id); note(int(n)); note(text.length()); note(int(v));\n"
                                "}\n"
                                "void onSaveFileWrite(XMLWriter@ w) { w.addElement(\"ticks\", true, \"n\", \"\" + ticks); }\n"
                                "void onSaveFileLoad(XMLReader@ r) {\n"
                                "  r.advance(); ticks = s_to_i(r.getAttributeValue(\"n\")); note(100 + ticks);\n"
                                "}\n";

// Both helpers build at once and can be called repeatedly in one test, each call adding one more
// module under the given name.
class ScriptModules : public ScriptHostFixture {
protected:
    // Builds server scripts through the loader's script stage, which offers them to the module table.
    void buildServer(const std::string& name, const std::string& text)
    {
        write("Game Data/scripts/server/" + name + ".as", text);
        scriptState.scriptLoadLists.serverScripts.push_back("Game Data/scripts/server/" + name + ".as");
        buildScriptModules();
    }
    // The same build stage as for server scripts, but the file goes into the GUI list and so ends
    // up with the GUI manager.
    void buildGui(const std::string& name, const std::string& text)
    {
        write("Game Data/gui/" + name + ".as", text);
        scriptState.scriptLoadLists.guiScripts.push_back("Game Data/gui/" + name + ".as");
        buildScriptModules();
    }
};

// The notes follow the calls: 1 from init, 250 and 500 from ticks of 0.25 and 0.5, then 7, 42, 5
// and 2 for the message (empire 7, number 42, "hello", 2.5 cut to 2), and 3 from deinit.
TEST_F(ScriptModules, ServerModulesRunEveryEntryPoint)
{
    buildServer("rules", rulesScript);
    buildServer("quiet", "int unused() { return 0; }\n"); // no entry points: kept, never called
    ASSERT_EQ(scripted_manager::moduleCount(), 2u);
    scripted_manager::initModules();
    scripted_manager::tickModules(0.25f);
    scripted_manager::tickModules(0.5f);
    FakeEmpire empire{7};
    scripted_manager::sendMessage("rules", asEmpire(empire), 42, L"hello", 2.5f);
    scripted_manager::sendMessage("nobody", asEmpire(empire), 1, L"x", 0); // no such module: nothing happens
    scripted_manager::deinitModules();
    EXPECT_EQ(notes(), (std::vector<int>{1, 250, 500, 7, 42, 5, 2, 3}));
    EXPECT_EQ(log().find("Script Exception"), std::string::npos) << log();
}

// A tick of 1 divides by zero before it reaches its note; a tick of 0 notes once. The third
// failure leaves the module in place and the fourth removes it, so the last tick reaches nothing
// and the notes stay at 50.
TEST_F(ScriptModules, AFailingTickIsReportedThenTheModuleGoesAtTheFourthFailure)
{
    buildServer("bad", "void tick(float t) {\n  if (t > 0.5) { int z = 0; z = 1 / z; }\n  note(1);\n}\n");
    // Two failures, many good ticks, two failures: the budget is not restored by success.
    for (float t : {1.f, 1.f})
        scripted_manager::tickModules(t);
    for (int i = 0; i < 50; ++i)
        scripted_manager::tickModules(0);
    scripted_manager::tickModules(1);
    EXPECT_TRUE(scripted_manager::hasModule("bad"));
    scripted_manager::tickModules(1);
    EXPECT_FALSE(scripted_manager::hasModule("bad"));
    scripted_manager::tickModules(0);
    EXPECT_EQ(notes().size(), 50u);
    const std::string section = (folder / "Game Data/scripts/server/bad.as").string();
    EXPECT_NE(log().find("Script Exception: Divide by zero\n bad::void tick(float)\n  " + section + "(2:"),
              std::string::npos)
        << log();
    // Four failures, each reported twice, make 8.
    EXPECT_EQ(occurrences(log(), "Script Exception: Divide by zero"), 8u); // as it happens, and from the table
    EXPECT_EQ(occurrences(log(), "Server Module 'bad' failed its void tick(float) call too many times\n"), 1u);
}

// A failed init costs the module its place at once, without the budget that ticks have, so neither
// its tick nor its deinit leaves a note. A script that does not compile is different: it stays in
// the table but has nothing to call.
TEST_F(ScriptModules, AModuleWhoseInitFailsIsRemovedBeforeItsFirstTick)
{
    buildServer("broken", "void init() { int z = 0; z = 1 / z; }\nvoid tick(float) { note(2); }\n"
                          "void deinit() { note(3); }\n");
    buildServer("nobuild", "void init() { this is not a script }\n"); // offered with no entry points
    scripted_manager::initModules();
    scripted_manager::tickModules(0.1f);
    scripted_manager::deinitModules();
    EXPECT_TRUE(notes().empty());
    EXPECT_NE(log().find("Server Module 'broken' had a problem running void init()\n"), std::string::npos);
    EXPECT_FALSE(scripted_manager::hasModule("broken"));
    EXPECT_TRUE(scripted_manager::hasModule("nobuild"));
}

// The same script call takes two ways. In single play the module runs at once and the script gets
// true; on a network client the message is queued for the host and the script gets false.
TEST_F(ScriptModules, ClientScriptsMessageServerModulesLocallyOrThroughTheServer)
{
    buildServer("rules", rulesScript);
    write("Game Data/scripts/client/ui.as", "bool send(const string &in module) {\n"
                                            "  return sendServerMessage(module, 9, \"abc\", 1.5);\n}\n");
    loadScriptFile(scriptState.clientEngine, "Game Data/scripts/client/ui.as");
    asIScriptFunction* send = function("ui", "bool send(const string &in)", false);
    auto callSend = [&](const std::string& module) {
        HookCall call(send);
        ScriptString* name = ScriptString::fromUtf8(module);
        // The call receives the address of the string, not a copy, so this thread's reference must
        // be held until execute has returned.
        call->SetArgAddress(0, name);
        const bool finished = call.execute();
        name->release();
        EXPECT_TRUE(finished);
        return call->GetReturnByte() != 0;
    };
    // Static, because the local struct below may not use automatic variables of the function
    // around it.
    static FakeEmpire player{3};
    struct PlayerEmpire : ScriptEmpireLink {
        empire* localPlayerEmpire() const override { return asEmpire(player); }
    } empires;
    scriptEmpireLink.install(&empires);
    EXPECT_TRUE(callSend("rules"));
    // True even though no such module exists: the result does not tell the script whether anyone
    // heard the message.
    EXPECT_TRUE(callSend("nobody"));
    // One message was heard: the local player's empire 3, number 9, three letters, and 1.5 cut to
    // 1.
    EXPECT_EQ(notes(), (std::vector<int>{3, 9, 3, 1}));

    // A network client sends the message to the host, where the module hears it with the sender's empire.
    static FakeEmpire sender{6};
    CommandLoopback loop;
    loop.client = true;
    // A name longer than the format can carry. It is still sent, and the checks below show how it
    // arrives.
    EXPECT_FALSE(callSend(std::string(300, 'n')));
    EXPECT_FALSE(callSend("rules"));
    loop.client = false;
    EXPECT_EQ(notes().size(), 4u) << "the client ran the module itself";
    ASSERT_EQ(loop.sent.size(), 2u);
    BitStream received(loop.sent[0].bytes.data(), loop.sent[0].bytes.size(), true);
    unsigned char id = 0;
    ServerModuleMessage message;
    // The message id comes before the fields and has to be read off first, because
    // readServerModuleMessage starts at the module name.
    ASSERT_TRUE(received.Read(id));
    EXPECT_EQ(id, serverModuleMessageId);
    ASSERT_TRUE(readServerModuleMessage(received, message));
    // The length travels in one byte, so 300 letters are cut to 255.
    EXPECT_EQ(message.module, std::string(255, 'n'));
    EXPECT_EQ(message.number, 9u);
    EXPECT_EQ(message.text, u"abc");
    EXPECT_EQ(message.value, 1.5f);

    // The host side must know the command before a message of that kind can be delivered.
    registerServerModuleMessage();
    EXPECT_TRUE(CommandLoopback::deliver(loop.sent[1], asEmpire(sender)));
    // The second group starts with 6, the empire the message was delivered for, and not with the
    // local player's 3.
    EXPECT_EQ(notes(), (std::vector<int>{3, 9, 3, 1, 6, 9, 3, 1}));
    EXPECT_FALSE(CommandLoopback::deliver(loop.sent[1], nullptr)) << "a player without an empire";
    // Cuts the message at each whole byte from nothing up to one short of its end. Every cut must
    // be refused, and the unchanged count of 8 notes below shows that no partial message reached
    // the module.
    for (size_t cut = 0; cut < loop.sent[1].bits; cut += 8)
        EXPECT_FALSE(CommandLoopback::deliver(loop.sent[1], asEmpire(sender), cut)) << cut;
    EXPECT_EQ(notes().size(), 8u);
}

// The command's table row: single play, through the host, forged, cut.
TEST_F(ScriptModules, TheServerModuleMessageIsACommandOfItsSender)
{
    buildServer("rules", rulesScript);
    registerServerModuleMessage();
    // Static, so the table's lambdas can use both empires without capturing them.
    static FakeEmpire owner{4};
    static FakeEmpire stranger{5};
    const std::vector<CommandCase> table = {
        {"server module message",
         [] {
             return std::make_unique<ServerModuleCommand>(ServerModuleMessage{"rules", 7, u"hi", 2.f},
                                                          asEmpire(owner));
         },
         [] { // what the module heard as the owner's: each message notes the empire's id and three fields
             const std::vector<int> heard = notes();
             std::string owners;
             // Reads the notes in groups of four, and the bound keeps an incomplete group out. The
             // owner's message gives "4 7 2 2 ": empire 4, number 7, two letters, value 2. A group
             // starting with 5 is the stranger's and adds nothing.
             for (size_t at = 0; at + 4 <= heard.size(); at += 4)
                 if (heard[at] == owner.id)
                     for (size_t field = at; field < at + 4; ++field)
                         owners += std::to_string(heard[field]) + " ";
             return owners;
         },
         [] { clearNotes(); }},
    };
    for (const CommandCase& row : table)
        checkCommandCase(row, asEmpire(owner), asEmpire(stranger));
    expectEveryKindCovered("script", table);
}

// Pins the byte layout: a length byte and the name, four bytes for the number, a length byte and
// the text in two-byte units, and four bytes for the value. The text of 300 units is cut to 255,
// which makes 1 + 1 + 4 + 1 + 510 + 4 = 521 bytes.
TEST(ServerModuleMessage, CutFieldsAndShortMessages)
{
    BitStream out;
    writeServerModuleMessage(out, {"m", 0x01020304, std::u16string(300, u'\x263A'), -2.0f});
    const std::vector<unsigned char> bytes(out.GetData(), out.GetData() + out.GetNumberOfBytesUsed());
    ASSERT_EQ(bytes.size(), 1u + 1 + 4 + 1 + 2 * 255 + 4);
    // Byte 0 is the name's length and byte 1 the letter "m", so the number starts at 2. Byte 6 is
    // the text's length, so the first code unit starts at 7.
    EXPECT_EQ(bytes[2], 0x01); // the number, most significant byte first
    EXPECT_EQ(bytes[7], 0x3A); // a code unit, low byte first
    EXPECT_EQ(bytes[8], 0x26);
    // The cuts run from 0 to 518 in steps of 37. The last one loses only three bytes of the value,
    // and even that must fail.
    for (size_t cut = 0; cut < bytes.size(); cut += 37) {
        BitStream in(bytes.data(), cut, false);
        ServerModuleMessage message;
        EXPECT_FALSE(readServerModuleMessage(in, message)) << cut;
    }
}

// Each entry point notes a value of its own, and those given an empire or object add its id, so a
// wrong call or a wrong argument shows in the list.
const char* const guiScript = "void init() { note(0); }\n"
                              "void tick(float t) { note(1); }\n"
                              "void deinit() { note(2); }\n"
                              "void onWar(const Empire@ e) { note(40 + e.id); }\n"
                              "void onTechDone(const WebItem@ w, int level) { note(level); }\n"
                              "void onTechUnlocked(const WebItem@ w) { note(6); }\n"
                              "void onPlanetTaken(const Object@ o) { note(70 + o.id); }\n"
                              "void onPlanetLost(const Object@ o) { note(80 + o.id); }\n";

// Both modules tick, in the order they were built, so 1 is followed by 11. Empire 2 gives 42,
// planet 5 gives 75 and 85, and the level of -1 reaches the script unchanged.
TEST_F(ScriptModules, GuiModulesRunEveryEntryPointAndBalanceReferences)
{
    buildGui("panel", guiScript);
    buildGui("plain", "void tick(float t) { note(11); }\n"); // no planet entry points: adds no reference
    ASSERT_EQ(scripted_gui_manager::moduleCount(), 2u);
    EXPECT_EQ(scripted_gui_manager::findModule("plain")->profilerSection >= 0, true);
    FakeEmpire empire{2};
    FakeObject planet;
    planet.id = 5;
    // Any address will do for a WebItem: the type is uncounted and has no members registered, so
    // the script only holds the pointer.
    int item = 0;
    scripted_gui_manager::initModules();
    scripted_gui_manager::tickModules(0.1f);
    scripted_gui_manager::onWar(&empire);
    scripted_gui_manager::onTechDone(&item, -1);
    scripted_gui_manager::onTechUnlocked(&item);
    scripted_gui_manager::onPlanetTaken(&planet);
    scripted_gui_manager::onPlanetLost(&planet);
    scripted_gui_manager::deinitModules();
    EXPECT_EQ(notes(), (std::vector<int>{0, 1, 11, 42, -1, 6, 75, 85, 2}));
    EXPECT_EQ(planet.refs.load(), 1); // each call's reference was released by the script
}

// The entry points of a module share one failure count, but each is switched off by itself. Three
// failures of onWar and one of tick make four, so the tick goes, while onWar stays until it fails
// once more. Unlike a server module, the GUI module itself remains.
TEST_F(ScriptModules, AGuiEntryPointIsSwitchedOffAloneOnceTheBudgetIsSpent)
{
    buildGui("flaky", "void tick(float t) { if (t > 0.5) { int z = 0; z = 1 / z; } note(1); }\n"
                      "void onWar(const Empire@ e) { int z = 0; z = 1 / z; }\n");
    scripted_gui_manager::gui_module& module = *scripted_gui_manager::findModule("flaky");
    FakeEmpire empire;
    for (int i = 0; i < 3; ++i)
        scripted_gui_manager::onWar(&empire);
    // Three failures are still within the budget, so the entry is there.
    EXPECT_NE(module.entries[scripted_gui_manager::entryWar], nullptr);
    scripted_gui_manager::tickModules(1); // the fourth failure switches the tick off
    EXPECT_EQ(module.entries[scripted_gui_manager::entryTick], nullptr);
    EXPECT_NE(module.entries[scripted_gui_manager::entryWar], nullptr);
    scripted_gui_manager::onWar(&empire); // still runs, fails, and is switched off now
    EXPECT_EQ(module.entries[scripted_gui_manager::entryWar], nullptr);
    // Only the onWar failures match this text: three before the tick's failure and one after it.
    EXPECT_EQ(occurrences(log(), "GUI Module 'flaky' had a problem running 'void onWar(const Empire@)'\n"), 4u);
    // This tick would succeed and note 1 if it still ran, so the empty list shows that it is off.
    scripted_gui_manager::tickModules(0);
    EXPECT_TRUE(notes().empty());
}

// Two threads call bump 2000 times each through different entry points of one module. The empty
// loop widens the gap between reading and writing the counter, so a missing lock would most likely
// end below 4000.
TEST_F(ScriptModules, AModulesScriptsNeverRunOnTwoThreadsAtOnce)
{
    // Read, work, write back: two threads in here at once would lose increments.
    buildGui("count", "int counter = 0;\n"
                      "void bump() { int c = counter; for (int i = 0; i < 200; i++) {} counter = c + 1; }\n"
                      "void tick(float) { bump(); }\n"
                      "void onWar(const Empire@) { bump(); }\n"
                      "void deinit() { note(counter); }\n");
    FakeEmpire empire;
    qvtest::TestThread events([&] {
        // Script calls use contexts held by the thread, so a new thread sets up its own data first
        // and gives it back before it ends.
        initThreadData();
        for (int i = 0; i < 2000; ++i)
            scripted_gui_manager::onWar(&empire);
        freeThreadData();
    });
    for (int i = 0; i < 2000; ++i)
        scripted_gui_manager::tickModules(0.01f);
    // Joins before deinit, which notes the final count, so that no increment is still to come.
    events.join();
    scripted_gui_manager::deinitModules();
    EXPECT_EQ(notes(), std::vector<int>{4000});
}

// Adds a round trip through a real save file in the test's folder. The modules stay loaded between
// save and load, so what a load restores goes into the modules that wrote it.
class ModuleSaveData : public ScriptModules {
protected:
    std::string savePath() const { return (folder / "test.qvs").string(); }

    // The description comes first, then the server modules and then the GUI modules. The file is
    // read front to back, so load has to follow the same order.
    void save()
    {
        SaveFileWriter out(savePath());
        out.writeDescription(L"Empire", L"now");
        scripted_manager::saveModules(out);
        scripted_gui_manager::saveModules(out);
        ASSERT_TRUE(out.commit());
    }

    void load()
    {
        SaveFileReader in(savePath());
        // Reading the description moves the file on to the module entries, where
        // loadScriptModuleData must start.
        in.readDescription();
        loadScriptModuleData(in);
    }
};

// Six ticks make "rules" save 6 and note 106 on loading. "big" writes 3000 blocks of 1000 letters
// and adds up the length of every text node, since the text may arrive in pieces, which gives
// 3000000. An entry for "silent" would show as -1.
TEST_F(ModuleSaveData, EntriesRoundTripIntoTheirModules)
{
    buildServer("rules", rulesScript);
    buildServer("silent", "void onSaveFileWrite(XMLWriter@ w) {}\nvoid onSaveFileLoad(XMLReader@ r) { note(-1); }\n");
    buildGui("big", "void onSaveFileWrite(XMLWriter@ w) {\n"
                    "  string block; block.resize(1000); for (uint i = 0; i < 1000; ++i) block[i] = 'x';\n"
                    "  w.addElement(\"d\", false);\n"
                    "  for (int i = 0; i < 3000; ++i) w.addText(block);\n"
                    "  w.closeTag(\"d\");\n"
                    "}\n"
                    "void onSaveFileLoad(XMLReader@ r) {\n"
                    "  int n = 0; while (r.advance()) if (r.getNodeType() == XN_Text) n += r.getNodeData().length();\n"
                    "  note(n);\n"
                    "}\n");
    for (int i = 0; i < 6; ++i)
        scripted_manager::tickModules(0);
    // Drops the six zeros noted by the ticks, so only the notes of the load remain.
    clearNotes();
    save();
    load();
    // "silent" wrote nothing and got no entry; the large entry loads whole.
    EXPECT_EQ(notes(), (std::vector<int>{106, 3000000}));
}

// The "old" module writes an element but cannot read one, so its bytes have to be passed over.
// "rules" never ticked, so it saves 0 and notes 100.
TEST_F(ModuleSaveData, EntriesOfModulesThatAreGoneAreSkipped)
{
    buildServer("rules", rulesScript);
    buildServer("old", "void onSaveFileWrite(XMLWriter@ w) { w.addElement(\"x\", true); }\n");
    save();
    clearNotes();
    load(); // "old" has no load function; "rules" still gets its entry after it
    EXPECT_EQ(notes(), std::vector<int>{100});
}

// Builds an entry by hand: a byte of 1, the data's length, the name with its own length, and three
// bytes of data. A length of 0 or below gives error 5, and one beyond the three bytes gives error
// 4. The largest 32-bit length is included because adding it to a file position in 32 bits would
// overflow.
TEST_F(ModuleSaveData, DamagedEntriesFailTheLoadWithoutReadingPastTheFile)
{
    struct Case {
        int32_t length;
        int32_t code;
    } cases[] = {{0, 5}, {-4, 5}, {1000, 4}, {0x7FFFFFFF, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        {
            // The inner block ends the writer's life before load opens the same file.
            SaveFileWriter out(savePath());
            out.writeDescription(L"Empire", L"now");
            out.write(uint8_t(1));
            out.write(c.length);
            out.write(uint16_t(5));
            out.write("rules", 5);
            out.write("abc", 3);
            ASSERT_TRUE(out.commit());
        }
        try {
            load();
            // Reached only if the load returned normally, which would mean that the damaged length
            // was accepted.
            ADD_FAILURE() << "loaded";
        } catch (const SaveFileError& error) {
            EXPECT_EQ(error.code, c.code);
        }
    }
}

}
}
