// Laying crowds of systems apart: overlap groups found on a grid, then each system placed outwards from its
// group's centre past the systems placed before it.
#include "universe/internal/crowd_placement.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

#include "universe/solar_system.h"

namespace {

using irr::core::vector3df;

// Systems by square cells of the galactic plane (x and z). A cell is at least as wide as the largest radius sum,
// so every system that can touch another lies in its cell or one of the eight around it.
class PlaneGrid {
public:
    explicit PlaneGrid(float cellSize) : cell(cellSize) {}

    void add(unsigned index, const vector3df& at) { cells[keyOf(at, 0, 0)].push_back(index); }

    // Calls `visit(index)` for every system in the cells around `at` until it returns true; true when one did.
    template <class Visit>
    bool anyAround(const vector3df& at, Visit&& visit) const
    {
        for (int dx = -1; dx <= 1; ++dx)
            for (int dz = -1; dz <= 1; ++dz)
                if (auto found = cells.find(keyOf(at, dx, dz)); found != cells.end())
                    for (unsigned index : found->second)
                        if (visit(index))
                            return true;
        return false;
    }

private:
    // A coordinate that is no finite number (a map may make one) counts as the edge of the grid.
    long long cellOf(float v) const
    {
        const double index = std::floor(double(v) / double(cell));
        return index > 1e9 ? 1000000000LL : index > -1e9 ? (long long)index : -1000000000LL;
    }
    long long keyOf(const vector3df& at, int dx, int dz) const
    {
        const long long x = cellOf(at.X) + dx, z = cellOf(at.Z) + dz;
        return (x << 32) ^ (z & 0xFFFFFFFFLL);
    }

    float cell;
    std::unordered_map<long long, std::vector<unsigned>> cells;
};

bool touching(const solarSystem& a, const vector3df& at, const solarSystem& b)
{
    const float reach = a.radius + b.radius;
    return at.getDistanceFromSQ(b.position) <= reach * reach;
}

unsigned rootOf(std::vector<unsigned>& parent, unsigned i)
{
    while (parent[i] != i)
        i = parent[i] = parent[parent[i]];
    return i;
}

// Each system's group: systems linked by overlaps, directly or through others.
std::vector<unsigned> overlapGroups(const std::vector<solarSystem*>& systems, const PlaneGrid& grid)
{
    std::vector<unsigned> parent(systems.size());
    std::iota(parent.begin(), parent.end(), 0u);
    for (unsigned i = 0; i < systems.size(); ++i)
        grid.anyAround(systems[i]->position, [&](unsigned j) {
            if (j != i && touching(*systems[i], systems[i]->position, *systems[j]))
                parent[rootOf(parent, i)] = rootOf(parent, j);
            return false;
        });
    for (unsigned i = 0; i < systems.size(); ++i)
        parent[i] = rootOf(parent, i);
    return parent;
}

// The centre of each system's group (the mean of its members' centres).
std::vector<vector3df> groupCentres(const std::vector<solarSystem*>& systems, const std::vector<unsigned>& group)
{
    std::vector<vector3df> sum(systems.size());
    std::vector<unsigned> members(systems.size(), 0);
    for (unsigned i = 0; i < systems.size(); ++i) {
        sum[group[i]] += systems[i]->position;
        ++members[group[i]];
    }
    std::vector<vector3df> centre(systems.size());
    for (unsigned i = 0; i < systems.size(); ++i)
        centre[i] = sum[group[i]] / float(members[group[i]]);
    return centre;
}

// The way out from the group's centre; a system at the centre itself takes a direction of its own in the plane,
// turned by the golden angle from one such system to the next, so that they fan out.
vector3df outwards(const vector3df& at, const vector3df& centre, unsigned& fanned)
{
    vector3df way = at - centre;
    if (way.getLengthSQ() > 1e-6f)
        return way.normalize();
    const float angle = 2.39996323f * float(fanned++);
    return {std::cos(angle), 0.f, std::sin(angle)};
}

// How far along `way` from `at` the system must go to stand 1.25 times the radius sum from `other`, which it
// overlaps now: the far crossing of that sphere.
float pastDistance(const vector3df& at, const vector3df& way, const solarSystem& self, const solarSystem& other)
{
    const float need = 1.25f * (self.radius + other.radius);
    const vector3df from = at - other.position;
    const float along = from.dotProduct(way);
    const float c = from.getLengthSQ() - need * need;
    return -along + std::sqrt(std::max(along * along - c, 0.f));
}

} // namespace

void placeCrowdsApart(const std::vector<solarSystem*>& systems)
{
    float largest = 1.f;
    for (const solarSystem* system : systems)
        largest = std::max(largest, system->radius);
    const float cell = 2.5f * largest;
    PlaneGrid all(cell);
    for (unsigned i = 0; i < systems.size(); ++i)
        all.add(i, systems[i]->position);
    const std::vector<unsigned> group = overlapGroups(systems, all);
    const std::vector<vector3df> centre = groupCentres(systems, group);

    // Nearest to its group's centre first: a lone system (its own centre) never moves, and a crowd grows outwards.
    std::vector<unsigned> order(systems.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](unsigned a, unsigned b) {
        return systems[a]->position.getDistanceFromSQ(centre[a]) < systems[b]->position.getDistanceFromSQ(centre[b]);
    });
    PlaneGrid placed(cell);
    unsigned fanned = 0;
    for (unsigned i : order) {
        solarSystem& self = *systems[i];
        const vector3df way = outwards(self.position, centre[i], fanned);
        // Each step passes one placed system for good (a line leaves a sphere only once), so this ends.
        unsigned blocker = 0;
        while (placed.anyAround(self.position, [&](unsigned j) {
            blocker = j;
            return touching(self, self.position, *systems[j]);
        }))
            self.position += way * pastDistance(self.position, way, self, *systems[blocker]);
        placed.add(i, self.position);
    }
}
