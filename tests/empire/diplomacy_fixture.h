// Both script engines with the empire library's own registrations, a temporary working folder, the game's
// empires, and scripts that report what the hooks saw.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/empire/empire_fixture.h"
#include "tests/support/log_capture.h"

namespace AngelScript {
class asIScriptModule;
}

namespace qvtest {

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
