// Shared set-up of the subsystem tests: a few effects, effectors and technologies to refer to, graphics resources
// that know one material and one particle system, and registries emptied after every test.
#pragma once
#include "design/effects/effector_resources.h"
#include "design/subsystem_def.h"
#include "design/subsystems_file.h"
#include "empire/research/technology_file.h"
#include "empire/research/technology_registry.h"
#include "tests/design/effects_fixture.h"

namespace qvtest {

// Knows the material "Shiny" (and the fallback "GenericSubSys") and the particle system "sparks".
class SubSystemResources : public EffectorResources {
public:
    const GraphicsMaterial* findMaterial(const std::wstring& name) const override
    {
        if (name == L"Shiny")
            return shiny;
        return name == L"GenericSubSys" ? generic : errorMaterial;
    }
    bool isErrorMaterial(const GraphicsMaterial* m) const override { return m == errorMaterial; }
    bool isParticleSystemLoaded(const std::wstring& name) const override { return name == L"sparks"; }

    const GraphicsMaterial* shiny = reinterpret_cast<const GraphicsMaterial*>(&shiny);
    const GraphicsMaterial* generic = reinterpret_cast<const GraphicsMaterial*>(&generic);
    const GraphicsMaterial* errorMaterial = reinterpret_cast<const GraphicsMaterial*>(&errorMaterial);
};

class SubSystemsTest : public EffectsTest {
protected:
    void SetUp() override
    {
        EffectsTest::SetUp();
        effectorResources.install(&resources);
        loadEffects("Name: Damage\nValue: Amount\nOnActive: AddMax(Amount, \"Ore\", 0)\n"
                    "Name: Pair\nValue: A\nValue: B\n");
        loadEffectors("Effector: Gun\nValue: Power\nValue: Delay\nIsWeapon: true\n"
                      "Effector: Tool\nValue: Reach\n");
        loadTechnologiesText("Technology: Armory\nTechnology: Optics\n");
        log.clear();
    }
    void TearDown() override
    {
        if (galaxy) { // its planets' structures still use their definitions and effects as they go
            galaxy->kill(true);
            galaxy = nullptr;
        }
        clearSubSystemDefs();
        clearTechnologies();
        effectorResources.install(nullptr);
        EffectsTest::TearDown();
    }

    // Loads the text as a Sub Systems file (or a technology file) named "fx.txt" and returns the log it made.
    std::string loadSubSystems(const std::string& text)
    {
        log.clear();
        loadSubSystemsFile(writeFile("fx.txt", text));
        return log.text();
    }
    std::string loadTechnologiesText(const std::string& text)
    {
        log.clear();
        loadTechnologies(writeFile("tech.txt", text));
        return log.text();
    }

    const SubSystemDef& def(const wchar_t* name)
    {
        const SubSystemDef* found = findSubSystemDef(name);
        EXPECT_NE(found, nullptr) << "no definition";
        static const SubSystemDef none;
        return found ? *found : none;
    }
    // "<path>(<line>)" of the file loadSubSystems writes.
    std::string at(int line) const { return (folder / "fx.txt").string() + "(" + std::to_string(line) + ")"; }

    SubSystemResources resources;
};

} // namespace qvtest
