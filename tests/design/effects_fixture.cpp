// The effect tests' fixture.
#include "tests/design/effects_fixture.h"

#include <angelscript.h>

#include <fstream>

#include "design/design_script_registrars.h"
#include "design/effects/effect_registry.h"
#include "design/effects/effector_registry.h"
#include "design/effects/effectors_file.h"
#include "design/effects/effects_file.h"
#include "design/effects/universe_effect_link.h"
#include "empire/empire_script_registrars.h"
#include "script/script_engines.h"
#include "script/script_loader.h"
#include "script/script_registrars.h"
#include "script_universe/object_script_api.h"
#include "tests/support/temp_home.h"

namespace qvtest {

// Prepares and clears the state around each effect test, and turns strings into loaded data files
// or a built script module. The universe comes up first and the log is emptied last, so a test
// starts without the messages of its own setup. The load helpers clear the log, write the text and
// return only what that load logged. Script engines exist only in tests that call setUpScripts,
// whose flag tells TearDown to release them.
void EffectsTest::SetUp()
{
    UniverseTest::SetUp();
    folder = makeTempDir("qveffects");
    installUniverseEffectLink();
    log.clear();
}

void EffectsTest::TearDown()
{
    UniverseTest::TearDown();
    clearEffectors();
    clearEffects();
    clearLoadEffectNames();
    installEffectLink(nullptr);
    if (scripts) {
        releaseScriptEngines();
        initThreadData(); // gives back this thread's contexts of the old engines
        scriptRegistrars = {};
    }
    std::filesystem::remove_all(folder);
}

std::string EffectsTest::writeFile(const std::string& name, const std::string& text)
{
    const std::filesystem::path path = folder / name;
    // The stream is a temporary, so the file is closed at the end of this statement, before a
    // loader opens it. Binary mode keeps each newline as written.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
}

std::string EffectsTest::loadEffects(const std::string& text)
{
    log.clear();
    loadEffectsFile(writeFile("fx.txt", text));
    return log.get();
}

std::string EffectsTest::loadEffectors(const std::string& text)
{
    log.clear();
    loadEffectorsFile(writeFile("fx.txt", text));
    return log.get();
}

void EffectsTest::setUpScripts(const std::string& source)
{
    // Set before anything is created, so TearDown also cleans up when the build below fails.
    scripts = true;
    installObjectScriptRegistrar();
    installEmpireScriptRegistrars();
    installDesignScriptRegistrars();
    setUpScriptEngines(false);
    AngelScript::asIScriptModule* module = serverEngine->GetModule("effects", AngelScript::asGM_ALWAYS_CREATE);
    module->AddScriptSection("effects", source.c_str(), source.size());
    // A negative result means the source did not compile, and the log is printed with the failure.
    ASSERT_GE(module->Build(), 0) << log.get();
    initThreadData(); // this thread's contexts come from the new engines
}

// Returns the whole line around the first match, without its newline, or an empty string. With
// "a\nbcd\n" and "c" the match is at 3 and the newlines at 1 and 5, giving "bcd".
std::string lineWith(const std::string& log, const std::string& part)
{
    const size_t at = log.find(part);
    if (at == std::string::npos)
        return "";
    const size_t start = log.rfind('\n', at);
    const size_t end = log.find('\n', at);
    return log.substr(start == std::string::npos ? 0 : start + 1,
                      end == std::string::npos ? std::string::npos : end - (start == std::string::npos ? 0 : start + 1));
}

}
