// The quad tree and the octree: placement rules, queries against a brute-force search, removal and pruning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "foundation/oct_tree.h"
#include "foundation/quad_tree.h"

using irr::core::vector3df;

namespace {

struct Obj {
    int id;
};

using Quad = quad_tree<Obj>;
using Oct = OctTree<Obj>;

// Hits are kept in the order they arrive and repeats are not filtered, so an object reported twice
// would make a comparison of ids fail.
struct Collect : qtResultCallback<Obj> {
    std::vector<int> ids;
    void receive(Obj* object) override { ids.push_back(object->id); }
};

std::vector<int> queryQuad(const Quad& root, const vector3df& at, float radius)
{
    Collect found;
    // The centre goes in twice, as a full vector and as separate x and z values, so both must come
    // from the same point.
    root.query({at, at.X, at.Z, radius, &found});
    // Hits arrive in traversal order, which has nothing to do with ids. Sorting here and in
    // bruteForce makes the two lists comparable.
    std::sort(found.ids.begin(), found.ids.end());
    return found.ids;
}

// A flat record of what was inserted. It is the reference that bruteForce scans, and it keeps the
// exact position and radius for a later removal.
struct Placed {
    Obj* object;
    vector3df pos;
    float radius;
};

std::vector<int> bruteForce(const std::vector<Placed>& placed, const vector3df& at, float radius)
{
    std::vector<int> ids;
    for (const Placed& p : placed) {
        const float reach = p.radius + radius;
        // Squared distances avoid a square root, and the comparison is inclusive, so spheres that
        // only touch count as a hit.
        if (p.pos.getDistanceFromSQ(at) <= reach * reach)
            ids.push_back(p.object->id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<int> idsOf(const std::vector<Quad::child>& items)
{
    // Not sorted, unlike the query helpers: the expected lists also check the order in which a
    // node stores its items.
    std::vector<int> ids;
    for (const auto& item : items)
        ids.push_back(item.object->id);
    return ids;
}

// Objects with stable addresses, numbered from 0.
std::vector<Obj> makeObjects(int count)
{
    // The vector gets its full size at once. The trees are handed pointers into it, so growing it
    // later could move the objects and leave those pointers dangling.
    std::vector<Obj> objects(count);
    for (int i = 0; i < count; ++i)
        objects[i].id = i;
    return objects;
}

}

TEST(QuadTree, TheSeventhItemSplitsALeafAndOnlyItemsClearOfTheCentreLinesMoveDown)
{
    std::vector<Obj> objs = makeObjects(9);
    Quad root(100.f);
    // Items 0 to 3 take one quadrant each, item 4 lies close to the x = 0 line, and item 5 shares
    // a quadrant with item 1.
    const vector3df spots[] = {{-50, 0, 50}, {50, 0, 50}, {-50, 0, -50}, {50, 0, -50}, {5, 0, 30}, {60, 0, 60}};
    for (int i = 0; i < 6; ++i)
        root.insert({&objs[i], 10.f, spots[i]});
    EXPECT_TRUE(root.isLeaf());
    EXPECT_EQ(root.items.size(), 6u);

    root.insert({&objs[6], 1.f, {0, 0, -70}}); // exactly on the x centre line
    ASSERT_FALSE(root.isLeaf());
    // Item 4 touches the z axis line (|x| = 5 <= 10) and stays with the item on the line.
    EXPECT_EQ(idsOf(root.items), (std::vector<int>{4, 6}));
    // Children 0 and 1 lie on the positive z side, 2 and 3 on the negative side; odd indices are
    // on the positive x side.
    EXPECT_EQ(idsOf(root.children[0]->items), (std::vector<int>{0}));
    EXPECT_EQ(idsOf(root.children[1]->items), (std::vector<int>{1, 5}));
    EXPECT_EQ(idsOf(root.children[2]->items), (std::vector<int>{2}));
    EXPECT_EQ(idsOf(root.children[3]->items), (std::vector<int>{3}));
    EXPECT_FLOAT_EQ(root.children[1]->halfSize, 50.f);
    EXPECT_FLOAT_EQ(root.children[1]->halfSizeSq, 2500.f);
    EXPECT_FLOAT_EQ(root.children[3]->centreX, 50.f);
    EXPECT_FLOAT_EQ(root.children[3]->centreZ, -50.f);
    EXPECT_TRUE(root.children[1]->isLeaf()); // children wait for an insertion before they split

    root.insert({&objs[7], 0.f, {0, 0, 90}});  // on the line: stays whatever its radius
    root.insert({&objs[8], 2.f, {-20, 0, 20}}); // clear of both lines: descends
    EXPECT_EQ(idsOf(root.items), (std::vector<int>{4, 6, 7}));
    EXPECT_EQ(idsOf(root.children[0]->items), (std::vector<int>{0, 8}));
}

TEST(QuadTree, ItemsOutsideTheRootStayThereAndTheTopCallStillTestsThem)
{
    std::vector<Obj> objs = makeObjects(10);
    Quad root(100.f);
    // Eight items running from (-60, -60) to (45, 59) are enough to split the root, so the outside
    // item meets a root that already has children.
    for (int i = 0; i < 8; ++i)
        root.insert({&objs[i], 1.f, {-60.f + 15 * i, 0, -60.f + 17 * i}});
    root.insert({&objs[8], 5.f, {500, 0, 500}}); // out of the root's reach on both axes
    ASSERT_FALSE(root.isLeaf());
    const std::vector<int> atRoot = idsOf(root.items);
    EXPECT_NE(std::find(atRoot.begin(), atRoot.end(), 8), atRoot.end());
    // The offset of 3 on x and z is a distance of about 4.24, within the summed radii of 6. The
    // query itself also lies outside the root square, so the hit depends on the root's own items
    // being tested regardless. At 520 the distance is about 28.3 and nothing matches.
    EXPECT_EQ(queryQuad(root, {503, 0, 503}, 1.f), (std::vector<int>{8}));
    EXPECT_TRUE(queryQuad(root, {520, 0, 520}, 1.f).empty());
}

TEST(QuadTree, ASphereTangentToTheQueryIsReported)
{
    std::vector<Obj> objs = makeObjects(2);
    Quad root(100.f);
    root.insert({&objs[0], 2.f, {3, 0, 4}}); // 5 from the origin, radii 2 + 3
    // In the x-z plane this item sits right at the query centre. Only its height of 7, against
    // summed radii of 1 + 3 = 4, keeps it out of the result.
    root.insert({&objs[1], 1.f, {0, 7, 0}}); // the distance test is three-dimensional
    EXPECT_EQ(queryQuad(root, {0, 0, 0}, 3.f), (std::vector<int>{0}));
    // The radii now sum to 4.99, just short of the distance of 5.
    EXPECT_TRUE(queryQuad(root, {0, 0, 0}, 2.99f).empty());
}

TEST(QuadTree, QueriesMatchABruteForceSearchBeforeAndAfterRemovals)
{
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> spread(-60000.f, 60000.f), height(-2000.f, 2000.f), size(0.f, 800.f);
    std::vector<Obj> objs = makeObjects(3000);
    std::vector<Placed> placed;
    Quad root;
    for (Obj& o : objs) {
        // A third lie in a small cluster, to build deep nodes; some others lie outside the root on one axis.
        const bool cluster = o.id % 3 == 0;
        // The order in which these constructor arguments are evaluated is unspecified, so
        // positions may differ between compilers. That is harmless because the expected results
        // come from the recorded positions.
        const vector3df pos = cluster ? vector3df(spread(rng) / 100, height(rng), 7000 + spread(rng) / 100)
                                      : vector3df(spread(rng), height(rng), spread(rng));
        const float radius = cluster ? size(rng) / 40 : size(rng);
        placed.push_back({&o, pos, radius});
        root.insert({&o, radius, pos});
    }
    // Captures by reference, so the second call compares against the reduced list. Its own
    // generator restarts from the same seed on each call and leaves rng untouched. A failed ASSERT
    // leaves only this lambda, not the whole test.
    auto checkQueries = [&] {
        std::mt19937 qrng(99);
        for (int q = 0; q < 300; ++q) {
            const bool nearCluster = q % 2 == 0;
            const vector3df at = nearCluster ? vector3df(spread(qrng) / 100, 0, 7000 + spread(qrng) / 100)
                                             : vector3df(spread(qrng), height(qrng), spread(qrng));
            // Every fifth query is wide enough to span many nodes; the others reach at most 2400.
            const float radius = q % 5 == 0 ? 20000.f : size(qrng) * 3;
            ASSERT_EQ(queryQuad(root, at, radius), bruteForce(placed, at, radius)) << "query " << q;
        }
    };
    checkQueries();

    // Taking even indices thins both groups: of the clustered ids 0, 3, 6 and 9, for example, 0
    // and 6 go while 3 and 9 stay.
    for (std::size_t i = 0; i < placed.size(); i += 2) {
        SCOPED_TRACE(testing::Message() << "placed " << i);
        EXPECT_TRUE(root.removeAt(placed[i].pos, placed[i].radius, placed[i].object));
    }
    std::vector<Placed> kept;
    for (std::size_t i = 1; i < placed.size(); i += 2)
        kept.push_back(placed[i]);
    // checkQueries reads this variable, so it must hold just the survivors before the second run.
    placed = kept;
    checkQueries();
}

TEST(QuadTree, RemovingAnObjectThatIsNotThereChangesNothing)
{
    std::vector<Obj> objs = makeObjects(2);
    Quad root(100.f);
    root.insert({&objs[0], 1.f, {10, 0, 10}});
    // Position and radius match the stored item, but the pointer does not, so this shows that
    // identity decides.
    EXPECT_FALSE(root.removeAt({10, 0, 10}, 1.f, &objs[1]));
    EXPECT_EQ(root.items.size(), 1u);
    EXPECT_TRUE(root.removeAt({10, 0, 10}, 1.f, &objs[0]));
    EXPECT_TRUE(root.items.empty());
}

namespace {

// Every node of the tree, depth first.
void forEachNode(Oct& node, const std::function<void(Oct&)>& visit)
{
    // The node is visited before its children, and empty child slots are skipped.
    visit(node);
    for (auto& child : node.children)
        if (child)
            forEachNode(*child, visit);
}

Oct* nodeHolding(Oct& root, const Obj* object)
{
    // Searches the whole tree instead of descending by position, so the answer does not rely on
    // the placement rules under test. The result stays null if no node holds the object.
    Oct* holder = nullptr;
    forEachNode(root, [&](Oct& node) {
        for (const auto& item : node.items)
            if (item.object == object)
                holder = &node;
    });
    return holder;
}

bool cubeHolds(const Oct& node, const Oct::child& item)
{
    // The whole sphere must lie strictly inside the cube on each axis; one that touches a face is
    // not held. With a half size of 12500, a point exactly 12500 from the centre fails.
    const vector3df d = item.pos - node.centre;
    return std::fabs(d.X) + item.radius < node.halfSize && std::fabs(d.Y) + item.radius < node.halfSize &&
           std::fabs(d.Z) + item.radius < node.halfSize;
}

}

TEST(OctTree, SpheresStayWhereTheyCrossAPlaneAndSmallOnesStopAtDepthSix)
{
    std::vector<Obj> objs = makeObjects(4);
    Oct root;
    root.insert({&objs[0], {0, 0, 0}, 0.f});           // at the root's centre, radius 0
    root.insert({&objs[1], {100, 100, 100}, 200.f});   // crosses all three planes
    root.insert({&objs[2], {-1000, 3000, -777}, 1.f}); // far from every plane down to depth 6
    root.insert({&objs[3], {60000, 0, 0}, 5.f});       // does not fit the root
    // A zero radius crosses no plane, but the point lies on the face of every octant cube, and the
    // strict test in cubeHolds rejects that.
    EXPECT_EQ(nodeHolding(root, &objs[0]), &root);
    EXPECT_EQ(nodeHolding(root, &objs[1]), &root);
    EXPECT_EQ(nodeHolding(root, &objs[3]), &root);

    Oct* deep = nodeHolding(root, &objs[2]);
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->depth, Oct::maxDepth);
    // Five halvings of 50000 give 1562.5. On the way down the x centre goes -25000, -12500, -6250,
    // -3125, -1562.5, and the item at -1000 stays within each cube.
    EXPECT_FLOAT_EQ(deep->halfSize, 50000.f / 32);
    EXPECT_TRUE(cubeHolds(*deep, {&objs[2], {-1000, 3000, -777}, 1.f}));
    // Octant 0b111 would be below on all axes; the item is below on x and z only: bits 1 and 2.
    ASSERT_TRUE(root.children[6]);
    EXPECT_EQ(root.children[6]->centre, vector3df(-25000, 25000, -25000));
    int deepest = 0;
    forEachNode(root, [&](Oct& node) { deepest = std::max(deepest, node.depth); });
    EXPECT_EQ(deepest, Oct::maxDepth);
}

TEST(OctTree, EveryItemCanBeRemovedWhereItWasInsertedEvenBeforePruning)
{
    std::vector<Obj> objs = makeObjects(3);
    Oct root;
    const Oct::child outside{&objs[0], {70000, 0, 0}, 1.f};
    const Oct::child childCentre{&objs[1], {25000, 25000, 25000}, 0.f}; // leaves an empty grandchild behind
    const Oct::child plain{&objs[2], {-30000, 2000, 9000}, 50.f};
    for (const auto& item : {outside, childCentre, plain})
        root.insert(item);
    ASSERT_TRUE(root.children[0] && root.children[0]->children[0]);
    EXPECT_EQ(nodeHolding(root, &objs[1]), root.children[0].get());

    // Each item is looked up with the same position and radius it was inserted with, while the
    // empty grandchild still exists.
    for (const auto& item : {outside, childCentre, plain})
        EXPECT_TRUE(root.remove(item)) << item.object->id;
    forEachNode(root, [](Oct& node) { EXPECT_TRUE(node.items.empty()); });
    root.prune();
    for (const auto& child : root.children)
        EXPECT_FALSE(child);
}

TEST(OctTree, RemovingAnObjectNotInTheNodeFoundRemovesNothing)
{
    std::vector<Obj> objs = makeObjects(2);
    Oct root;
    root.insert({&objs[0], {-30000, 2000, 9000}, 50.f});
    EXPECT_FALSE(root.remove({&objs[1], {-30000, 2000, 9000}, 50.f})); // another object at that place
    // The sign of x differs, so the lookup leads to another octant than the one the object went
    // into.
    EXPECT_FALSE(root.remove({&objs[0], {30000, 2000, 9000}, 50.f}));  // the object, looked for elsewhere
    EXPECT_NE(nodeHolding(root, &objs[0]), nullptr);
}

TEST(OctTree, RandomSpheresSitInTheDeepestCubeAndPruningKeepsOnlyNodesThatHoldSomething)
{
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> spread(-55000.f, 55000.f), size(0.f, 2000.f);
    std::vector<Obj> objs = makeObjects(4000);
    std::vector<Oct::child> items;
    Oct root;
    for (Obj& o : objs) {
        // The spread exceeds the root's half size of 50000, so some spheres fall outside it, and
        // every tenth has radius 0. The copy in items keeps the exact values that remove needs
        // later.
        items.push_back({&o, {spread(rng), spread(rng) / 4, spread(rng)}, o.id % 10 == 0 ? 0.f : size(rng)});
        root.insert(items.back());
    }
    forEachNode(root, [&](Oct& node) {
        for (const auto& item : node.items) {
            // Spheres that do not fit the root are kept there as a fallback, so the rules below do
            // not apply to them.
            if (&node == &root && !cubeHolds(root, item))
                continue;
            ASSERT_TRUE(cubeHolds(node, item));
            // Deepest: at the last level, or crossing a plane, or too big for the octant cube.
            const vector3df d = item.pos - node.centre;
            const float h = node.halfSize / 2;
            // Picks the octant on the item's side of each plane, with a zero offset counted as
            // positive. From the root, an offset of (-1000, 3000, -777) gives (-25000, 25000,
            // -25000).
            const vector3df octantCentre =
                node.centre + vector3df(d.X < 0 ? -h : h, d.Y < 0 ? -h : h, d.Z < 0 ? -h : h);
            // A free-standing node that is never linked into the tree; it only lends its centre
            // and half size to cubeHolds.
            const Oct probe(octantCentre, h, node.depth + 1);
            const bool crosses = item.radius > std::min({std::fabs(d.X), std::fabs(d.Y), std::fabs(d.Z)});
            EXPECT_TRUE(node.depth == Oct::maxDepth || crosses || !cubeHolds(probe, item));
        }
    });

    root.prune();
    // A node without items still counts if a descendant has some, since dropping it would lose
    // that branch. The std::function gives the lambda a name through which it can call itself.
    std::function<bool(const Oct&)> holdsSomething = [&](const Oct& node) {
        if (!node.items.empty())
            return true;
        return std::any_of(std::begin(node.children), std::end(node.children),
                           [&](const auto& child) { return child && holdsSomething(*child); });
    };
    // The root is exempt because it remains even when empty.
    forEachNode(root, [&](Oct& node) { EXPECT_TRUE(&node == &root || holdsSomething(node)); });

    // Shuffling separates removal order from insertion order, and every item must still be found
    // in the pruned tree.
    std::shuffle(items.begin(), items.end(), rng);
    for (const auto& item : items)
        ASSERT_TRUE(root.remove(item)) << item.object->id;
    root.prune();
    for (const auto& child : root.children)
        EXPECT_FALSE(child);
}
