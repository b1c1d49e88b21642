// The galaxy view's overlay lines on the null driver: where a mover is heading, which lines show for which object,
// the move-to-point aim, and the width that keeps lines equally thick on screen.
#include <gtest/gtest.h>
#include <irrlicht/irrlicht.h>

#include <chrono>

#include "app/app_state.h"
#include "app/config_settings.h"
#include "app/event_handler.h"
#include "render/render_state.h"
#include "render/galaxy_view_link.h"
#include "render/nodes/internal/beam_node.h"
#include "render/objects/internal/gfx_mesh.h"
#include "render/objects/object_factory.h"
#include "render/objects/render_group.h"
#include "render/resources/resource_registry.h"
#include "render/view/overlays.h"
#include "render/view/selection.h"
#include "foundation/mutex.h"
#include "orders/object_ai.h"
#include "orders/order.h"
#include "tests/support/test_thread.h"
#include "tests/support/wait_until.h"
#include "tests/render/scene_with_empires.h"
#include "universe/graphics_link.h"
#include "universe/mobile_mover.h"
#include "universe/object_flags.h"

using namespace irr;
using scene::CBeamNode;

namespace {

enum { subDestination, hoverDestination, subRally, hoverRally, moveTarget, moveDrop, movePlane, subHeight };

class AimedView : public GalaxyViewLink {
public:
    bool moveToPointTarget(core::vector3df& target, float& h) const override
    {
        target = point;
        h = height;
        return true;
    }
    core::vector3df point;
    float height = 0;
};

// A move order to a point or an object, as the queue holds it; it never runs here.
class MoveOrder : public Order {
public:
    MoveOrder(generic_object* object, const core::vector3df& at) : target(object), point(at) {}
    unsigned getType() const override { return OrdT_Move; }
    int execute(generic_object*) override { return 0; }
    std::unique_ptr<Order> clone() const override { return std::make_unique<MoveOrder>(target, point); }
    bool hasDestination() const override { return true; }
    generic_object* getTargetObject() const override { return target; }
    core::vector3df getTargetPoint() const override { return point; }

    generic_object* target;
    core::vector3df point;
};

// Any other order, with a place of its own that a move line must not take.
class OtherOrder : public MoveOrder {
public:
    using MoveOrder::MoveOrder;
    unsigned getType() const override { return OrdT_Move + 1; }
};

// A unit's queue that only holds what it is given. Counted: `held` makes one with the test's reference, which
// `let go` drops once the ship has let go of it.
class OrderQueue : public ObjectAI {
public:
    static OrderQueue* held()
    {
        auto* queue = new OrderQueue;
        queue->grab();
        return queue;
    }
    static void letGo(generic_object* ship, OrderQueue* queue)
    {
        ship->setObjectAI(nullptr);
        queue->drop();
    }

    void setOrder(std::unique_ptr<Order> order, bool) override { orders.push_back(std::move(order)); }
    void insertBeforeAutomation(std::unique_ptr<Order> order) override { orders.push_back(std::move(order)); }
    void appendOrder(std::unique_ptr<Order> order) override { orders.push_back(std::move(order)); }
    void insertOrderBefore(std::unique_ptr<Order> order, const Order*) override { orders.push_back(std::move(order)); }
    void removeOrdersOfType(unsigned, bool) override {}
    void clearOrders(bool) override { orders.clear(); }
    bool hasOrderAfter(const Order*, bool) const override { return false; }
    core::vector3df getFinalDestination() const override { return {}; }
    core::vector3df getWaypoint(unsigned) const override { return {}; }
    bool hasOrderOfType(unsigned) const override { return false; }
    bool hasOrder(const Order*) const override { return false; }
    void removeOrderAt(unsigned) override {}
    void removeOrder(const Order*) override {}
    unsigned getOrderCount() const override { return unsigned(orders.size()); }
    Order* getOrder(unsigned index) const override { return index < orders.size() ? orders[index].get() : nullptr; }
    void tick(float) override {}
    float rateTarget(const generic_object*) const override { return 1.f; }
    bool orbits() const override { return false; }

