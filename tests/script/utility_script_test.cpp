// The utility script interface: the integer set, numbers, texts, logging, formulas and the client functions.
#include <irrlicht/position2d.h>

#include <filesystem>
#include <fstream>
#include <new>
#include <set>
#include <string>

#include "app/game_settings.h"
#include "app/session_state.h"
#include "foundation/formula.h"
#include "foundation/localisation.h"
#include "foundation/named_values.h"
#include "script/internal/script_int_set.h"
#include "script/internal/utility_script_api.h"
#include "script/internal/script_data_files.h"
#include "script/script_links.h"
#include "tests/script/script_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_home.h"

using namespace AngelScript;

namespace {

// Stand-ins for the game's empires: a valid one and the placeholder. The host only hands empire pointers on.
struct FakeEmpire {
    // Read back by the isValid link in the play-as-empire test.
    bool valid;
};
FakeEmpire validEmpire{true}, placeholderEmpire{false};
// Id 1 gives the valid empire and 2 the invalid one; any other id gives null, which a script
// receives as a null Empire handle.
FakeEmpire* empireById(int id) { return id == 1 ? &validEmpire : id == 2 ? &placeholderEmpire : nullptr; }
// Only meaningful for references that started in empireById: the script's Empire handles point at
// FakeEmpire objects, and the host passes the same address on as an empire. Reading a genuine
// empire this way would be undefined.
const FakeEmpire& standIn(const empire& e) { return reinterpret_cast<const FakeEmpire&>(e); }

// Fixture with the client utility interface on a bare engine. The types its declarations name,
// pos2di and Empire, are registered first because AngelScript resolves type names at registration;
// an unknown one would show up in messages and stop SetUp. Each test then installs just the links
// it needs, and TearDown clears them all.
class UtilityScriptTest : public qvtest::ScriptFixture {
protected:
    void SetUp() override
    {
        engine->RegisterObjectType("pos2di", sizeof(irr::core::position2di),
                                   asOBJ_VALUE | asOBJ_POD | asGetTypeTraits<irr::core::position2di>());
        engine->RegisterObjectProperty("pos2di", "int x", 0);
        engine->RegisterObjectProperty("pos2di", "int y", sizeof(int));
        // An uncounted reference type: scripts may hold handles without add-reference or release
        // behaviours, which suits the static empires, as they live for the whole run.
        engine->RegisterObjectType("Empire", 0, asOBJ_REF | asOBJ_NOCOUNT);
        engine->RegisterGlobalFunction("Empire@ getEmpire(int)", asFUNCTION(empireById), asCALL_CDECL);
        registerEvaluateFormulaOn(engine);
        registerUtilityScript(engine, ScriptSide::client);
        ASSERT_TRUE(messages.empty()) << messageText();
        // Drops whatever registration logged, since the logging test compares the complete
        // captured text.
        log.clear();
    }
    void TearDown() override
    {
        // The tests install link objects that are local to their own bodies, so no pointer to them
        // may stay behind for the next test.
        scriptEmpireLink.install(nullptr);
        scriptNetworkLink.install(nullptr);
        scriptAudioLink.install(nullptr);
        scriptControlsLink.install(nullptr);
        scriptGuiLink.install(nullptr);
        // The settings test moves the time to 12.5 and also expects to start from 0.
        setGameTime(0);
    }

