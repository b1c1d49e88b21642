// The installed maker of retrofit items.
#include "orders/construction/internal/retrofit_item.h"

#include <atomic>

#include "design/hull_list.h"
#include "orders/unit_ships.h"
#include "universe/generic_object.h"

namespace {
// Keeps one shared function pointer through which retrofit items are made, so that this code need
// not know the item's class. queueRetrofit finds the unit's design, takes its newest revision and
// queues whatever the installed maker returns for it.
std::atomic<RetrofitItemMaker> installedMaker{nullptr};
} // namespace

void installRetrofitItemMaker(RetrofitItemMaker maker) { installedMaker.store(maker); }

constructible* makeRetrofitItem(const hull_list* layout, generic_object* target, float factor)
{
    // Read once into a local, so the pointer tested is the pointer called even if another thread
    // installs a maker in between.
    const RetrofitItemMaker maker = installedMaker.load();
    return maker ? maker(layout, target, factor) : nullptr;
}

bool queueRetrofit(generic_object* unit, generic_object* yard, float factor)
{
    const hull_list* design = unitDesign(unit);
    const hull_list* newest = design ? design->getLatestRevision() : nullptr;
    constructible* item = newest ? makeRetrofitItem(newest, unit, factor) : nullptr;
    if (item)
        yard->addToQueue(item);
    return item != nullptr;
}
