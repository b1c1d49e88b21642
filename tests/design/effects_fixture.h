// Shared helpers of the effect tests: data files written to a temporary folder, script engines with a module of
// effect scripts, and effect registries emptied after every test. Header only: the tests of the whole program use it
// too.
#pragma once
#include <angelscript.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "design/design_library.h"
#include "design/effects/effect_registry.h"
#include "design/effects/effector_registry.h"
#include "design/effects/effectors_file.h"
#include "design/effects/effects_file.h"
#include "design/internal/universe_effect_link.h"
#include "empire/empire_library.h"
#include "script/script_engines.h"
#include "script/script_loader.h"
#include "script/script_registrars.h"
#include "script/script_state.h"
#include "tests/support/temp_home.h"
#include "tests/universe/universe_fixture.h"

namespace qvtest {

// Universe objects, a captured log and empty effect and effector registries (also emptied at the end).
class EffectsTest : public UniverseTest {
protected:
    void SetUp() override
    {
        UniverseTest::SetUp();
        folder = makeTempDir("qveffects");
        previousEffects = effectLink.get();
        installUniverseEffectLink();
        log.clear();
    }
    void TearDown() override
    {
        UniverseTest::TearDown();
        clearEffectors();
        clearEffects();
        clearLoadEffectNames();
        effectLink.install(previousEffects);
        if (scripts) {
            releaseScriptEngines();
            initThreadData(); // gives back this thread's contexts of the old engines
            dropRegistrars();
        }
        std::filesystem::remove_all(folder);
    }

    // Writes the text as a file in the test's folder and returns its path.
    std::string writeFile(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // Loads the text as an Effects file (or an Effectors file) named "fx.txt" and returns the log it made.
    std::string loadEffects(const std::string& text)
    {
        log.clear();
        loadEffectsFile(writeFile("fx.txt", text));
        return log.text();
    }
    std::string loadEffectors(const std::string& text)
    {
        log.clear();
        loadEffectorsFile(writeFile("fx.txt", text));
        return log.text();
    }

    // The engines with the registrars that addRegistrars adds, and `source` built as the server module "effects".
    // The engines go at the test's end.
    void setUpScripts(const std::string& source)
    {
        scripts = true;
        addRegistrars();
        setUpScriptEngines(false);
        AngelScript::asIScriptModule* module = scriptState.serverEngine->GetModule("effects", AngelScript::asGM_ALWAYS_CREATE);
        module->AddScriptSection("effects", source.c_str(), source.size());
        ASSERT_GE(module->Build(), 0) << log.text();
        initThreadData(); // this thread's contexts come from the new engines
    }

    // The libraries up to this one: Empire and Event exist, Object has no methods.
    virtual void addRegistrars()
    {
        clearScriptRegistrars();
        registerEmpireLibrary();
        registerDesignLibrary();
    }
    virtual void dropRegistrars() { clearScriptRegistrars(); }

    std::filesystem::path folder;
    LogCapture log;

private:
    bool scripts = false;
    EffectLink* previousEffects = nullptr;
};

}
