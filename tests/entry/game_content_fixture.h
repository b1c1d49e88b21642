// The game's own rule data loaded as the data stage loads it (effects, technologies, effectors, subsystems), with
// every library registered and the server module "effects" built from the game's script.
#pragma once
#include <irrlicht/irrlicht.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "design/effects/effectors_file.h"
#include "design/effects/effects_file.h"
#include "design/subsystem_def.h"
#include "design/subsystems_file.h"
#include "empire/research/technology_file.h"
#include "empire/research/technology_registry.h"
#include "render/render_state.h"
#include "render/particles/particle_session.h"
#include "tests/design/effects_fixture.h"
#include "tests/entry/registered_libraries.h"
#include "tests/support/temp_home.h"

namespace qvtest {

class GameContentTest : public EffectsTest {
protected:
    void SetUp() override
    {
        registerLibrariesOnce(); // first, so that the fixture hands back the program's own effect link at the end
        EffectsTest::SetUp();
        const std::filesystem::path data = sourceDir() / "Game Data";
        std::ifstream script(data / "scripts/server/effects.as");
        std::stringstream source;
        source << script.rdbuf();
        setUpScripts(source.str());
        loadParticles();
        log.clear();
        loadEffectsFile((data / "Effects/effects.txt").string());
        loadTechnologies((data / "Technologies/technologies.txt").string());
        loadEffectorsFile((data / "Effectors/effectors.txt").string());
        for (const char* file : {"Sub Systems/ship_systems.txt", "Sub Systems/structures.txt"})
            loadSubSystemsFile((data / file).string());
        loaded = log.text();
    }
    void TearDown() override
    {
        clearSubSystemDefs();
        clearTechnologies();
        endParticleGenerator();
        initDeviceGlobals(nullptr);
        if (device)
            device->drop();
        EffectsTest::TearDown();
    }
    // The effectors and subsystems name particle systems: the game's own definitions, on a null device's scene.
    void loadParticles()
    {
        device = irr::createDevice(irr::video::EDT_NULL);
        ASSERT_NE(device, nullptr);
        initDeviceGlobals(device);
        startParticleGenerator();
        for (const auto& entry : std::filesystem::directory_iterator(sourceDir() / "Particles"))
            if (entry.path().extension() == ".spr")
                loadParticleFile(entry.path().string());
    }
    // Every library registered, as in the program; the registrations stay for the other tests of this program.
    void addRegistrars() override { registerLibrariesOnce(); }
    void dropRegistrars() override {}

    std::string loaded; // the log of the loading
    irr::IrrlichtDevice* device = nullptr;
};

} // namespace qvtest
