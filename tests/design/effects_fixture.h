// Shared helpers of the effect tests: data files written to a temporary folder, the script engines set up as a
// session has them with a module of effect scripts, and registries emptied after every test.
#pragma once
#include <filesystem>
#include <string>

#include "tests/universe/universe_fixture.h"

namespace AngelScript {
class asIScriptEngine;
}

namespace qvtest {

// Universe objects, a captured log and empty effect and effector registries (also emptied at the end).
class EffectsTest : public UniverseTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the text as a file in the test's folder and returns its path.
    std::string writeFile(const std::string& name, const std::string& text);
    // Loads the text as an Effects file (or an Effectors file) named "fx.txt" and returns the log it made.
    std::string loadEffects(const std::string& text);
    std::string loadEffectors(const std::string& text);

    // Both engines with the registrars of the universe, empire and design libraries, and `source` built as the
    // server module "effects". The engines go at the test's end.
    void setUpScripts(const std::string& source);

    std::filesystem::path folder;
    LogCapture log;

private:
    bool scripts = false;
};

// The text of the first line of `log` that contains `part`, or "" when none does.
std::string lineWith(const std::string& log, const std::string& part);

}
