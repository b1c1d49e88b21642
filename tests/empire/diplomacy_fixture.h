// Both script engines with the empire library's own registrations, a temporary working folder, the game's
// empires, and scripts that report what the hooks saw.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/empire/empire_fixture.h"
#include "tests/support/log_capture.h"

namespace AngelScript {
class asIScriptEngine;
class asIScriptModule;
}

namespace qvtest {

// Both engines with the empire library's registrars, after `moreRegistrars` (stand-ins of higher libraries' types)
// has added its own; "void note(const string &in)" and "int idOf(const Empire@)" on both. Release them after the
// empires that hold script objects are gone.
void setUpEmpireEngines(const std::function<void()>& moreRegistrars = {});
void releaseEmpireEngines();

// What scripts passed to "note", in order, and forgetting them.
std::vector<std::string> scriptNotes();
void clearScriptNotes();

// What a snippet did: the value of "int f()", or the text of the script exception it stopped with.
struct SnippetRun {
    bool built = false;
    int value = 0;
    std::string exception; // empty when it finished
    int after = -1;        // what "int g()" gave, when the module has one: run after f, whatever f did
};
// Builds `code` as the module "snippet" of the engine and runs "int f()" (then "int g()") on this thread.
SnippetRun runSnippet(AngelScript::asIScriptEngine* engine, const std::string& code);

class DiplomacyScripts : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the code as a server module of that name; fails the test with the compiler's lines when it does not
    // build.
    void buildServerModule(const std::string& name, const std::string& code);
    // The same from a file of the repository (the game's own scripts).
    void buildGameScript(const std::string& name, const std::string& relativePath);
    // Two empires, `e` ("Vask", ID 1) and `other` ("Tellin", ID 2), then the module; the log is empty after it.
    void startWith(const std::string& name, const std::string& code);

    // What the scripts passed to "void note(const string &in)", in order; "idOf(Empire@)" gives an empire's ID.
    static std::vector<std::string> notes();
    static void clearNotes();

    // A folder below the working folder, for data files.
    DataFolder data;
    LogCapture log;
    std::unique_ptr<GameEmpires> game;
    empire* e = nullptr;
    empire* other = nullptr;
};

}
