// Render state and the node extensions on the null driver: the owner-colour and named-value caches (also while a
// simulation thread holds the object), the under-attack value, and the user-settings hook of our nodes.
#include <gtest/gtest.h>

#include <atomic>

#include "app/config_settings.h"
#include "foundation/foundation_state.h"
#include "foundation/system_lock.h"
#include "render/nodes/internal/mesh_node.h"
#include "render/objects/render_state.h"
#include "tests/empire/empire_fixture.h"
#include "tests/render/render_fixture.h"
#include "tests/support/test_thread.h"
#include "tests/support/wait_until.h"
#include "tests/universe/universe_fixture.h"
#include "universe/object_state.h"
#include "universe/solar_system.h"

using namespace irr;

namespace {

using Values = CObjectRenderStateAccess::Values;

class RenderState : public qvtest::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        wasSingleThreaded = foundationState.singleThreaded;
        foundationState.singleThreaded = false; // the object lock is real: a busy object must be seen as busy
        system = new solarSystem();
        object = new qvtest::CountingObject();
        object->setParent(system);
    }
    void TearDown() override
    {
        object->kill(true);
        system->kill(true);
        foundationState.singleThreaded = wasSingleThreaded;
        RenderTest::TearDown();
    }

    solarSystem* system = nullptr;
    generic_object* object = nullptr;
    bool wasSingleThreaded = false;
};

// A new name answers zeros once, then the values read under the lock; every 16th call reads again. While another
// thread holds the object's lock the values stay as they were, and the refresh comes soon after it lets go.
TEST_F(RenderState, NamedValuesAreCachedAndABusyObjectKeepsItsLastValues)
{
    State& ore = object->getOrCreateState(L"Ore");
    ore = State{5, 10, 2, 1, nullptr};
    CObjectRenderStateAccess state(object);
    EXPECT_EQ(state.getNamedValue(L"Ore"), (Values{0, 0, 0, 0})) << "a new name answers zeros first";
    EXPECT_EQ(state.getNamedValue(L"Ore"), (Values{5, 10, 1, 2})) << "val, max, cargo, then required";
    EXPECT_EQ(state.getNamedValue(L"Shield"), (Values{0, 0, 0, 0})) << "a state the object lacks";

    ore.val = 7;
    std::atomic<bool> held{false}, release{false};
    qvtest::TestThread simulation([&] {
        object->lock();
        held = true;
        EXPECT_TRUE(qvtest::waitUntil([&] { return release.load(); })) << "the test never let the lock go";
        object->unlock();
    });
    ASSERT_TRUE(qvtest::waitUntil([&] { return held.load(); })) << "the simulation thread never took the lock";
    for (int call = 0; call < 40; ++call)
        ASSERT_EQ(state.getNamedValue(L"Ore")[0], 5.f) << "call " << call << ": read while the object was busy";
    release = true;
    simulation.join();
    int calls = 0;
    while (state.getNamedValue(L"Ore")[0] != 7.f && calls < 3)
        ++calls;
    EXPECT_LT(calls, 3) << "a busy object is tried again within two calls of being free";
    EXPECT_EQ(state.getNamedValue(L"Shield"), (Values{0, 0, 0, 0}));
}

// Without an owner the colour stays white; an owned object follows its owner's colour within eight calls.
TEST_F(RenderState, TheOwnerColourIsReadAgainEveryEighthCall)
{
    qvtest::GameEmpires empires;
    CObjectRenderStateAccess state(object);
    EXPECT_EQ(state.getOwnerColour(), (std::array<float, 3>{1, 1, 1}));

    empire* owner = empires.add(1, L"Blue");
    ASSERT_NE(owner, nullptr);
    owner->color = 0xFF3366FF;
    object->setOwner(owner);
    const std::array<float, 3> white{1, 1, 1};
    int calls = 1;
    while (state.getOwnerColour() == white)
        ASSERT_LT(++calls, 31) << "an unowned object's colour is read again by the 30th call";
    EXPECT_FLOAT_EQ(state.getOwnerColour()[0], 0x33 / 255.f);
    EXPECT_FLOAT_EQ(state.getOwnerColour()[1], 0x66 / 255.f);

    owner->color = 0xFF000000;
    int stale = 0;
    while (state.getOwnerColour()[2] != 0.f)
        ASSERT_LT(++stale, 9) << "an owned object's colour is read again by the 8th call";
    EXPECT_GT(stale, 0) << "the cache answered at once";
    object->setOwner(nullptr);
}

