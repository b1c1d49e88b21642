// Deep-space cells: keys, the arrival index over the systems, cell membership and the map of cells.
#include "universe/deep_space.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "universe/generic_object.h"
#include "universe/solar_system.h"

namespace {
// A system whose sphere spans more cells than this along an axis is checked from every cell instead (a hostile
// radius must not fill the index with millions of entries).
constexpr double widestSpan = 32;

std::int32_t cellColumn(double v)
{
    const double c = std::floor(v / double(deepSpaceCellSize));
    if (!(c > double(INT_MIN)))
        return INT_MIN; // also NaN
    if (c >= double(INT_MAX))
        return INT_MAX;
    return std::int32_t(c);
}

std::uint64_t packKey(std::int32_t column, std::int32_t row)
{
    return (std::uint64_t(std::uint32_t(column)) << 32) | std::uint32_t(row);
}
} // namespace

std::uint64_t deepSpaceCellKey(const irr::core::vector3df& position)
{
    return packKey(cellColumn(position.X), cellColumn(position.Z));
}

ArrivalIndex::ArrivalIndex(const std::vector<solarSystem*>& systems)
{
    for (const solarSystem* system : systems) {
        const SystemSphere sphere{system->position, system->radius};
        const double reach = double(system->radius) + double(arrivalReach);
        const double x = system->position.X, z = system->position.Z;
        const std::int32_t left = cellColumn(x - reach), right = cellColumn(x + reach);
        const std::int32_t bottom = cellColumn(z - reach), top = cellColumn(z + reach);
        if (double(right) - left >= widestSpan || double(top) - bottom >= widestSpan || !(reach >= 0)) {
            everywhere.push_back(sphere);
            continue;
        }
        for (std::int32_t column = left;; ++column) {
            for (std::int32_t row = bottom;; ++row) {
                cells[packKey(column, row)].push_back(sphere);
                if (row == top)
                    break;
            }
            if (column == right)
                break;
        }
    }
}

std::span<const SystemSphere> ArrivalIndex::near(std::uint64_t key) const
{
    const auto found = cells.find(key);
    return found == cells.end() ? std::span<const SystemSphere>() : std::span<const SystemSphere>(found->second);
}

void DeepSpaceCell::addArrival(generic_object* object)
{
    std::lock_guard<std::mutex> hold(arrivalsLock);
    object->cellMembership.arriving.store(true, std::memory_order_relaxed);
    object->cellMembership.index = unsigned(arrivals.size());
    arrivals.push_back(object);
    count.fetch_add(1, std::memory_order_relaxed);
}

// The last entry takes the object's place. False when the list does not hold the object where it says.
bool DeepSpaceCell::swapOut(std::vector<generic_object*>& list, generic_object* object)
{
    const unsigned at = object->cellMembership.index;
    if (at >= list.size() || list[at] != object)
        return false;
    generic_object* last = list.back();
    list[at] = last;
    last->cellMembership.index = at;
    list.pop_back();
    count.fetch_sub(1, std::memory_order_relaxed);
    return true;
}

void DeepSpaceCell::removeMember(generic_object* object) { swapOut(members, object); }

void DeepSpaceCell::remove(generic_object* object)
{
    if (!object->cellMembership.arriving.load(std::memory_order_relaxed)) {
        removeMember(object);
        return;
    }
    std::lock_guard<std::mutex> hold(arrivalsLock);
    if (swapOut(arrivals, object))
        object->cellMembership.arriving.store(false, std::memory_order_relaxed);
}

void DeepSpaceCell::mergeArrivals()
{
    std::lock_guard<std::mutex> hold(arrivalsLock);
    for (generic_object* object : arrivals) {
        object->cellMembership.arriving.store(false, std::memory_order_relaxed);
        object->cellMembership.index = unsigned(members.size());
        members.push_back(object);
    }
    arrivals.clear();
}

DeepSpace::DeepSpace() : index(std::make_shared<const ArrivalIndex>()) {}
DeepSpace::~DeepSpace() = default;

DeepSpaceCell& DeepSpace::cellWithKey(std::uint64_t key)
{
    std::lock_guard<std::mutex> hold(lock);
    std::unique_ptr<DeepSpaceCell>& cell = cells[key];
    if (!cell) {
        cell = std::make_unique<DeepSpaceCell>(key);
        allCells.push_back(cell.get());
    }
    return *cell;
}

DeepSpaceCell& DeepSpace::cellAt(const irr::core::vector3df& position)
{
    return cellWithKey(deepSpaceCellKey(position));
}

void DeepSpace::collectBusyCells(std::vector<DeepSpaceCell*>& out) const
{
    // Populations change under our feet (objects arrive from the systems' threads): sort on a copy of them.
    thread_local std::vector<std::pair<unsigned, DeepSpaceCell*>> busy;
    busy.clear();
    {
        std::lock_guard<std::mutex> hold(lock);
        for (DeepSpaceCell* cell : allCells)
            if (const unsigned population = cell->population())
                busy.emplace_back(population, cell);
    }
    // The busiest first: the last cells to start are then the quick ones, so the round ends evenly.
    std::sort(busy.begin(), busy.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    out.clear();
    for (const auto& entry : busy)
        out.push_back(entry.second);
}

std::size_t DeepSpace::objectCount() const
{
    std::lock_guard<std::mutex> hold(lock);
    std::size_t count = 0;
    for (const DeepSpaceCell* cell : allCells)
        count += cell->population();
    return count;
}

void DeepSpace::rebuildArrivals(const std::vector<solarSystem*>& systems)
{
    auto rebuilt = std::make_shared<const ArrivalIndex>(systems);
    std::lock_guard<std::mutex> hold(lock);
    index = std::move(rebuilt);
    version.fetch_add(1, std::memory_order_acq_rel);
}

std::shared_ptr<const ArrivalIndex> DeepSpace::arrivals() const
{
    std::lock_guard<std::mutex> hold(lock);
    return index;
}