    std::vector<std::unique_ptr<Order>> orders;
};

// A ship as the selection's move lines pick them out: a hulled object.
class Hulled : public qvtest::CountingObject {
public:
    using CountingObject::CountingObject;
    int getKind() const override { return kindHulled; }
};

class Overlays : public qvtest::SceneWithEmpires {
protected:
    void SetUp() override
    {
        SceneWithEmpires::SetUp();
        previousView = galaxyViewLink.get();
        galaxyViewLink.install(&view);
        camera = device->getSceneManager()->addCameraSceneNode(nullptr, {0, 0, -100}, {0, 0, 0});
        camera->updateAbsolutePosition();
        system = addSystem({0, 0, 0}, 500.f);
        createOverlays();
    }
    void TearDown() override
    {
        removeOverlays();
        galaxyViewLink.install(previousView);
        SceneWithEmpires::TearDown();
    }

    // A ship of `owner` in the system with a free-flight mover and a mesh; the world keeps it.
    template <class Kind = qvtest::CountingObject>
    generic_object* addShip(const core::vector3df& at, empire* owner, MobileMover** mover = nullptr)
    {
        auto own = std::make_unique<MobileMover>();
        if (mover)
            *mover = own.get();
        auto* ship = new Kind(std::move(own));
        ship->position = at;
        ship->setParent(system);
        ship->setOwner(owner);
        ship->publishMotion();
        giveMesh(ship);
        viewedRenderGroup()->update();
        return ship;
    }

