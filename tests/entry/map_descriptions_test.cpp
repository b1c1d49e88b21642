// Map scripts describe systems, stars, planets, orbits, ships and oddities, and get exactly the objects described.
#include <gtest/gtest.h>

#include <angelscript.h>

#include <functional>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "design/hull_list.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "script/script_engines.h"
#include "script/script_state.h"
#include "tests/entry/map_fixture.h"
#include "universe/galaxy.h"
#include "universe/galaxy_gas.h"
#include "universe/habitation.h"
#include "universe/hulled.h"
#include "universe/map_descriptions.h"
#include "universe/map_script_runner.h"
#include "universe/object_registry.h"
#include "universe/mobile_mover.h"
#include "universe/object_makers.h"
#include "universe/oddity.h"
#include "universe/orbit_mover.h"
#include "universe/planet_types.h"
#include "universe/star.h"
#include "universe/universe_state.h"

using irr::core::vector3df;
using namespace AngelScript;

namespace {

// A map that makes one system at the origin without a star, then runs `body` with it as `sys`.
std::string withSystem(const std::string& body)
{
    // The body shares one function scope with g, d and sys, so its own variables need other names.
    // AutoStar is off so that the system holds nothing but what the body makes, which the counts
    // in the checks rely on.
    return "void makeMap(Galaxy@ g) {\n  System_Desc d;\n  d.AutoStar = false;\n  System@ sys = makeSystem(g, d);\n" +
           body + "\n}\n";
}

// The children of the map's first system.
const std::vector<generic_object*>& madeObjects()
{
    // Needs a current galaxy with at least one system. The reference leads into that live system,
    // so it must not be used after dropGalaxy().
    return universeState.currentGalaxy->getSystem(0)->getChildren();
}

// The system's sole child as a T. The cast is unchecked, so the caller must pass the kind that
// belongs to T; count and kind are tested before it.
template <class T>
T* only(int kind)
{
    const auto& made = madeObjects();
    if (made.size() != 1 || made[0]->getKind() != kind) {
        // A fatal ASSERT cannot be used in a function that returns a value, so this records the
        // failure and returns null. Callers therefore follow up with ASSERT_NE before they read
        // the object.
        ADD_FAILURE() << "expected exactly one object of kind " << kind << ", the system holds " << made.size();
        return nullptr;
    }
    return static_cast<T*>(made[0]);
}

// A design and an empire that test maps reach through two functions of their own.
hull_list* testLayout = nullptr;
empire* testEmpire = nullptr;
// Registered as plain C functions, these get no fixture pointer, so they read what SetUp put into
// the globals.
const hull_list* scriptTestLayout() { return testLayout; }
empire* scriptTestEmpire() { return testEmpire; }

class MapDescriptions : public qvtest::MapFixture {
protected:
    void SetUp() override
    {
        // The base goes first because it sets up the engines that the registrations below need.
        MapFixture::SetUp();
        createSpecialEmpires();
        testEmpire = addEmpire(1);
        // The fixture keeps the reference it gets here until TearDown drops it. The ship case
        // depends on both the 4, from which it expects a ship radius of 2, and the name, with
        // which the ship's own name must begin.
        testLayout = new hull_list(testEmpire, 4.f, {});
        testLayout->name = L"Cutter";
        // Repeated for every test, because the base TearDown releases the engines. It has to
        // happen before a script that calls these functions is compiled.
        scriptState.serverEngine->RegisterGlobalFunction("const HullLayout@ testLayout()", asFUNCTION(scriptTestLayout),
                                             asCALL_CDECL);
        scriptState.serverEngine->RegisterGlobalFunction("Empire@ testEmpire()", asFUNCTION(scriptTestEmpire),
                                             asCALL_CDECL);
    }
    void TearDown() override
    {
        MapFixture::TearDown(); // the ships drop their designs first
        testLayout->drop();
    }

