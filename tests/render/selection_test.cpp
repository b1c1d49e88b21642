// The selection set on the null driver: the selection id and sub-selection rules, ring sizes and colours, click
// modifiers, the frame's purge, and actions that change the selection while they run.
#include <gtest/gtest.h>

#include <vector>

#include "app/app_state.h"
#include "app/event_handler.h"
#include "render/objects/graphics_object.h"
#include "orders/order_selection.h"
#include "render/galaxy_view_link.h"
#include "render/objects/object_factory.h"
#include "render/view/CSelectRing.h"
#include "render/view/selection.h"
#include "tests/render/render_fixture.h"
#include "tests/universe/universe_fixture.h"
#include "universe/graphics_link.h"
#include "universe/object_registry.h"
#include "universe/solar_system.h"

using namespace irr;

namespace {

// Each test starts with three unowned objects of radius 1 in `things`, selectable but not
// selected. `objects` holds everything `make` was given, so an extra object a test makes that way
// is cleaned up in TearDown as well.
class SelectionTest : public qvtest::RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        // Read before the install below replaces it, so that TearDown can put the same link back.
        previousLink = graphicsLink.get();
        installUniverseGraphicsLink();
        appState.shiftDown = appState.controlDown = appState.altDown = false;
        for (int i = 0; i < 3; ++i)
            things.push_back(make(new qvtest::CountingObject(), 1));
    }
    void TearDown() override
    {
        // The selection is global, so it is emptied while the graphics are still in the scene;
        // otherwise its entries and rings would carry over into the teardown of the objects and
        // the next test.
        selectOnly(nullptr);
        appState.shiftDown = appState.controlDown = appState.altDown = false;
        // Graphics leave the scene before their object is killed, and the previous link returns
        // after the last kill, so the objects end under the link they were made with.
        for (generic_object* object : objects) {
            if (object->getGraphics())
                object->getGraphics()->remove(true);
            object->kill(true);
        }
        clearObjectRegistry();
        graphicsLink.install(previousLink);
        RenderTest::TearDown();
    }
    // Plain graphics (an empty node) for the object; the object's graphics field holds them.
    graphicsObject* make(generic_object* object, float radius)
    {
        // Ring sizes are checked against this radius: a system made with 80 is expected to get a
        // ring reaching 120.
        object->radius = radius;
        auto* g = new graphicsObject(object, device->getSceneManager()->addEmptySceneNode(nullptr, -1));
        object->setGraphics(g); // the field's reference; the scene's goes with `remove` at the end
        objects.push_back(object);
        return g;
    }
    // Rings are found as children of the object's node. This gives the first one, or null when the
    // object has none, so a leftover second ring goes unnoticed here; `ringCount` is there to
    // catch that.
    static scene::CSelectRing* ringOf(graphicsObject* g)
    {
        for (scene::ISceneNode* child : g->getNode()->getChildren())
            if (auto* ring = dynamic_cast<scene::CSelectRing*>(child))
                return ring;
        return nullptr;
    }
    static unsigned ringCount(graphicsObject* g)
    {
        unsigned n = 0;
        for (scene::ISceneNode* child : g->getNode()->getChildren())
            n += dynamic_cast<scene::CSelectRing*>(child) != nullptr;
        return n;
    }

    GraphicsLink* previousLink = nullptr;
    std::vector<generic_object*> objects;
    std::vector<graphicsObject*> things;
};

