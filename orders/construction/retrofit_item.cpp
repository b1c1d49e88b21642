// The installed maker of retrofit items.
#include "orders/construction/retrofit_item.h"

#include <atomic>

namespace {
std::atomic<RetrofitItemMaker> installedMaker{nullptr};
} // namespace

void installRetrofitItemMaker(RetrofitItemMaker maker) { installedMaker.store(maker); }

constructible* makeRetrofitItem(const hull_list* layout, generic_object* target, float factor)
{
    const RetrofitItemMaker maker = installedMaker.load();
    return maker ? maker(layout, target, factor) : nullptr;
}