    // Each run gets a file of its own: script sources are cached by path for the session.
    void run(const std::string& script)
    {
        const std::string name = "described" + std::to_string(runs++) + ".as";
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller
        // still goes on to its own checks.
        ASSERT_TRUE(runMapScript(map(name.c_str(), script))) << log.text();
    }
    // Each test gets a new fixture object, so the count starts at 0 again and only tells apart the
    // runs within one test: described0.as, described1.as and so on.
    int runs = 0;
};

// One row of the table: a label for failure messages, a complete map script, and a check that runs
// while that map's galaxy is still current. A failed ASSERT in a check ends that check alone, so
// later rows still run.
struct Described {
    const char* what;
    std::string script;
    std::function<void()> check;
};

TEST_F(MapDescriptions, EachDescriptionMakesExactlyWhatItDescribes)
{
    const Described cases[] = {
        {"a system without its star",
         "void makeMap(Galaxy@ g) {\n  System_Desc d;\n  d.Position = vector(100, 5, -50);\n  d.AutoStar = false;\n"
         "  d.StartRadius = 77;\n  makeSystem(g, d);\n}\n",
         [] {
             ASSERT_EQ(universeState.currentGalaxy->getSystemCount(), 1u);
             const solarSystem* system = universeState.currentGalaxy->getSystem(0);
             EXPECT_EQ(system->position, vector3df(100, 5, -50));
             // Nothing in this system needs more room, so the start radius is expected back
             // unchanged.
             EXPECT_FLOAT_EQ(system->radius, 77.f);
             EXPECT_TRUE(system->getChildren().empty());
         }},
        {"a system with its automatic star",
         "void makeMap(Galaxy@ g) {\n  System_Desc d;\n  g.createSystem(d);\n}\n",
         [] {
             const objStar* star = only<objStar>(kindStar);
             ASSERT_NE(star, nullptr);
             // The automatic star's size is not fixed, so the check uses bounds: a radius of 20
             // asks for a system radius of at least 60, one of 80 for at least 240.
             EXPECT_GE(star->radius, 20.f);
             EXPECT_LE(star->radius, 80.f);
             EXPECT_GE(universeState.currentGalaxy->getSystem(0)->radius, 3.f * star->radius);
             EXPECT_EQ(star->getMover(), nullptr);
         }},
        {"a fresh star description",
         withSystem("  Star_Desc s;\n  sys.makeStar(s);"),
         [] {
             objStar* star = only<objStar>(kindStar);
             ASSERT_NE(star, nullptr);
             EXPECT_FLOAT_EQ(star->radius, 1.f);
             EXPECT_EQ(star->getMover(), nullptr); // static, at the centre
             EXPECT_EQ(star->position, vector3df());
             // The script set no colour, so the star is expected to take the one that belongs to
             // its default temperature of 15000.
             EXPECT_EQ(star->colour, getBlackBodyColor(15000.f));
             EXPECT_FLOAT_EQ(star->findState(L"Temp K")->val, 15000.f);
             EXPECT_FLOAT_EQ(star->findState(L"Damage")->max, 1000000.f);
             EXPECT_EQ(star->name, universeState.currentGalaxy->getSystem(0)->name + L" Star");
         }},
        {"a coloured star on an orbit",
         withSystem("  Star_Desc s;\n  s.StarColor = Color(255, 10, 20, 30);\n  s.Radius = 10;\n"
                    "  Orbit_Desc o;\n  o.Radius = 300;\n  s.setOrbit(o);\n  sys.makeStar(s);"),
         [] {
             objStar* star = only<objStar>(kindStar);
             ASSERT_NE(star, nullptr);
             // The script's Color takes alpha, red, green, blue: 255, 10, 20, 30 become the bytes
             // FF, 0A, 14, 1E.
             EXPECT_EQ(star->colour, 0xFF0A141Eu);
             ASSERT_NE(star->getMover(), nullptr);
             // 300 * 1.118 is 335.4. Three times the star's radius of 10 would be just 30, so it
             // is the orbit that has to widen the system.
             EXPECT_GE(universeState.currentGalaxy->getSystem(0)->radius, 300.f * 1.118f); // the orbit's reach, with room
         }},
        {"a planet of a named type at a fixed place",
         withSystem("  Planet_Desc p;\n  p.setPlanetType(getPlanetTypeID(\"temperate\"));\n  p.PlanetRadius = 6;\n"
                    "  p.PlanetMass = 2e14;\n  p.RandomConditions = false;\n  Orbit_Desc o;\n  o.IsStatic = true;\n"
                    "  o.Offset = vector(200, 0, 0);\n  p.setOrbit(o);\n  sys.makePlanet(p);"),
         [] {
             objHabitation* planet = only<objHabitation>(kindPlanet);
             ASSERT_NE(planet, nullptr);
             EXPECT_EQ(*planet->getPhysicalType()->name, L"temperate");
             EXPECT_EQ(planet->position, vector3df(200, 0, 0));
             EXPECT_EQ(planet->getMover(), nullptr);
             EXPECT_FLOAT_EQ(planet->radius, 6.f);
             // 2e14 has no exact float value, so the expected mass is rounded to float before it
             // is widened. A plain double 2e14 would differ by more than EXPECT_DOUBLE_EQ allows.
             EXPECT_DOUBLE_EQ(planet->getBaseMass(), double(2e14f));
             // For a radius of 6 the expected space is its square, 36.
             EXPECT_FLOAT_EQ(planet->getStructureSpace(), 36.f);
             EXPECT_TRUE(planet->getConditions().empty());
             EXPECT_EQ(planet->name, universeState.currentGalaxy->getSystem(0)->name + L" I");
         }},
        {"a moon on an orbit about its planet",
         withSystem("  Planet_Desc p;\n  Planet@ world = sys.makePlanet(p);\n  Orbit_Desc o;\n  o.Radius = 20;\n"
                    "  o.setCenter(world.toObject());\n  p.setOrbit(o);\n  sys.makePlanet(p);"),
         [] {
             const auto& made = madeObjects();
             // Children are read in the order they were made: the planet is made[0], the moon
             // made[1]. Both come from the same description, which was given its orbit only after
             // the first makePlanet call.
             ASSERT_EQ(made.size(), 2u);
             auto* moon = dynamic_cast<MobileMover*>(made[1]->getMover());
             ASSERT_NE(moon, nullptr);
             EXPECT_TRUE(moon->isOrbiting());
             EXPECT_EQ(moon->getOrbitTarget(), made[0]);
             // Moons share the numbering of the planets, so the second body made is II although it
             // circles the first.
             EXPECT_EQ(made[1]->name, universeState.currentGalaxy->getSystem(0)->name + L" II");
         }},
        {"a comet held in place",
         withSystem("  Oddity_Desc c;\n  c.set_id(\"comet\");\n  c.setFloat(\"static\", 1);\n"
                    "  c.setFloat(\"radius\", 2);\n  c.setFloat(\"mass\", 3);\n"
                    "  c.setVector(\"position\", vector(5, 6, 7));\n  Object@ made = sys.makeOddity(c);\n"
                    "  if (made is null) print(\"no comet\");"),
         [] {
             objOddity* comet = only<objOddity>(kindOddity);
             ASSERT_NE(comet, nullptr);
             EXPECT_EQ(comet->getOddityType(), ODT_Comet);
             // Setting "static" to 1 is what leaves the comet without a mover; the asteroid in the
             // next case does not set it and gets one.
             EXPECT_EQ(comet->getMover(), nullptr);
             EXPECT_EQ(comet->position, vector3df(5, 6, 7));
             EXPECT_FLOAT_EQ(comet->radius, 2.f);
             EXPECT_DOUBLE_EQ(comet->getBaseMass(), 3.0);
             EXPECT_EQ(comet->name, L"Comet");
         }},
        {"an asteroid on its orbit",
         withSystem("  Oddity_Desc a;\n  a.set_id(\"asteroid\");\n  a.setFloat(\"orb_radius\", 90);\n"
                    "  a.setFloat(\"orb_eccentricity\", 1);\n  sys.makeOddity(a);"),
         [] {
             objOddity* rock = only<objOddity>(kindOddity);
             ASSERT_NE(rock, nullptr);
             EXPECT_EQ(rock->getOddityType(), ODT_Asteroid);
             // Oddities are moved by an OrbitMover, unlike the moon above, whose mover is a
             // MobileMover. The cast gives null for another type of mover, which the next line
             // catches.
             auto* orbit = dynamic_cast<OrbitMover*>(rock->getMover());
             ASSERT_NE(orbit, nullptr);
             EXPECT_TRUE(orbit->active);
             EXPECT_FLOAT_EQ(orbit->radius, 90.f);
         }},
        {"an oddity whose description was reset",
         withSystem("  Oddity_Desc c;\n  c.set_id(\"comet\");\n  c.reset();\n"
                    "  if (sys.makeOddity(c) is null) print(\"nothing made\");"),
         [] { EXPECT_TRUE(madeObjects().empty()); }},
        {"a ship of a design",
         withSystem("  Hull_Desc h;\n  h.set_hull(testLayout());\n  @h.Owner = testEmpire();\n"
                    "  h.Position = vector(30, 0, 40);\n  sys.makeShip(h);"),
         [] {
             objHulled* ship = only<objHulled>(kindHulled);
             ASSERT_NE(ship, nullptr);
             EXPECT_EQ(ship->getOwner(), testEmpire);
             // Compares pointers: the ship must refer to the very design the script passed, not to
             // an equal one.
             EXPECT_EQ(ship->getHull(), testLayout);
             EXPECT_EQ(ship->position, vector3df(30, 0, 40));
             EXPECT_FLOAT_EQ(ship->radius, 2.f); // the design's linear size
             // rfind with position 0 can match only at the start, so this tests for a prefix and
             // leaves the rest of the name open.
             EXPECT_EQ(ship->name.rfind(L"Cutter ", 0), 0u) << std::string(ship->name.begin(), ship->name.end());
         }},
        {"a ship description without a design",
         withSystem("  Hull_Desc h;\n  if (sys.makeShip(h) is null) print(\"nothing made\");"),
         [] { EXPECT_TRUE(madeObjects().empty()); }},
    };
    // The log is cleared before each run so that a failure shows that row's messages alone. The
    // galaxy is dropped only after the check, which still reads its objects.
    for (const Described& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        run(c.script);
        c.check();
        dropGalaxy();
    }
}

// The script prints what it reads back, and the test looks for those lines in the log.
TEST_F(MapDescriptions, DescriptionsKeepWhatTheScriptSetsAndAnswerDefaultsForTheRest)
{
    // Keys are case-sensitive: with "Radius" set to 4, asking for "radius" gives the fallback 9
    // and asking for "Radius" gives 4. The planet types -1 and -2 print nothing; they only have to
    // be accepted without stopping the script.
    run(withSystem("  Oddity_Desc o;\n  o.setFloat(\"Radius\", 4);\n"
                   "  print(\"float \" + o.getFloat(\"radius\", 9) + \" \" + o.getFloat(\"Radius\", 9));\n"
                   "  vector v = o.getVector(\"position\", vector(1, 2, 3));\n  print(\"vector \" + v.z);\n"
                   "  o.clear();\n  print(\"cleared \" + o.getFloat(\"Radius\", 9));\n"
                   "  Planet_Desc p;\n  p.setPlanetType(-1);\n  Planet_Desc q;\n  q.setPlanetType(-2);\n"
                   "  Orbit_Desc a;\n  a.Radius = 1;\n  Orbit_Desc b;\n  b.set(a);\n  print(\"copied \" + b.Radius);\n"
                   "  b.clear();\n  print(\"cleared orbit \" + b.Radius);"));
    // Each expected line includes its line break, so that "vector 3" cannot be satisfied by a
    // longer number such as 30.
    for (const char* line : {"float 9 4\n", "vector 3\n", "cleared 9\n", "copied 1\n", "cleared orbit 500\n"})
        EXPECT_NE(log.text().find(line), std::string::npos) << line << log.text();
}

TEST_F(MapDescriptions, APlanetTypeOutsideTheTableIsRandomAndNeverConstructed)
{
    run(withSystem("  Planet_Desc p;\n  p.setPlanetType(99);\n  for (int i = 0; i < 40; ++i) sys.makePlanet(p);"));
    std::set<std::wstring> seen;
    for (const generic_object* made : madeObjects()) {
        // The cast needs no kind check because the system has no star and the script makes nothing
        // but planets.
        const PlanetPhysicalType* type = static_cast<const objHabitation*>(made)->getPhysicalType();
        EXPECT_FALSE(type->constructed) << "a constructed type was drawn";
        seen.insert(*type->name);
    }
    // With as few as two equally likely types, forty draws would all agree about once in 2^39
    // runs, so a single name means that the type was not drawn anew for each planet.
    EXPECT_GT(seen.size(), 1u) << "forty planets of one random type";
}

TEST_F(MapDescriptions, ANullTypeNameStopsTheMapWithTheReason)
{
    // Calls runMapScript directly, since run() asserts that the map succeeds.
    EXPECT_FALSE(runMapScript(map("null.as", withSystem("  string@ none;\n  getPlanetTypeID(none);"))));
    EXPECT_NE(log.text().find("null string@ passed to getPlanetTypeID"), std::string::npos) << log.text();
}

// The environment hook runs once the galaxy is finished, with the corners of the box around its systems, and may
// lay gas over it.
TEST_F(MapDescriptions, TheEnvironmentHookSeesTheGalaxysBoxAndLaysGas)
{
    run("void makeMap(Galaxy@ g) {\n  System_Desc d;\n  d.AutoStar = false;\n  d.Position = vector(-3000, 0, 0);\n"
        "  makeSystem(g, d);\n"
        "  d.Position = vector(3000, 0, 500);\n  makeSystem(g, d);\n}\n"
        "void createEnvironment(vector low, vector high) {\n"
        "  vector middle((low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f);\n"
        "  createGalaxyGasSprite(\"gas\", 100, middle, Color(0x80FF0000), 50);\n}\n");
    // Running the map calls makeMap only; the hook has to wait for finishSetup below.
    EXPECT_TRUE(galaxyGasSprites().empty()) << "gas before the galaxy was finished";
    universeState.currentGalaxy->finishSetup(true);
    ASSERT_EQ(galaxyGasSprites().size(), 1u) << log.text();
    const GalaxyGasSprite& gas = galaxyGasSprites()[0];
    EXPECT_EQ(gas.material, L"gas");
    // The middle of -3000 and 3000 is 0, and that of 0 and 500 is 250. Room added equally on both
    // sides of the box would not move it.
    EXPECT_NEAR(gas.position.X, 0.f, 1.f);
    EXPECT_NEAR(gas.position.Z, 250.f, 1.f);
    EXPECT_EQ(gas.colour, 0x80FF0000u);
    EXPECT_FLOAT_EQ(gas.fadeDistance, 50.f);
}

}