// The steps build on each other: each starts from the selection the one before left. `count` and
// `subSelection` are the values after the step, while `idRise` is how much that step alone adds.
TEST_F(SelectionTest, TheIdAndTheSubSelectionFollowTheirRules)
{
    using G = graphicsObject*;
    // Nothing in the fixture resets the id, so the test compares against where it starts instead
    // of a fixed number.
    const uint32_t start = getSelectionId();
    // The id counts requests, not changes: selecting `a` again or deselecting an unselected object
    // still adds one. A deselect resets the sub-selection when it exceeds the new count: with two
    // left, 2 stays but 3 becomes 0. Setting it checks no range, so 99 is stored as given. The
    // steps capture nothing, which lets them be plain function pointers; the three objects come in
    // as arguments.
    const struct {
        const char* step;
        void (*run)(G, G, G);
        uint32_t idRise;
        unsigned count;
        uint32_t subSelection;
    } steps[] = {
        {"select a", [](G a, G, G) { setSubSelection(5), selectOnly(a); }, 1, 1, 0},
        {"select a again", [](G a, G, G) { selectOnly(a); }, 1, 1, 0},
        {"add b and c", [](G, G b, G c) { addToSelection(b), addToSelection(c); }, 2, 3, 0},
        {"add b again", [](G, G b, G) { setSubSelection(2), addToSelection(b); }, 1, 3, 2},
        {"deselect c, index 2 stays", [](G, G, G c) { deselectObject(c); }, 1, 2, 2},
        {"index 3 beyond the new count", [](G, G b, G c) { addToSelection(c), setSubSelection(3), deselectObject(b); }, 2, 2, 0},
        {"deselect what is not selected", [](G, G b, G) { setSubSelection(1), deselectObject(b); }, 1, 2, 1},
        {"index far beyond stays stored", [](G, G, G) { setSubSelection(99); }, 0, 2, 99},
        {"purge of live objects", [](G, G, G) { purgeSelection(); }, 0, 2, 99},
        {"add null", [](G, G, G) { addToSelection(nullptr), deselectObject(nullptr); }, 0, 2, 99},
        {"the player's clear", [](G, G, G) { selectOnly(nullptr); }, 1, 0, 0},
        {"clearSelection raises nothing", [](G a, G, G) { addToSelection(a); SelectionLockGuard hold; clearSelection(); }, 1, 0, 0},
    };
    // Runs up with the rises, ending at start + 11. One wrong rise therefore also fails the id
    // check of the steps after it.
    uint32_t id = start;
    for (const auto& s : steps) {
        s.run(things[0], things[1], things[2]);
        id += s.idRise;
        EXPECT_EQ(getSelectionId(), id) << s.step;
        EXPECT_EQ(getSelectedObjectCount(), s.count) << s.step;
        EXPECT_EQ(getSubSelection(), s.subSelection) << s.step;
    }
}

