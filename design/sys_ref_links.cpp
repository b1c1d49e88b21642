// Links between a ship's subsystems, from its design's link values.
#include "design/internal/sys_ref_links.h"

#include "design/hull_list.h"
#include "universe/hulled.h"

namespace {

constexpr int shipKind = 3;
constexpr int noLink = -1;

// The link value of the record's slot, or noLink when the record is not one of the ship's.
int linkValue(const generic_object* ship, const SysRef* record)
{
    if (!ship || ship->getKind() != shipKind)
        return noLink;
    const int slot = ship->subsystemSlot(record);
    const hull_list* layout = static_cast<const objHulled*>(ship)->getHull();
    if (slot < 0 || !layout || size_t(slot) >= layout->slots.size())
        return noLink;
    return layout->slots[size_t(slot)].link;
}

} // namespace

bool isLink(const generic_object* ship, const SysRef* record) { return linkValue(ship, record) >= 0; }

SysRef* getLinked(const generic_object* ship, const SysRef* record)
{
    const int link = linkValue(ship, record);
    if (link == noLink)
        return nullptr;
    return ship->subsystemRecord(link >= 0 ? link : -link - 2);
}
