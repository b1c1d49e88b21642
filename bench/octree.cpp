// An octree sphere query over 100,000 objects against a linear scan of the same items.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "foundation/oct_tree.h"

using irr::core::vector3df;

namespace {

struct Obj {
    int id;
};
using Oct = OctTree<Obj>;

constexpr int objectCount = 100000;
constexpr int queryCount = 256;

// The distance from the sphere's centre to the nearest point of the cube is summed axis by axis as
// squares; an axis on which the centre lies between the faces adds 0. For a cube from -10 to 10
// and a centre at (13, 14, 0) the sum is 9 + 16 + 0 = 25, so a radius of 5 just touches and
// counts.
bool sphereTouchesCube(const Oct& node, const vector3df& at, float radius)
{
    float distanceSq = 0;
    const float lo[3] = {node.centre.X - node.halfSize, node.centre.Y - node.halfSize, node.centre.Z - node.halfSize};
    const float hi[3] = {node.centre.X + node.halfSize, node.centre.Y + node.halfSize, node.centre.Z + node.halfSize};
    const float p[3] = {at.X, at.Y, at.Z};
    for (int axis = 0; axis < 3; ++axis) {
        const float outside = p[axis] < lo[axis] ? lo[axis] - p[axis] : p[axis] > hi[axis] ? p[axis] - hi[axis] : 0;
        distanceSq += outside * outside;
    }
    return distanceSq <= radius * radius;
}

// Adds to `found` without resetting it, so the recursion can total its nodes; the caller starts it
// at 0.
void testItems(const std::vector<Oct::child>& items, const vector3df& at, float radius, int& found)
{
    for (const Oct::child& item : items) {
        // An item counts when its own sphere meets the query's: an item of radius 300 is found by
        // a query of radius 2000 up to 2300 from its centre.
        const float reach = item.radius + radius;
        if (item.pos.getDistanceFromSQ(at) <= reach * reach)
            ++found;
    }
}

// Items below the root lie wholly inside their node's cube, so a cube the sphere misses holds nothing it meets.
void sphereQuery(const Oct& node, const vector3df& at, float radius, int& found)
{
    // The root's own items are tested with no cube test before them, so one that lies outside the
    // root's cube is still found.
    testItems(node.items, at, radius, found);
    for (const auto& child : node.children)
        if (child && sphereTouchesCube(*child, at, radius))
            sphereQuery(*child, at, radius, found);
}

struct World {
    std::vector<Obj> objects;
    // Each item points into `objects`, which is given its full size up front and must not be
    // resized afterwards.
    std::vector<Oct::child> items;
    Oct tree;
    std::vector<vector3df> queries;

    World() : objects(objectCount)
    {
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> plane(-45000.f, 45000.f), height(-5000.f, 5000.f), size(20.f, 300.f);
        for (int i = 0; i < objectCount; ++i) {
            objects[i].id = i;
            items.push_back({&objects[i], {plane(rng), height(rng), plane(rng)}, size(rng)});
            tree.insert(items.back());
        }
        tree.prune();
        for (int q = 0; q < queryCount; ++q)
            queries.emplace_back(plane(rng), height(rng), plane(rng));
        checkAgreement();
    }

    // Compares the counts, not which items were found, at radius 2000 only.
    void checkAgreement() const
    {
        for (const vector3df& at : queries) {
            int fromTree = 0, fromScan = 0;
            sphereQuery(tree, at, 2000.f, fromTree);
            testItems(items, at, 2000.f, fromScan);
            if (fromTree != fromScan) {
                std::fprintf(stderr, "octree query found %d, the scan %d\n", fromTree, fromScan);
                std::abort();
            }
        }
    }
};

const World& world()
{
    // Built and checked on the first call, which each benchmark makes before its timed loop; all
    // of them then share the same items.
    static const World w;
    return w;
}

template <bool useTree>
void BM_SphereQuery(benchmark::State& state)
{
    const World& w = world();
    const float radius = static_cast<float>(state.range(0));
    std::size_t q = 0;
    long long found = 0;
    for (auto _ : state) {
        int hits = 0;
        // The queries repeat in order: after number 255 comes 0 again.
        const vector3df& at = w.queries[q++ % w.queries.size()];
        if (useTree)
            sphereQuery(w.tree, at, radius, hits);
        else
            testItems(w.items, at, radius, hits);
        benchmark::DoNotOptimize(hits);
        found += hits;
    }
    state.counters["found/query"] = benchmark::Counter(static_cast<double>(found) / state.iterations());
}

void BM_OctreeBuild(benchmark::State& state)
{
    const World& w = world();
    for (auto _ : state) {
        // The tree is destroyed at the end of each iteration, so the time includes freeing it.
        Oct tree;
        for (const Oct::child& item : w.items)
            tree.insert(item);
        tree.prune();
        benchmark::DoNotOptimize(tree.items.data());
    }
}

}

BENCHMARK(BM_SphereQuery<true>)->Name("OctreeSphereQuery")->Arg(500)->Arg(2000)->Arg(10000);
BENCHMARK(BM_SphereQuery<false>)->Name("LinearScan")->Arg(500)->Arg(2000)->Arg(10000);
BENCHMARK(BM_OctreeBuild)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
