// The mini view on a one-system fixture: the mapping, the rebuild's filters and its visibility rule, hover handed
// to the galaxy view, box selection, clicks and right-click moves.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/app_state.h"
#include "app/event_handler.h"
#include "empire/empire.h"
#include "empire/empire_registry.h"
#include "gui/mini_view.h"
#include "render/galaxy_view_link.h"
#include "render/objects/graphics_object.h"
#include "render/orbit_camera.h"
#include "render/render_state.h"
#include "render/view/selection.h"
#include "tests/render/render_fixture.h"
#include "tests/universe/universe_fixture.h"
#include "universe/mobile_mover.h"
#include "universe/object_flags.h"
#include "universe/solar_system.h"
#include "universe/star.h"

using irr::core::recti;
using irr::core::vector2di;
using irr::core::vector3df;
using irr::gui::MiniItem;
using irr::gui::MiniView;

namespace {

// An object that reports the kind it is given (planets, ships and oddities without their rules).
class KindObject : public generic_object {
public:
    // Takes over the mover. With a null one the object has no orbit, which is why only the
    // fixture's first planet adds an orbit block.
    KindObject(int objectKind, std::unique_ptr<MoveHandler> moveHandler)
        : generic_object(std::move(moveHandler), nullptr, nullptr, 0), kind(objectKind)
    {
    }
    int getKind() const override { return kind; }
    int kind;
};

// What the galaxy view hears from the mini view.
struct RecordingView : GalaxyViewLink {
    // Null is recorded like any object, since it is how the mini view gives up the hover. The list
    // thus shows the order and number of the calls.
    bool setHoveredObject(graphicsObject* object, bool force) override
    {
        hovers.push_back(object);
        return true;
    }
    void moveToPointAim(const vector3df& target, const vector3df& direction, float spacing) override
    {
        moves.push_back({target, direction, spacing});
    }
    struct Move {
        vector3df target, direction;
        float spacing;
    };
    std::vector<graphicsObject*> hovers;
    std::vector<Move> moves;
};

// The system's radius of 100 fills a view of 200 by 200 pixels, so one unit is one pixel and the
// centre is (100, 100). Seen from the top, a local position lands at (100 - x, 100 + z): the
// planet at x 50, z 25 appears at (50, 125), the ship at x -50, z -50 at (150, 50). The
// coordinates in the tests follow from this.
class MiniViewTest : public qvtest::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        appState.shiftDown = appState.controlDown = appState.altDown = false;
        // Kept so that TearDown can put it back; the recorder is a member of the fixture and dies
        // with it.
        previousView = galaxyViewLink.get();
        galaxyViewLink.install(&recorder);
        player = new empire();
        // Makes the system visible to the player. Without it a rebuild is skipped and the view
        // would have no items.
        player->seeAll.store(true);
        setPlayerEmpire(player);
        system = new solarSystem();
        system->radius = 100;
        // Away from the origin, so that a mix-up of local and absolute positions shows up in the
        // results.
        system->position = {1000, 0, 0};
        star = add(new objStar(), {0, 0, 0}, 5);
        auto orbiting = std::make_unique<MobileMover>();
        orbiting->setParked(true);
        OrbitOtherMover& orbit = *orbiting->getOrbit();
        orbit.active = true;
        orbit.widthAxis = 50;
        orbit.depthAxis = 50;
        planet = add(new KindObject(kindPlanet, std::move(orbiting)), {50, 0, 25}, 3);
        planet->name = L"Ember";
        ship = add(new KindObject(kindHulled, nullptr), {-50, 0, -50}, 2);
        // Small enough to count as a small unit, which `display_smallunits` filters separately
        // from the bigger ship.
        smallShip = add(new KindObject(kindHulled, nullptr), {50, 0, 50}, 0.5f);
        oddity = add(new KindObject(kindOddity, nullptr), {0, 0, 80}, 1);
        view = irr::gui::addMiniView(device->getGUIEnvironment(), recti(0, 0, 200, 200), nullptr, -1);
        view->setObject(system);
    }
    void TearDown() override
    {
        // The selection and the camera can still point at graphics objects, so both let go before
        // those are removed below.
        selectOnly(nullptr);
        cameraFollowObject(renderState.orbitCamera, nullptr, false);
        view->remove();
        view->drop();
        for (generic_object* object : objects) {
            object->getGraphics()->remove(true);
            object->kill(true);
        }
        // The system goes after the objects that have it as their parent.
        system->kill(true);
        clearObjectRegistry();
        // The player is unset before it is deleted, so that the registry is not left with a
        // dangling pointer.
        setPlayerEmpire(nullptr);
        delete player;
        galaxyViewLink.install(previousView);
        appState.shiftDown = appState.controlDown = appState.altDown = false;
        RenderTest::TearDown();
    }
    // Gives the object an empty scene node and enters it in `objects`, the list TearDown removes
    // and kills. A test that needs a further object should add it here as well, as the one with
    // the second planet does.
    generic_object* add(generic_object* object, const vector3df& at, float radius)
    {
        object->setParent(system); // takes the position as absolute: place it afterwards
        object->position = at;
        object->radius = radius;
        object->setGraphics(new graphicsObject(object, device->getSceneManager()->addEmptySceneNode(nullptr, -1)));
        objects.push_back(object);
        return object;
    }
    // Goes straight to the view and not through the GUI environment. The view starts at (0, 0), so
    // screen and view coordinates agree. The event's own modifier flags stay zero; Shift is set
    // through `appState`.
    void mouse(irr::EMOUSE_INPUT_EVENT type, int x, int y)
    {
        irr::SEvent event{};
        event.EventType = irr::EET_MOUSE_INPUT_EVENT;
        event.MouseInput.Event = type;
        event.MouseInput.X = x;
        event.MouseInput.Y = y;
        view->OnEvent(event);
    }
    void moveTo(int x, int y) { mouse(irr::EMIE_MOUSE_MOVED, x, y); }
    unsigned countOf(int kind) const
    {
        unsigned n = 0;
        for (unsigned i = 0; i < view->itemCount(); ++i)
            n += view->items()[i].kind == kind;
        return n;
    }
    // Matches the exact centre of an item's square and gives null if none fits, so a mapping that
    // is off by one pixel finds nothing.
    const MiniItem* itemAt(vector2di centre) const
    {
        for (unsigned i = 0; i < view->itemCount(); ++i)
            if (view->items()[i].rect.getCenter() == centre)
                return &view->items()[i];
        return nullptr;
    }

    GalaxyViewLink* previousView = nullptr;
    RecordingView recorder;
    empire* player = nullptr;
    solarSystem* system = nullptr;
    generic_object *star = nullptr, *planet = nullptr, *ship = nullptr, *smallShip = nullptr, *oddity = nullptr;
    std::vector<generic_object*> objects;
    MiniView* view = nullptr;
};

