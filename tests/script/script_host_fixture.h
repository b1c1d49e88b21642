// Both game script engines set up as a session has them, over a temporary data folder that is the working folder,
// with small stand-in types for the game objects that module entry points receive.
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/log_capture.h"

namespace AngelScript {
class asIScriptEngine;
class asIScriptFunction;
}

class empire;

namespace qvtest {

// Stand-ins: Empire and WebItem are uncounted like the game's; Object is counted, so that tests can see every
// reference that a call adds and the script releases.
struct FakeEmpire {
    int id = 0;
};
// The host never looks into an empire: it hands the pointer on to scripts, which see the stand-in.
inline empire* asEmpire(FakeEmpire& standIn) { return reinterpret_cast<empire*>(&standIn); }
struct FakeObject {
    std::atomic<int> refs{1};
    int id = 0;
    void addRef() { ++refs; }
    void release() { --refs; } // the test owns the object; only the count matters
};

class ScriptHostFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file below the working folder, creating its folders.
    void write(const std::string& relativePath, const std::string& text);
    // Everything logged since SetUp (or the last clearLog).
    std::string log() const;
    void clearLog();

    // The module function of that declaration in the server (or client) engine, or null.
    AngelScript::asIScriptFunction* function(const std::string& module, const std::string& decl,
                                             bool server = true) const;
    // Runs "int f()"-like functions through a hook call; `fallback` when the call fails.
    int callInt(AngelScript::asIScriptFunction* function, int fallback = -999) const;

    // Values the scripts passed to "void note(int)", in order.
    static std::vector<int> notes();
    static void clearNotes();

    std::filesystem::path folder;

private:
    std::filesystem::path oldWorkingFolder;
    LogCapture captured;
};

}
