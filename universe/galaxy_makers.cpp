// The galaxy of a new or a saved game, and the systems and stars that map scripts make in it.
#include <cmath>

#include "foundation/random.h"
#include "foundation/save_file.h"
#include "universe/galaxy.h"
#include "universe/graphics_link.h"
#include "universe/internal/maker_steps.h"
#include "universe/internal/orbit_makers.h"
#include "universe/map_descriptions.h"
#include "universe/object_makers.h"
#include "universe/object_registry.h"
#include "universe/star.h"
#include "universe/internal/system_names.h"

namespace {

// Provisional: finishSetup replaces it with a radius fitted to the systems, at least 5000.
constexpr float galaxyRadius = 200000.f;

// Looked up anew by each galaxy, read by the planet graphics while it lives.
const ModelRef* planetModels[4] = {};

void prepareForGalaxy()
{
    const wchar_t* names[4] = {L"sphereHi", L"sphereMd+", L"sphereMd", L"sphereLo"};
    for (int i = 0; i < 4; ++i)
        planetModels[i] = graphicsLink->findModel(names[i]);
    loadSystemNamePool();
}

// A system a loaded game already has keeps its name to itself.
void keepLoadedNames(const objGalaxy& galaxy)
{
    // The index loop takes no lock, so it must run while no other thread can add or remove
    // systems.
    for (unsigned i = 0, n = galaxy.getSystemCount(); i < n; ++i)
        noteSystemNameInUse(galaxy.getSystem(i)->name);
}

void fillStarStates(objStar& star, const Star_Desc& desc)
{
    // Radius 20 gives 20 * 20 * 20 * 1000000 = 8e9; addDamageTaken queues the star's destruction
    // once the accumulated value reaches this maximum.
    star.getOrCreateState(L"Damage").max = desc.Radius * desc.Radius * desc.Radius * 1000000.f;
    State& temperature = star.getOrCreateState(L"Temp K");
    temperature.val = temperature.max = desc.Temperature;
}

} // namespace

const ModelRef* planetLodModel(int level) { return level >= 0 && level < 4 ? planetModels[level] : nullptr; }

objGalaxy* createGalaxy()
{
    prepareForGalaxy();
    auto* galaxy = new objGalaxy();
    galaxy->radius = galaxyRadius;
    graphicsLink->createSystemGraphics(galaxy);
    return galaxy;
}

objGalaxy* loadGalaxy(SaveFileReader& in, ObjectTreeReader readTree)
{
    // The name pool has to be loaded before keepLoadedNames marks the names that the saved systems
    // already use.
    prepareForGalaxy();
    generic_object* root = readTree(in);
    if (!root || root->getKind() != kindGalaxy) {
        // A tree with the wrong kind of root is destroyed silently before the throw, since no
        // caller will receive it; a null root goes straight to the throw.
        if (root)
            root->kill(true);
        throw SaveFileError(5, "Object tree malformed");
    }
    auto* galaxy = static_cast<objGalaxy*>(root);
    galaxy->radius = galaxyRadius;
    keepLoadedNames(*galaxy);
    return galaxy;
}

solarSystem* makeSystem(objGalaxy* galaxy, const System_Desc& desc)
{
    if (!galaxy)
        return nullptr;
    auto* system = new solarSystem();
    system->position = desc.Position;
    system->setParent(galaxy);
    system->radius = desc.StartRadius;
    system->radiusSquared = desc.StartRadius * desc.StartRadius;
    system->name = takeSystemName();
    graphicsLink->createSystemGraphics(system);
    // Announced once position, parent, name and graphics are set; an automatic star follows with
    // its own announcement.
    announceCreation(system);
    if (desc.AutoStar) {
        Star_Desc star;
        star.Radius = std::pow(randomf(1.f), 1.2f) * 60.f + 20.f;
        // The exponent falls as the radius grows, so large stars tend to be hotter: a draw of 0.25
        // gives 2800 at radius 20 (exponent 2) and 15400 at radius 80 (exponent 0.5).
        star.Temperature = std::pow(randomf(1.f), 40.f / star.Radius) * 28800.f + 1000.f;
        makeStar(system, star);
    }
    return system;
}

objStar* makeStar(solarSystem* system, const Star_Desc& desc)
{
    if (!system)
        return nullptr;
    irr::core::vector3df at;
    float extent = 0;
    // Fills `at` and `extent` by reference, so it must run before the position is set and the
    // system is grown.
    auto* star = new objStar(makeOrbitMover(desc.orbit, at, extent));
    star->setParent(system);
    star->position = at;
    star->name = system->name + L" Star";
    star->radius = desc.Radius;
    growSystem(*system, 3.f * desc.Radius);
    // The factor comes to about 1.118 times the extent: an extent of 100 asks for roughly 111.8.
    growSystem(*system, std::sqrt(extent * extent * 1.25f));
    fillStarStates(*star, desc);
    // A colour with zero alpha counts as not given: 0x00FF0000 is ignored and the temperature
    // decides, while 0xFFFF0000 is used as it stands.
    star->colour = desc.StarColor >= 0x01000000u ? desc.StarColor : getBlackBodyColor(desc.Temperature);
    graphicsLink->createStarGraphics(star, star->colour, desc.Brightness);
    announceCreation(star);
    return star;
}