TEST_F(MiniViewTest, ObjectsAreMappedRightToLeftAndPlanetsGetTheirOrbits)
{
    view->update();
    ASSERT_TRUE(view->isShownToPlayer());
    EXPECT_FLOAT_EQ(view->radiusAtRebuild(), 100);
    // The star, the planet, the two ships and the oddity.
    EXPECT_EQ(view->itemCount(), 5u);
    const MiniItem* p = itemAt({50, 125}); // x 50 maps to the left of the centre, z 25 below it
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->kind, MiniItem::planet);
    EXPECT_EQ(p->rect, recti(46, 121, 54, 129));
    EXPECT_EQ(p->name, L"Ember");
    const MiniItem* s = itemAt({100, 100});
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->rect, recti(88, 88, 112, 112));
    EXPECT_EQ(itemAt({150, 50})->rect, recti(149, 49, 151, 51));
    // From the top the height of 40 is ignored and z gives 100 + 80 = 180. In side mode below, the
    // height takes the place of z: 100 + 40 = 140.
    EXPECT_EQ(view->mapPoint({0, 40, 80}), vector2di(100, 180));
    view->mode = irr::gui::MVM_Side;
    EXPECT_EQ(view->mapPoint({0, 40, 80}), vector2di(100, 140));
    // One orbit block of 32 points around the centre: radius 50 is 50 pixels; x runs right to left.
    ASSERT_EQ(view->orbitCount(), 1u);
    // Point 0 lies at x +50, so it is drawn at 100 - 50 = 50. Point 16 is half a turn on, at 100 +
    // 50 = 150, and point 8 a quarter turn, at y 150.
    EXPECT_EQ(view->orbit(0)[0].x, 50);
    EXPECT_EQ(view->orbit(0)[0].y, 100);
    EXPECT_EQ(view->orbit(0)[16].x, 150);
    EXPECT_EQ(view->orbit(0)[8].y, 150);
    // Another object: the items stay until the next rebuild, the orbits go at once.
    view->setObject(nullptr);
    EXPECT_EQ(view->orbitCount(), 0u);
    EXPECT_EQ(view->itemCount(), 5u);
}

