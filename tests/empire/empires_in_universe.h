// Empires beside universe objects: the empire library answers the universe's questions while the test runs.
#pragma once
#include <memory>

#include "app/app_state.h"
#include "empire/empire.h"
#include "empire/universe_empire_link.h"
#include "tests/empire/empire_fixture.h"
#include "tests/universe/universe_fixture.h"

namespace qvtest {

// Red, Blue and Green after the special empire; the link is put back and the empires go after the objects.
class EmpiresInUniverse : public UniverseTest {
protected:
    void SetUp() override
    {
        UniverseTest::SetUp();
        installUniverseEmpireLink();
        empires = std::make_unique<GameEmpires>();
        red = empires->add(1, L"Red");
        blue = empires->add(2, L"Blue");
        green = empires->add(3, L"Green");
    }
    void TearDown() override
    {
        UniverseTest::TearDown();
        empires.reset();
        empireLink.install(nullptr);
        appState.galaxyLive.store(false);
    }
    std::unique_ptr<GameEmpires> empires;
    empire* red = nullptr;
    empire* blue = nullptr;
    empire* green = nullptr;
};

} // namespace qvtest
