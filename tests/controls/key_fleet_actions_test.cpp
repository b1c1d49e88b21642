// The fleet nearest the camera by key: who joins it and what Shift keeps, and selecting its commander.
#include <gtest/gtest.h>

#include "controls/internal/key_unit_actions.h"
#include "controls/key_bindings.h"
#include "empire/empire_registry.h"
#include "orders/fleet_ai.h"
#include <irrlicht/irrlicht.h>

#include "orders/order_selection.h"
#include "render/render_state.h"
#include "tests/controls/listed_selection.h"
#include "render/objects/graphics_object.h"
#include "render/orbit_camera.h"
#include "render/view/selection.h"
#include "tests/orders/fleet_fixture.h"

using namespace qvtest;

namespace {

// Two fleets stand about 500 units apart with the camera above one of them, and the key functions
// are called directly to see which fleet they pick. Nearness is measured from the orbit camera's
// position, so moving the camera changes the answer. Joining takes its ships from the order
// selection, replaced here by a plain list, while selecting a commander works on the render
// selection and needs objects with graphics.
class KeyFleetActions : public FleetTest {
protected:
    void SetUp() override
    {
        FleetTest::SetUp();
        setActiveEmpire(us);
        orderSelection.install(&selection);
        farMember = ship({0, 0, 3}, us);
        far = fleetOf(ship({0, 0, 0}, us), {farMember});
        near = fleetOf(ship({0, 0, 500}, us));
        // The camera is 50 units from the near commander and about 500 from the far one, so the
        // choice is never close.
        renderState.orbitCamera.position = near->getCommander()->getPosition() + irr::core::vector3df(0, 50, 0);
    }
    void TearDown() override
    {
        // The globals let go of the list and the empire before the base class tears down and the
        // list, a member of this fixture, is destroyed.
        orderSelection.install(nullptr);
        setActiveEmpire(nullptr);
        renderState.orbitCamera.position = {1, 1, 1};
        FleetTest::TearDown();
    }

    ListedSelection selection;
    FleetAI *far = nullptr, *near = nullptr;
    generic_object* farMember = nullptr;
};

TEST_F(KeyFleetActions, OwnSelectedShipsJoinTheFleetNearestTheCamera)
{
    generic_object* loose = ship({0, 0, 20}, us);
    generic_object* inFar = farMember;
    ASSERT_EQ(inFar->getAI()->fleet, far);
    generic_object* foreign = ship({0, 0, 30}, them);
    // One ship of each kind: own without a fleet, own in the far fleet, and another empire's. The
    // call returns true although just the first of them joins.
    selection.selected = {loose, inFar, foreign};

    EXPECT_TRUE(joinNearestFleet(KF_Pressed | KF_Shift));
    EXPECT_EQ(loose->getAI()->fleet, near);
    EXPECT_NE(inFar->getAI()->fleet, near) << "with Shift a ship already in a fleet stays";
    EXPECT_EQ(foreign->getAI()->fleet, nullptr);

    EXPECT_FALSE(joinNearestFleet(0)) << "the release does nothing";
    EXPECT_TRUE(joinNearestFleet(KF_Pressed));
    EXPECT_EQ(inFar->getAI()->fleet, near) << "without Shift it leaves its fleet for the nearest";
    EXPECT_EQ(foreign->getAI()->fleet, nullptr) << "another empire's ship never joins";
}

// The commander of the nearest fleet becomes the one selected object, whatever was selected before; the release
// and an empire without fleets change nothing.
TEST_F(KeyFleetActions, TheNearestFleetsCommanderIsSelectedAlone)
{
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(device, nullptr);
    // Selection works on graphics objects, so each ship that is to be selected needs one.
    std::vector<generic_object*> shown = {near->getCommander(), far->getCommander(), farMember};
    for (generic_object* object : shown)
        object->setGraphics(new graphicsObject(object, device->getSceneManager()->addEmptySceneNode()));
    // Two other objects are selected first, so the press has to replace a selection and not merely
    // fill an empty one.
    selectOnly(sceneGraphics(farMember->getGraphics()));
    addToSelection(sceneGraphics(far->getCommander()->getGraphics()));

    EXPECT_FALSE(selectNearestFleet(0)) << "the release does nothing";
    EXPECT_EQ(getSelectedObjectCount(), 2u);
    EXPECT_TRUE(selectNearestFleet(KF_Pressed));
    ASSERT_NE(getSoleSelected(), nullptr);
    EXPECT_EQ(getSoleSelected()->getObject(), near->getCommander());

    // The camera is now 10 units from the far commander, which makes that fleet the nearest.
    renderState.orbitCamera.position = far->getCommander()->getPosition() + irr::core::vector3df(0, 10, 0);
    EXPECT_TRUE(selectNearestFleet(KF_Pressed | KF_Shift)) << "modifiers do not matter";
    ASSERT_NE(getSoleSelected(), nullptr);
    EXPECT_EQ(getSoleSelected()->getObject(), far->getCommander());

    setActiveEmpire(them);
    EXPECT_FALSE(selectNearestFleet(KF_Pressed)) << "an empire without fleets selects nothing";
    EXPECT_EQ(getSoleSelected()->getObject(), far->getCommander());

    // The selection is emptied before the graphics it points to are removed, and the device that
    // owns their nodes goes last.
    selectOnly(nullptr);
    for (generic_object* object : shown)
        object->getGraphics()->remove(true);
    device->drop();
}

}