TEST_F(MiniViewTest, AnEccentricOrbitTurnedByItsYawIsDrawnThroughThePlacesThePlanetPasses)
{
    // The cast holds because SetUp gave this planet a `MobileMover`; the other objects made there
    // have none.
    OrbitOtherMover& orbit = *static_cast<MobileMover*>(planet->getMover())->getOrbit();
    // Unequal axes together with a yaw: on a circle, a missing or wrongly turned yaw would not
    // change the outline.
    orbit.widthAxis = 60;
    orbit.depthAxis = 40;
    orbit.yearLength = 1;
    orbit.setDiscYaw(0.7f);
    view->update();
    ASSERT_EQ(view->orbitCount(), 1u);
    for (int i = 0; i < 32; i += 5) {
        // Point 5, for example, is compared with the planet at 5/32 of its year, so the drawn loop
        // is checked against the mover's own calculation.
        orbit.yearPosition = float(i) / 32; // the loop's point i is at the angle the year reaches here
        const vector2di place = view->mapPoint(orbit.orbitOffset(0));
        const auto& point = view->orbit(0)[i];
        // `mapPoint` gives whole pixels, hence the tolerance of one.
        EXPECT_NEAR(point.x, place.X, 1) << "point " << i;
        EXPECT_NEAR(point.y, place.Y, 1) << "point " << i;
    }
}

TEST_F(MiniViewTest, TheDisplaySwitchesAndTheVisibilityRuleFilterTheRebuild)
{
    struct Case {
        const char* name;
        bool units, smallUnits, planets, seeAll;
        unsigned ships, planetItems, all;
    };
    // The star and the oddity pass all the switches, so the total is ships + planets + 2: without
    // small units, 1 + 1 + 2 = 4. The last row switches everything off and still expects 5,
    // because the skipped rebuild leaves the earlier items in place.
    const Case cases[] = {
        {"everything", true, true, true, true, 2, 1, 5},
        {"no units, whatever the small units say", false, true, true, true, 0, 1, 3},
        {"units without the small ones", true, false, true, true, 1, 1, 4},
        {"no planets", true, true, false, true, 2, 0, 4},
        {"a system the player cannot see is not rebuilt", false, false, false, false, 2, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->display_units = c.units;
        view->display_smallunits = c.smallUnits;
        view->display_planets = c.planets;
        player->seeAll.store(c.seeAll);
        view->update();
        EXPECT_EQ(view->isShownToPlayer(), c.seeAll);
        EXPECT_EQ(countOf(MiniItem::unit), c.ships);
        EXPECT_EQ(countOf(MiniItem::planet), c.planetItems);
        EXPECT_EQ(view->itemCount(), c.all);
        // the items of the last visible rebuild stay for the next case to start from
        view->display_units = view->display_smallunits = view->display_planets = true;
        player->seeAll.store(true);
        // Refills the view with all 5 items. Without this the last case would start from the 4
        // items left by the case before it.
        view->update();
    }
}

// Two planets whose names would stand on each other show one name: the first in the rebuild's order, or the
// selected one; apart, both show.
TEST_F(MiniViewTest, PlanetNamesNeverStandOnEachOther)
{
    // Lands at (52, 127), two pixels from Ember in each direction. It is added after Ember and so
    // comes second in the rebuild's order.
    generic_object* near = add(new KindObject(kindPlanet, nullptr), {48, 0, 27}, 3);
    near->name = L"Cinder";
    irr::gui::IGUISkin* skin = device->getGUIEnvironment()->getSkin();
    ASSERT_TRUE(skin && skin->getFont()) << "names need a font";
    // The update comes first because `chooseNames` marks the items of the latest rebuild. The
    // names are joined in item order, so the expected text checks the order too.
    const auto shownNames = [&] {
        view->update();
        view->chooseNames(skin->getFont());
        std::wstring names;
        for (unsigned i = 0; i < view->itemCount(); ++i)
            if (view->items()[i].nameShown)
                names += (names.empty() ? L"" : L" ") + view->items()[i].name;
        return names;
    };
    // In pixels, with Ember at (50, 125): x 40, z 30 puts Cinder at (60, 130), where the texts
    // still overlap, and x -50, z -80 puts it at (150, 20), well clear.
    const struct {
        const char* what;
        vector3df cinderAt;
        bool cinderSelected;
        const wchar_t* shown;
    } cases[] = {
        {"on each other: the first", {48, 0, 27}, false, L"Ember"},
        {"on each other, the second selected", {48, 0, 27}, true, L"Cinder"},
        {"a little apart, still touching", {40, 0, 30}, false, L"Ember"},
        {"apart", {-50, 0, -80}, false, L"Ember Cinder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        near->position = c.cinderAt;
        selectOnly(c.cinderSelected ? sceneGraphics(near->getGraphics()) : nullptr);
        EXPECT_EQ(shownNames(), c.shown);
    }
    selectOnly(nullptr);
    view->display_names = false;
    EXPECT_EQ(shownNames(), L"") << "names switched off";
}

TEST_F(MiniViewTest, HoverIsHandedToTheGalaxyViewAndReleasedWhenTheCursorLeaves)
{
    // Moving the mouse is only half of it: the hovered object is looked up and handed on by the
    // `update` that follows.
    moveTo(50, 125);
    view->update();
    EXPECT_EQ(view->hovered(), planet);
    view->update(); // already handed over: not again
    moveTo(5, 5);
    view->update();
    EXPECT_EQ(view->hovered(), nullptr);
    // Three updates but two calls: the planet once, then null once when the cursor reached empty
    // space.
    EXPECT_EQ(recorder.hovers, (std::vector<graphicsObject*>{sceneGraphics(planet->getGraphics()), nullptr}));
    // The star's centre is (100, 100) and its square reaches to 112, but the hover square only 8
    // pixels each way: 109 is out, while 108 and 92 are just in.
    moveTo(109, 109); // inside the star's square but outside its 16-pixel hover square
    view->update();
    EXPECT_EQ(view->hovered(), nullptr);
    moveTo(108, 92); // the hover square's corner counts
    view->update();
    EXPECT_EQ(view->hovered(), star);
}

TEST_F(MiniViewTest, ABoxSelectsShipsOnlyAndShiftKeepsTheSelection)
{
    for (bool shift : {false, true}) {
        SCOPED_TRACE(shift ? "with Shift" : "without Shift");
        // The small ship is at (50, 150), below the box, which ends at y 130. Whether it stays
        // selected therefore depends on Shift alone.
        selectOnly(sceneGraphics(smallShip->getGraphics()));
        appState.shiftDown = shift;
        // A box over the big ship and the planet's corner, and one over nothing but the planet.
        moveTo(40, 40);
        // No `update` has run in this test, so no object is hovered and the press can start a box.
        mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 40, 40);
        moveTo(160, 130);
        mouse(irr::EMIE_LMOUSE_LEFT_UP, 160, 130);
        appState.shiftDown = false;
        EXPECT_TRUE(sceneGraphics(ship->getGraphics())->selected);
        EXPECT_FALSE(sceneGraphics(planet->getGraphics())->selected) << "planets are never box-selected";
        EXPECT_FALSE(sceneGraphics(star->getGraphics())->selected);
        EXPECT_EQ(bool(sceneGraphics(smallShip->getGraphics())->selected), shift);
        // With Shift these are the boxed ship and the small ship kept from before; without it, the
        // boxed ship alone.
        EXPECT_EQ(getSelectedObjectCount(), shift ? 2u : 1u);
    }
}

TEST_F(MiniViewTest, ClickingAPlanetSelectsItAndClickingAgainFollowsIt)
{
    moveTo(50, 125);
    // Needed before the click, which acts on the hovered object and not on the coordinates of the
    // button event.
    view->update();
    mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, 50, 125); // an object is hovered: no box
    mouse(irr::EMIE_LMOUSE_LEFT_UP, 50, 125);
    EXPECT_TRUE(sceneGraphics(planet->getGraphics())->selected);
    // The first click must only select; the camera follows when an object that is already selected
    // is clicked.
    EXPECT_EQ(renderState.orbitCamera.followed, nullptr);
    mouse(irr::EMIE_LMOUSE_LEFT_UP, 50, 125); // no double-click hook: the camera follows instead
    EXPECT_EQ(renderState.orbitCamera.followed, planet->getGraphics());
}