namespace {

// Addresses of descriptions the engine handed over that do not suit the C++ type held there.
std::vector<std::string> misplacedDescriptions;

template <class T>
void probePlacement(const T& desc)
{
    // For a type aligned to 8 bytes, an address that ends in 4 leaves a remainder of 4 and is
    // recorded. Noting the type instead of failing here lets one expectation report after the
    // whole script has run.
    if (reinterpret_cast<uintptr_t>(&desc) % alignof(T) != 0)
        misplacedDescriptions.push_back(typeid(T).name());
}

// Every probe has the same script name and is chosen by its parameter type. T and the type string
// must name the same description, which nothing here verifies. The engine answers a failed
// registration with a negative number.
template <class T>
void registerProbe(const char* type)
{
    const std::string decl = std::string("void probe(const ") + type + " &in)";
    ASSERT_GE(scriptState.serverEngine->RegisterGlobalFunction(decl.c_str(), asFUNCTION(probePlacement<T>), asCALL_CDECL), 0);
}

} // namespace

// The engine keeps value-type variables on its stack at any 4-byte boundary: each description must be sound at
// both kinds of place a script's locals get (an odd count of words before it, and an even one), and the maker
// must still read what the script set.
TEST_F(MapDescriptions, DescriptionsAreSoundWhereverTheScriptStackPutsThem)
{
    // The probes must be registered before run() compiles the script that calls them.
    registerProbe<Hull_Desc>("Hull_Desc");
    registerProbe<Oddity_Desc>("Oddity_Desc");
    registerProbe<Orbit_Desc>("Orbit_Desc");
    registerProbe<Planet_Desc>("Planet_Desc");
    registerProbe<Star_Desc>("Star_Desc");
    registerProbe<System_Desc>("System_Desc");
    std::string body;
    // Each type gets a block of its own, so the variable names can be used again. An int fills one
    // 4-byte word and serves to shift the description declared after it.
    for (const char* type : {"Hull_Desc", "Oddity_Desc", "Orbit_Desc", "Planet_Desc", "Star_Desc", "System_Desc"})
        body += std::string("  {\n    int pad;\n    ") + type + " first;\n    int pad2;\n    " + type +
                " second;\n    probe(first);\n    probe(second);\n  }\n";
    // Probing makes no objects, so this comet is the only child that the check at the end finds.
    body += "  int pad;\n  Oddity_Desc comet;\n  comet.set_id(\"comet\");\n  comet.setFloat(\"static\", 1);\n"
            "  comet.setFloat(\"radius\", 3);\n  sys.makeOddity(comet);\n";
    // The list is a global that outlives the test, so entries from an earlier run have to go
    // first.
    misplacedDescriptions.clear();
    run(withSystem(body));
    // The message is evaluated only if the expectation fails, and then the list has a front
    // element to show.
    EXPECT_TRUE(misplacedDescriptions.empty()) << misplacedDescriptions.front() << " placed out of its alignment";
    const objOddity* comet = only<objOddity>(4);
    ASSERT_NE(comet, nullptr);
    EXPECT_FLOAT_EQ(comet->radius, 3.f);
}