// Out of sight answers 0 always; a system follows its under-attack bit, another object its own clock.
TEST_F(RenderState, UnderAttackFollowsTheBitsAndTheObjectsClock)
{
    CObjectRenderStateAccess ship(object);
    SystemRenderStateAccess sys(system);
    const struct {
        bool outOfSight, systemBit, attacked;
        float ship, system;
    } cases[] = {
        {false, false, false, 0, 0}, {false, true, false, 0, 1}, {false, false, true, 1, 0},
        {true, true, true, 0, 0},
    };
    for (const auto& c : cases) {
        object->setUnderAttack(c.attacked);
        ship.setFlag(CObjectRenderStateAccess::outOfSightBit, c.outOfSight);
        sys.setFlag(CObjectRenderStateAccess::outOfSightBit, c.outOfSight);
        sys.setFlag(CObjectRenderStateAccess::systemUnderAttack, c.systemBit);
        EXPECT_EQ(ship.underAttackValue(), c.ship) << c.outOfSight << c.systemBit << c.attacked;
        EXPECT_EQ(sys.underAttackValue(), c.system) << c.outOfSight << c.systemBit << c.attacked;
    }
}

// The hook runs each time the node's absolute transform is computed, before its children are placed: a node drawn
// half a unit toward the camera carries its children with it. The node holds its own reference on the settings.
TEST_F(RenderState, TheSettingsHookMovesTheNodeBeforeItsChildren)
{
    scene::ISceneManager* scene = device->getSceneManager();
    scene::ICameraSceneNode* camera = scene->addCameraSceneNode(nullptr, {0, 0, 10}, {0, 0, 0});
    camera->updateAbsolutePosition();
    scene::CMeshNode* ring = scene::addMeshNode(scene, nullptr, nullptr);
    scene::CMeshNode* child = scene::addMeshNode(scene, nullptr, ring);
    child->setPosition({1, 0, 0});
    auto* towardCamera = new approachCam(0.5f);
    ring->setUserSettings(towardCamera);
    scene->getRootSceneNode()->OnAnimate(0);
    EXPECT_TRUE(ring->getAbsolutePosition().equals({0, 0, 0.5f})) << ring->getAbsolutePosition().Z;
    EXPECT_TRUE(child->getAbsolutePosition().equals({1, 0, 0.5f})) << child->getAbsolutePosition().Z;

    towardCamera->grab();
    ring->setUserSettings(nullptr);
    EXPECT_EQ(towardCamera->getReferenceCount(), 2) << "the node dropped its reference once";
    towardCamera->drop();
    towardCamera->drop();
    scene->getRootSceneNode()->OnAnimate(0);
    EXPECT_TRUE(ring->getAbsolutePosition().equals({0, 0, 0})) << "without settings the node stays put";
}

// With shaders on, every graphics object's node gets a render state, a system's that of a system; with shaders
// off, none.
TEST_F(RenderState, NodesGetAStateOnlyWhileShadersAreOn)
{
    const bool shadersBefore = configSettings.shadersEnabled;
    for (bool shaders : {false, true}) {
        configSettings.shadersEnabled = shaders;
        scene::CMeshNode* node = scene::addMeshNode(device->getSceneManager(), nullptr, nullptr);
        attachRenderState(node, system);
        EXPECT_EQ(dynamic_cast<SystemRenderStateAccess*>(renderStateOf(node)) != nullptr, shaders);
        attachRenderState(node, object);
        EXPECT_EQ(renderStateOf(node) != nullptr && !dynamic_cast<SystemRenderStateAccess*>(renderStateOf(node)),
                  shaders);
        node->remove();
    }
    configSettings.shadersEnabled = shadersBefore;
}

}
