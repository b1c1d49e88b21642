// Joining the fleet nearest the camera by key: who joins, and what Shift keeps.
#include <gtest/gtest.h>

#include "controls/internal/key_unit_actions.h"
#include "controls/key_bindings.h"
#include "empire/empire_registry.h"
#include "orders/fleet_ai.h"
#include "orders/order_selection.h"
#include "tests/controls/listed_selection.h"
#include "render/orbit_camera.h"
#include "tests/orders/fleet_fixture.h"

using namespace qvtest;

namespace {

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
        orbitCamera.position = near->getCommander()->getPosition() + irr::core::vector3df(0, 50, 0);
    }
    void TearDown() override
    {
        orderSelection.install(nullptr);
        setActiveEmpire(nullptr);
        orbitCamera.position = {1, 1, 1};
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

}