    scene::ICameraSceneNode* camera = nullptr;
    solarSystem* system = nullptr;
    GalaxyViewLink* previousView = nullptr;
    AimedView view;
};

// Idle, to a point, to a target, at an offset from a moving target (its destination wins), and two ships that
// follow each other at offsets (the walk ends after four targets instead of overflowing the stack).
TEST_F(Overlays, MoverDestinationsFollowTargets)
{
    MobileMover *a, *b, *c;
    generic_object* shipA = addShip({0, 0, 0}, red, &a);
    generic_object* shipB = addShip({50, 0, 0}, red, &b);
    generic_object* shipC = addShip({90, 0, 0}, red, &c);
    core::vector3df d;
    EXPECT_FALSE(getMoverDestination(shipA, d)) << "no thrust: idle";
    a->setThrust(1);
    a->setDestination({5, 6, 7});
    ASSERT_TRUE(getMoverDestination(shipA, d));
    EXPECT_EQ(d, core::vector3df(5, 6, 7));
    a->setTarget(shipB);
    ASSERT_TRUE(getMoverDestination(shipA, d));
    EXPECT_EQ(d, sceneGraphics(shipB->getGraphics())->getNode()->getAbsolutePosition()) << "the target's drawn place";
    a->setTargetOffset(shipB, {1, 0, 0});
    ASSERT_TRUE(getMoverDestination(shipA, d));
    EXPECT_EQ(d, sceneGraphics(shipB->getGraphics())->getNode()->getAbsolutePosition() + core::vector3df(1, 0, 0))
        << "an idle target: its place plus the offset";
    b->setThrust(1);
    b->setDestination({200, 0, 0});
    ASSERT_TRUE(getMoverDestination(shipA, d));
    EXPECT_EQ(d, core::vector3df(200, 0, 0)) << "a moving target: where it is going";
    b->setTargetOffset(shipA, {2, 0, 0});
    c->setThrust(1);
    c->setTargetOffset(shipA, {0, 0, 3});
    EXPECT_TRUE(getMoverDestination(shipC, d)) << "a ring of followers ends";
}

// Destination lines: own moving ships beyond two radii of their goal only; rally and height lines for anyone's.
TEST_F(Overlays, LinesShowForTheRightObjects)
{
    MobileMover *mine, *theirs;
    generic_object* own = addShip({0, 10, 0}, red, &mine);
    generic_object* foreign = addShip({30, 0.05f, 0}, blue, &theirs);
    mine->setThrust(1);
    theirs->setThrust(1);
    theirs->setDestination({300, 0, 0});
    CBeamNode* line = overlayBeam(subDestination);
    const struct {
        const char* what;
        generic_object* ship;
        core::vector3df goal;
        bool shown;
    } destinations[] = {
        {"own, far from its goal", own, {100, 10, 0}, true},
        {"own, within two radii", own, {1.5f, 10, 0}, false},
        {"foreign", foreign, {300, 0, 0}, false},
    };
    for (const auto& c : destinations) {
        if (c.ship == own)
            mine->setDestination(c.goal);
        placeDestinationLine(sceneGraphics(c.ship->getGraphics()), line);
        EXPECT_EQ(line->isVisible(), c.shown) << c.what;
    }
    own->setRally(foreign);
    placeRallyLine(sceneGraphics(own->getGraphics()), overlayBeam(subRally));
    EXPECT_TRUE(overlayBeam(subRally)->isVisible());
    placeHeightLine(sceneGraphics(own->getGraphics()), overlayBeam(subHeight));
    EXPECT_TRUE(overlayBeam(subHeight)->isVisible()) << "10 above the plane";
    EXPECT_EQ(overlayBeam(subHeight)->getEnd(), core::vector3df(0, -10, 0));
    placeHeightLine(sceneGraphics(foreign->getGraphics()), overlayBeam(subHeight));
    EXPECT_FALSE(overlayBeam(subHeight)->isVisible()) << "on the plane";
    placeHeightLine(sceneGraphics(system->getGraphics()), overlayBeam(subHeight));
    EXPECT_FALSE(overlayBeam(subHeight)->isVisible()) << "a system itself";
    const int modeBefore = configSettings.iSystemPlaneMode;
    configSettings.iSystemPlaneMode = 3;
    placeHeightLine(sceneGraphics(own->getGraphics()), overlayBeam(subHeight));
    EXPECT_FALSE(overlayBeam(subHeight)->isVisible()) << "plane mode never";
    configSettings.iSystemPlaneMode = modeBefore;
    own->setRally(nullptr);
}

// Each selected own ship with a move order shows a line from it to the order's point or object; a ship with no move
// order, another empire's ship, a ship already at its target and anything but a ship show none.
TEST_F(Overlays, SelectedShipsShowLinesToTheirMoveTargets)
{
    generic_object* target = addShip({0, 0, 300}, blue);
    const core::vector3df targetAt = sceneGraphics(target->getGraphics())->getNode()->getAbsolutePosition();
    const struct {
        const char* what;
        empire* owner;
        bool ship;
        core::vector3df at;
        int order; // 0 none, 1 a move to a point, 2 a move to the target object, 3 another order, then a move
        bool shown;
        core::vector3df to;
    } cases[] = {
        {"own, to a point", red, true, {10, 0, 0}, 1, true, {200, 0, 0}},
        {"own, to an object", red, true, {20, 0, 0}, 2, true, targetAt},
        {"own, the move after another order", red, true, {30, 0, 0}, 3, true, {200, 0, 0}},
        {"own, no order", red, true, {40, 0, 0}, 0, false, {}},
        {"another empire's", blue, true, {50, 0, 0}, 1, false, {}},
        {"own, within two radii of the point", red, true, {199, 0, 0}, 1, false, {}},
        {"own, not a ship", red, false, {60, 0, 0}, 1, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        generic_object* ship = c.ship ? addShip<Hulled>(c.at, c.owner) : addShip(c.at, c.owner);
        OrderQueue& queue = *OrderQueue::held();
        if (c.order == 3)
            queue.appendOrder(std::make_unique<OtherOrder>(nullptr, core::vector3df(-500, 0, 0)));
        if (c.order != 0)
            queue.appendOrder(std::make_unique<MoveOrder>(c.order == 2 ? target : nullptr,
                                                          core::vector3df(200, 0, 0)));
        ship->setObjectAI(&queue);
        selectOnly(sceneGraphics(ship->getGraphics()));
        drawSelectionOverlays();
        CBeamNode* line = orderLine(0);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->isVisible(), c.shown);
        if (c.shown && line->isVisible()) {
            EXPECT_EQ(line->getAbsolutePosition(),
                      sceneGraphics(ship->getGraphics())->getNode()->getAbsolutePosition());
            EXPECT_EQ(line->getPosition() + line->getEnd(), c.to);
        }
        for (unsigned i = 1; i < maxOrderLines; ++i)
            EXPECT_FALSE(orderLine(i)->isVisible()) << i;
        selectOnly(nullptr);
        OrderQueue::letGo(ship, &queue);
    }
}

// Every selected ship shows its own line, up to the cap; none once nothing is selected.
TEST_F(Overlays, EverySelectedShipShowsItsMoveLineUpToTheCap)
{
    std::vector<OrderQueue*> queues;
    std::vector<generic_object*> ships;
    for (unsigned i = 0; i < maxOrderLines + 3; ++i) {
        generic_object* ship = addShip<Hulled>({float(i) * 10.f, 0, 0}, red);
        queues.push_back(OrderQueue::held());
        queues.back()->appendOrder(std::make_unique<MoveOrder>(nullptr, core::vector3df(0, 0, 400)));
        ship->setObjectAI(queues.back());
        addToSelection(sceneGraphics(ship->getGraphics()));
        ships.push_back(ship);
    }
    drawSelectionOverlays();
    for (unsigned i = 0; i < maxOrderLines; ++i)
        EXPECT_TRUE(orderLine(i)->isVisible()) << i;
    selectOnly(nullptr);
    drawSelectionOverlays();
    for (unsigned i = 0; i < maxOrderLines; ++i)
        EXPECT_FALSE(orderLine(i)->isVisible()) << i;
    for (size_t i = 0; i < ships.size(); ++i)
        OrderQueue::letGo(ships[i], queues[i]);
}

// A line is a flat band that faces away from the camera for half the directions it can take: every helper line,
// the move lines among them, shows from both sides.
TEST_F(Overlays, EveryLineShowsFromBothSides)
{
    for (int i = 0; i <= subHeight + 1; ++i)
        EXPECT_FALSE(overlayBeam(i)->getMaterial(0).BackfaceCulling) << "helper line " << i;
    for (unsigned i = 0; i < maxOrderLines; ++i)
        EXPECT_FALSE(orderLine(i)->getMaterial(0).BackfaceCulling) << "move line " << i;
}

// The aim line always shows; the guide lines to the plane only when the aim lies off it.
TEST_F(Overlays, MoveTargetLinesFollowTheAimHeight)
{
    generic_object* own = addShip({0, 0, 0}, red);
    const struct {
        float height;
        bool guides;
    } cases[] = {{0.0005f, false}, {10.f, true}};
    for (const auto& c : cases) {
        view.point = {40, 0, 0};
        view.height = c.height;
        showMoveTargetLines(sceneGraphics(own->getGraphics()));
        EXPECT_TRUE(overlayBeam(moveTarget)->isVisible()) << c.height;
        EXPECT_EQ(overlayBeam(moveDrop)->isVisible(), c.guides) << c.height;
        EXPECT_EQ(overlayBeam(movePlane)->isVisible(), c.guides) << c.height;
    }
    hideMoveTargetLines();
    EXPECT_FALSE(overlayBeam(moveTarget)->isVisible());
}

// A line seen from twice as far is twice as wide in world units.
TEST_F(Overlays, BeamWidthGrowsWithTheCameraDistance)
{
    CBeamNode* beam = overlayBeam(moveTarget);
    beam->setPosition({-10, 0, 0});
    beam->setEnd({20, 0, 0});
    beam->updateAbsolutePosition();
    scaleBeamByDistance(beam, 0.003f);
    const float near = beam->getWidth();
    EXPECT_NEAR(near, 0.3f, 1e-4);
    camera->setPosition({0, 0, -200});
    camera->updateAbsolutePosition();
    scaleBeamByDistance(beam, 0.003f);
    EXPECT_NEAR(beam->getWidth(), 2 * near, 1e-4);
}

// The overlay steps wait for a selected ship's system without holding the selection lock, so a thread that holds
// that system and then selects (a script selecting from the GUI worker: system lock first, then the selection lock,
// the documented order) is not locked out by the main thread's overlays, nor they by it.
TEST_F(Overlays, OverlayStepsWaitForASystemWithoutHoldingTheSelection)
{
    using namespace std::chrono_literals;
    generic_object* object = addShip({0, 0, 0}, red);
    generic_object* unit = addShip<Hulled>({0, 0, 0}, red); // the move lines look at ships alone
    appState.altDown.store(true); // the range rings show only with Alt held
    const struct {
        const char* what;
        void (*step)();
        generic_object* ship;
    } steps[] = {
        {"selection lines", drawSelectionOverlays, object},
        {"range rings", updateHoverHighlight, object},
        {"move order lines", drawOrderLines, unit},
    };
    for (const auto& c : steps) {
        SCOPED_TRACE(c.what);
        generic_object* ship = c.ship;
        selectOnly(sceneGraphics(ship->getGraphics()));
        ship->lock();
        qvtest::TestThread overlays(c.step);
        EXPECT_TRUE(qvtest::waitUntil([&] { return system->lockWaiters.load() > 0; }, 30s))
            << "the step never waited for the ship's system";
        const bool selectionFree = qvtest::waitUntil([] { return selectionLock().tryLock(); }, 5s);
        EXPECT_TRUE(selectionFree) << "the step holds the selection lock while it waits for a system";
        if (selectionFree)
            selectionLock().unlock();
        ship->unlock();
        overlays.join();
    }
    appState.altDown.store(false);
    selectOnly(nullptr);
}

} // namespace