    qvtest::LogCapture log;
};

TEST_F(UtilityScriptTest, IntegerSetKeepsOrderAndASafePosition)
{
    // Reading "0nn3123n0": an empty set has size 0, no 4 and no next value; the second insert of 2
    // is ignored, so the size is 3; the values come out sorted as 1, 2, 3; then hasNext is false
    // and a further next gives 0 instead of failing.
    EXPECT_EQ(evalText(R"(set_int s; string t = s.size() + (s.exists(4) ? "y" : "n") + (s.hasNext() ? "y" : "n");
                          s.insert(3); s.insert(1); s.insert(2); s.insert(2); s.resetIter();
                          t += s.size(); t += s.next(); t += s.next(); t += s.next();
                          t += s.hasNext() ? "y" : "n"; t += s.next(); return t;)"),
              "0nn3123n0");
    // Erasing the value under the position moves it on; clearing ends it.
    EXPECT_EQ(evalText(R"(set_int s; s.insert(1); s.insert(2); s.insert(3); s.resetIter(); s.next();
                          s.erase(2); string t = s.next(); s.erase(7); t += s.exists(1) ? "y" : "n";
                          s.resetIter(); s.clear(); t += s.hasNext() ? "y" : "n"; t += s.size(); return t;)"),
              "3yn0");
}

// The script engine keeps value types at 4-byte boundaries (on its stack, beside 4-byte locals): a set works at
// either place of an 8-byte word (checked by the sanitizer builds).
TEST(ScriptIntSetPlace, WorksAtAnyFourByteBoundary)
{
    // With the storage aligned to 16, offset 0 is an 8-byte boundary and offset 4 is only a 4-byte
    // one.
    for (const size_t offset : {size_t(0), size_t(4)}) {
        SCOPED_TRACE(offset);
        // The 8 spare bytes leave room for the object when it starts at offset 4.
        alignas(16) unsigned char storage[sizeof(ScriptIntSet) + 8];
        auto* set = new (storage + offset) ScriptIntSet();
        set->insert(5);
        set->insert(2);
        set->resetIter();
        EXPECT_EQ(set->next(), 2);
        // The position stands on 5 after next returned 2, so erasing 5, the last value, has to
        // leave the position at the end.
        set->erase(5);
        EXPECT_FALSE(set->hasNext());
        // Placement new has no matching delete; the destructor must be called by hand before the
        // storage is used again or goes away.
        set->~ScriptIntSet();
    }
}

TEST_F(UtilityScriptTest, NumbersAndTexts)
{
    // Several rows fix edge cases. With swapped bounds the upper one wins: clamp(5, 10, 1) is 1.
    // f_to_s stops at 9 decimals even when 12 are asked for. ftos_nice drops the leading zero of
    // 0.5 but keeps it in -0.5. entities removes a #tag#, turns ## into #, and drops everything
    // after an unclosed #, while unescape leaves a lone # alone. s_to_i skips the thousands comma,
    // and s_to_f stops at the first character that is not part of the number.
    const qvtest::TextCase cases[] = {
        {"return \"\" + clamp(5, 10, 1) + clamp(5, 1, 10) + clamp(-3, 0, 4);", "150"},
        {"return f_to_s(clamp(2.5f, 0.0f, 1.0f)) + \" \" + sqr(3) + \" \" + round(2.5f);", "1.000000 9 3"},
        {"return \"\" + min(2, 7) + max(2, 7) + min(-1.5f, 2.0f);", "27-1.5"},
        {"return f_to_s(1.5) + \"|\" + f_to_s(1.5, 12) + \"|\" + f_to_s(2, 0);", "1.500000|1.500000000|2"},
        {"return ftos_nice(2.5) + \"|\" + ftos_nice(100) + \"|\" + ftos_nice(0.25) + \"|\" + ftos_nice(0);",
         "2.5|100|.25|0"},
        {"return ftos_nice(0.5) + \"|\" + ftos_nice(-0.5) + \"|\" + ftos_nice(10, 0);", ".5|-0.5|10"},
        {"return standardize(1500) + \"|\" + standardize(150000) + \"|\" + standardize(-2500000);",
         "1.50k|150k|-2.50M"},
        {"return entities(\"a#b#c\") + \"|\" + entities(\"a##b\") + \"|\" + entities(\"a#b\");", "ac|a#b|a"},
        {"return unescape(\"a#b\") + \"|\" + unescape(\"x#tag#y\") + \"|\" + escape(\"a#b\");", "a#b|xy|a##b"},
        {"return hullEscape(\"a\\tb#c/d|e\\\\f\\ng\");", "a b+c-d-e-f g"},
        {"return i_to_s(-42) + romanize(1994) + s_to_i(\"1,000\") + \"|\" + s_to_f(\"2.5x\");", "-42CMXCIV1000|2.5"},
        {"return localize(\"plain\") + \"|\" + localize(\"#QV_NO_SUCH_KEY\") + \"|\" + localize(\"\");",
         "plain|#QV_NO_SUCH_KEY|"},
        {"return (memCheck() ? \"y\" : \"n\");", "y"},
    };
    // The script body is the failure message, because all rows share this one line.
    for (const auto& c : cases)
        EXPECT_EQ(evalText(c.body), c.expected) << c.body;
}

TEST_F(UtilityScriptTest, LocalizeTranslatesKeys)
{
    const std::filesystem::path folder = qvtest::makeTempDir("locale");
    std::ofstream(folder / "english.txt") << "#QV_GREETING: Hello\n";
    ASSERT_TRUE(loadLocaleFile((folder / "english.txt").string(), true));
    // checkLocalize changes its argument in place and reports whether it did: s becomes "Hello"
    // with true, while "x" has no key and stays with false. Together with the returned translation
    // that reads "Hello", "Hello", "x", "y", "n".
    EXPECT_EQ(evalText(R"(string s = "#QV_GREETING"; string t = "x"; bool a = checkLocalize(s);
                          bool b = checkLocalize(t); string r = localize("#QV_GREETING");
                          return r + s + t + (a ? "y" : "n") + (b ? "y" : "n");)"),
              "HelloHelloxyn");
    loadLocaleFile((folder / "none.txt").string(), true);
    std::filesystem::remove_all(folder);
}

TEST_F(UtilityScriptTest, RandomDrawsStayInRange)
{
    // Both ends of a range are allowed, and the bounds may come in either order: rand(3, 1) must
    // stay within 1 to 3 and randomf(-1, -3) within -3 to -1. The loop makes 200 draws of each
    // kind and gives up at the first one outside.
    ASSERT_TRUE(build(R"(bool f() { for (int i = 0; i < 200; ++i) {
        int a = rand(5); int b = rand(3, 1); float c = randomf(2); float d = randomf(-1, -3);
        if (a < 0 || a > 5 || b < 1 || b > 3 || c < 0 || c > 2 || d < -3 || d > -1) return false; }
        return true; })"));
    // A script bool is one byte wide, hence the byte accessor.
    EXPECT_TRUE(run("bool f()")->GetReturnByte());
}