TEST_F(MiniViewTest, ARightClickSendsTheSelectionToThePointUnderTheCursor)
{
    view->update();
    selectOnly(sceneGraphics(ship->getGraphics()));
    // The expected direction runs from the selected ship's absolute place in the scene to the
    // target, so it is read from the node and not from the local position.
    const vector3df shipAt = sceneGraphics(ship->getGraphics())->getNode()->getAbsolutePosition();
    struct Case {
        int x, y;
        vector3df target;
    };
    // The mapping run backwards: x = 1000 + (100 - px), z = py - 100. Pixel (200, 0) gives x =
    // 1000 - 100 = 900 and z = -100.
    const Case cases[] = {
        {100, 100, {1000, 0, 0}}, // the centre: the system's centre
        {0, 100, {1100, 0, 0}},   // the left edge: local x = r
        {200, 0, {900, 0, -100}},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that the size check proves one order per click.
        recorder.moves.clear();
        moveTo(c.x, c.y);
        mouse(irr::EMIE_RMOUSE_LEFT_UP, c.x, c.y);
        ASSERT_EQ(recorder.moves.size(), 1u);
        EXPECT_EQ(recorder.moves[0].target, c.target);
        EXPECT_EQ(recorder.moves[0].direction, c.target - shipAt);
        EXPECT_FLOAT_EQ(recorder.moves[0].spacing, 5);
    }
    selectOnly(nullptr);
    recorder.moves.clear();
    mouse(irr::EMIE_RMOUSE_LEFT_UP, 100, 100);
    EXPECT_TRUE(recorder.moves.empty()) << "nothing selected: nothing moves";
}

} // namespace