TEST_F(SelectionTest, RingsAreOneAndAHalfUnitsOrOneAndAHalfSystemRadiiAndWhiteWhenUnowned)
{
    graphicsObject* system = make(new solarSystem(), 80);
    selectOnly(things[0]);
    scene::CSelectRing* first = ringOf(things[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(things[0]->selected);
    selectOnly(things[0]); // again: the old ring goes, a new one comes
    EXPECT_EQ(ringCount(things[0]), 1u);
    addToSelection(system);
    scene::CSelectRing* ring = ringOf(system);
    ASSERT_NE(ring, nullptr);
    // One and a half times the system's radius: 80 * 1.5 = 120. The plain object below gets a
    // fixed 1.5 instead.
    EXPECT_FLOAT_EQ(ring->vertex(3).Pos.X, 120);
    EXPECT_FLOAT_EQ(ring->vertex(0).Pos.Z, -120);
    EXPECT_FLOAT_EQ(ring->getBoundingBox().MaxEdge.Y, 0.01f);
    EXPECT_FLOAT_EQ(ringOf(things[0])->vertex(3).Pos.X, 1.5f);
    EXPECT_EQ(ring->vertex(1).Color.color, 0xFFFFFFFFu);
    EXPECT_EQ(ring->vertex(1).TCoords, core::vector2df(1, 0));
    addToSelection(system); // already in: the ring stays as it was
    // The same pointer shows that the ring was not rebuilt, unlike with `selectOnly` on a selected
    // object above.
    EXPECT_EQ(ringOf(system), ring);
    EXPECT_EQ(ringCount(system), 1u);
    deselectObject(system);
    EXPECT_EQ(ringCount(system), 0u) << "the ring leaves the scene with its entry";
    EXPECT_FALSE(system->selected);
}

// `count` includes `a`, which is selected before each click. In the first row control alone would
// deselect `b` and leave 1, so a count of 2 shows that shift was looked at first.
TEST_F(SelectionTest, ClicksFollowTheModifiersFirstRuleThatApplies)
{
    graphicsObject *a = things[0], *b = things[1];
    const struct {
        bool shift, control, alt, bSelectedBefore;
        unsigned count;
        bool bSelectedAfter;
    } clicks[] = {
        {true, true, false, true, 2, true},    // shift wins: adds (b stays)
        {false, true, false, true, 1, false},  // control on a selected object: deselects it
        {false, true, false, false, 2, true},  // control on an unselected one: adds it
        {false, false, true, true, 1, false},  // alt: deselects
        {false, false, false, false, 1, true}, // none: b alone
    };
    for (const auto& c : clicks) {
        selectOnly(a);
        if (c.bSelectedBefore)
            addToSelection(b);
        // The keys go down after the starting selection is built and come up right after the
        // click, so they cover `selectWithModifiers` alone.
        appState.shiftDown = c.shift, appState.controlDown = c.control, appState.altDown = c.alt;
        selectWithModifiers(b);
        appState.shiftDown = appState.controlDown = appState.altDown = false;
        EXPECT_EQ(getSelectedObjectCount(), c.count) << c.shift << c.control << c.alt;
        EXPECT_EQ(bool(b->selected), c.bSelectedAfter) << c.shift << c.control << c.alt;
    }
}

TEST_F(SelectionTest, PurgeDropsOnlyRemovedObjectsAndQueriesAnswerByPosition)
{
    selectOnly(things[0]);
    addToSelection(things[1]);
    addToSelection(things[2]);
    // Three are selected, so there is no sole one. Positions run from 0 to 2, and asking for 3
    // gives null.
    EXPECT_EQ(getSoleSelected(), nullptr);
    EXPECT_EQ(getSelectedAt(3), nullptr);
    EXPECT_NE(getSelectedAt(2), nullptr);
    const uint32_t id = getSelectionId();
    things[1]->remove(true);
    purgeSelection();
    EXPECT_EQ(getSelectedObjectCount(), 2u);
    // Unlike a deselect, a purge leaves the id alone even when it drops an entry, though the flag
    // and the ring go as usual.
    EXPECT_EQ(getSelectionId(), id);
    EXPECT_FALSE(things[1]->selected);
    EXPECT_EQ(ringCount(things[1]), 0u);
    deselectObject(things[2]);
    EXPECT_EQ(getSoleSelected(), things[0]);
    addToSelection(things[1]); // removed: only the id rises
    EXPECT_EQ(getSelectedObjectCount(), 1u);
    selectOnly(things[1]);     // removed: the player's clear
    EXPECT_EQ(getSelectedObjectCount(), 0u);
}

// Actions run on held copies after the lock is released: one that deselects the others still visits them all.
TEST_F(SelectionTest, AnActionThatDeselectsDuringForEachSelectedStillVisitsEveryObject)
{
    // The first call already empties the selection, so the second and third visits can come only
    // from the copies taken beforehand.
    struct DeselectAll : SelectedObjectAction {
        void act(graphicsObject* g) override
        {
            visited.push_back(g);
            // A lower bound, because the first visit may find the selection's own reference still
            // there, while later visits come after it was dropped.
            EXPECT_GE(g->referenceCount(), 2) << "held while it runs";
            selectOnly(nullptr);
        }
        std::vector<graphicsObject*> visited;
    } action;
    forEachSelected(action);
    EXPECT_TRUE(action.visited.empty()) << "an empty set calls nothing";
    for (graphicsObject* g : things)
        addToSelection(g);
    forEachSelected(action);
    EXPECT_EQ(action.visited.size(), 3u);
    EXPECT_EQ(getSelectedObjectCount(), 0u);
}

// The orders' queue key is the galaxy view's answer, held or not; the link's default holds nothing.
TEST_F(SelectionTest, OrdersAskTheGalaxyViewForTheQueueKey)
{
    // The view lives on this test's stack, so the previous link has to be back in place before the
    // test returns.
    struct FakeView : GalaxyViewLink {
        bool queueModifierHeld() const override { return held; }
        bool held = false;
    } view;
    GalaxyViewLink* viewBefore = galaxyViewLink.get();
    OrderSelection* selectionBefore = orderSelection.get();
    installOrderSelection();

    EXPECT_FALSE(orderSelection->queueModifierHeld()) << "the default view";
    galaxyViewLink.install(&view);
    // Going from true to false and back shows that the view is asked on each call and no earlier
    // answer is kept.
    for (bool held : {true, false, true}) {
        view.held = held;
        EXPECT_EQ(orderSelection->queueModifierHeld(), held);
    }
    // Shift is down while the view says no, so an order selection that read `appState` itself
    // would answer true here. TearDown releases the key.
    appState.shiftDown = true;
    view.held = false;
    EXPECT_FALSE(orderSelection->queueModifierHeld()) << "the view's answer, not the render's own reading";

    orderSelection.install(selectionBefore);
    galaxyViewLink.install(viewBefore);
}

} // namespace