TEST_F(UtilityScriptTest, SettingsAndTimeComeFromTheSession)
{
    // Nothing is stored under this name yet, so the default 7 comes back and both times add 0.
    EXPECT_FLOAT_EQ(evalFloat("return getGameSetting(\"UTILITY_TEST_SEED\", 7) + getGameTime() + getRealTime();"),
                    7.0f);
    setGameSetting(L"UTILITY_TEST_SEED", 3);
    setGameTime(12.5);
    // The stored 3 now beats the default 7, and the unknown name adds its default 1, which makes
    // 4.
    EXPECT_FLOAT_EQ(evalFloat("return getGameSetting(\"UTILITY_TEST_SEED\", 7) + getGameSetting(\"NONE\", 1);"), 4.0f);
    // Without an engine device the real time stays 0.
    EXPECT_FLOAT_EQ(evalFloat("return gameTime + realTime + getGameTime() - getRealTime();"), 25.0f);
}

TEST_F(UtilityScriptTest, LoggingAndDie)
{
    // Empty texts are the edge case here: they write no log line at all, while die with an empty
    // text still raises an exception, with a default message.
    ASSERT_TRUE(build(R"(void f() { print(""); warning(""); error(""); error("bad thing"); }
                         void g() { die(""); }
                         void h() { die("stopped here"); })"));
    run("void f()");
    EXPECT_EQ(log.text(), "bad thing\n");
    EXPECT_EQ(exceptionOf("void g()"), "Script called die()");
    EXPECT_EQ(exceptionOf("void h()"), "stopped here");
}

TEST_F(UtilityScriptTest, FormulasAreCompiledOncePerText)
{
    // These are static because a member function of a local struct cannot use the test's automatic
    // variables. They are cleared by hand so that a repeated run starts from nothing.
    static std::set<const Formula*> seen;
    static int calls = 0;
    seen.clear();
    calls = 0;
    struct LevelledEmpires : ScriptEmpireLink {
        float evaluateFormula(const empire& forEmpire, const Formula& formula) const override
        {
            ++calls;
            // The address identifies the compiled formula; one distinct address over three calls
            // means the host handed over the same object each time.
            seen.insert(&formula);
            NamedValues values;
            values.set(L"Level", &standIn(forEmpire) == &validEmpire ? 4.0f : 0.0f);
            return calculateFormula(&formula, values);
        }
    } empires;
    scriptEmpireLink.install(&empires);
    // Level is 4 for the valid empire, so each pass adds 4 * 2 + 1 = 9 and three passes give 27.
    EXPECT_FLOAT_EQ(evalFloat(R"(float sum = 0; for (int i = 0; i < 3; ++i)
                                     sum += evaluateFormula("Level * 2 + 1", getEmpire(1));
                                 return sum;)"),
                    27.0f);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(seen.size(), 1u);
    // Id 9 has no empire, so the handle is null and the script gets an exception instead of a
    // value.
    ASSERT_TRUE(build(R"(float f() { return evaluateFormula("1", getEmpire(9)); })"));
    EXPECT_EQ(exceptionOf("float f()"), "Null Empire@ when evaluating formula");
}

TEST_F(UtilityScriptTest, ClientChatAndMusic)
{
    struct Chat : ScriptNetworkLink {
        unsigned lastChatId() const override { return 104; }
        std::wstring chatLog(unsigned count) const override
        {
            // Written from a const method, which is why the member is mutable.
            requestedLog = count;
            return L"one#r#\ntwo#r#\nthree";
        }
        // Starts at a value the script does not ask for, so finding 0 afterwards proves that the
        // argument arrived.
        mutable unsigned requestedLog = 99;
    } chat;
    struct Music : ScriptAudioLink {
        std::wstring currentTrackName() const override { return L"Nebula"; }
    } music;
    scriptNetworkLink.install(&chat);
    scriptAudioLink.install(&music);
    // The markup and line breaks of the chat text must come through untouched, and a count of 0 is
    // passed on to the link rather than answered early.
    EXPECT_EQ(evalText(R"(return getChatLog(0) + "|" + getLastChatID() + getCurrentTrackName();)"),
              "one#r#\ntwo#r#\nthree|104Nebula");
    EXPECT_EQ(chat.requestedLog, 0u);
}

TEST_F(UtilityScriptTest, PlayAsEmpireOnlyForAValidEmpireWhenNotHosting)
{
    // Static so that the local Network struct can reach them.
    static const void* requested = nullptr;
    static bool hosting = false;
    struct Empires : ScriptEmpireLink {
        bool isValid(const empire& e) const override { return standIn(e).valid; }
    } empires;
    struct Network : ScriptNetworkLink {
        bool hostsNetworkGame() const override { return hosting; }
        void requestPlayEmpire(const empire& e) override { requested = &e; }
    } network;
    scriptEmpireLink.install(&empires);
    scriptNetworkLink.install(&network);
    ASSERT_TRUE(build("void f(int id) { playAsEmpire(getEmpire(id)); }"));
    // Pairs an id with whether a request is expected: 9 gives a null handle, 2 an empire that is
    // not valid, and 1 the only one that qualifies.
    for (const auto& c : {std::pair{9, false}, std::pair{2, false}, std::pair{1, true}}) {
        SCOPED_TRACE(testing::Message() << "empire " << c.first);
        requested = nullptr;
        // The function takes an argument, so the context is prepared by hand and the id set before
        // Execute.
        asIScriptContext* call = engine->CreateContext();
        call->Prepare(engine->GetModule("test")->GetFunctionByDecl("void f(int)"));
        call->SetArgDWord(0, asDWORD(c.first));
        // A refusal is silent: the script finishes normally in all three cases, and only the
        // missing request tells them apart.
        EXPECT_EQ(call->Execute(), asEXECUTION_FINISHED);
        call->Release();
        EXPECT_EQ(requested != nullptr, c.second) << c.first;
    }
    // Even the empire accepted above must now be refused, because this machine hosts the network
    // game.
    hosting = true;
    requested = nullptr;
    ASSERT_TRUE(build("void f() { playAsEmpire(getEmpire(1)); }"));
    run("void f()");
    EXPECT_EQ(requested, nullptr);
}

TEST_F(UtilityScriptTest, KeyBindingKeepsNativeActions)
{
    static int bound = 0;
    struct Keys : ScriptControlsLink {
        // Only key 27 counts as taken by a native action.
        bool keyIsBound(std::uint8_t key) const override { return key == 27; }
        bool bindScriptFunctionToKey(std::uint8_t key, const std::string& function) override
        {
            bound = key;
            return function == "onKey";
        }
    } keys;
    scriptControlsLink.install(&keys);
    // The link would accept "onKey" for whichever key it is given, so the "n" for 27 shows that
    // the key was turned down before binding was tried. Key 65 is free and goes through.
    EXPECT_EQ(evalText(R"(return (bindFuncToKey(27, "onKey") ? "y" : "n") + (bindFuncToKey(65, "onKey") ? "y" : "n");)"), "ny");
    EXPECT_EQ(bound, 65);
}

TEST_F(UtilityScriptTest, FitTextAndModifierKeys)
{
    struct TenPixels : ScriptGuiLink {
        bool canMeasure() const override { return true; }
        // A fixed width makes the result countable by hand: 60 pixels hold six characters, the
        // ".." takes two of them, so "abcd" stays and "efgh" becomes the rest.
        unsigned measureCodeUnit(wchar_t) const override { return 10; }
    } font;
    scriptGuiLink.install(&font);
    EXPECT_EQ(evalText(R"(string fitted, rest; bool cut = fitStrToPixels("abcdefgh", 60, fitted, rest, "..");
                          return fitted + "|" + rest + "|" + (cut ? "y" : "n") + (shiftKey ? "S" : "s");)"),
              "abcd..|efgh|ys");
}

}
