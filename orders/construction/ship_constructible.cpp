// Ship construction items: costs, building the ships with their fighters and first orders, names and cloning.
#include "orders/construction/ship_constructible.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "design/hull_list.h"
#include "design/subsystem.h"
#include "design/subsystem_def.h"
#include "empire/empire.h"
#include "foundation/localisation.h"
#include "foundation/random.h"
#include "orders/construction/internal/retrofit_item.h"
#include "orders/kinds/internal/bay_space.h"
#include "orders/kinds/dock_order.h"
#include "orders/kinds/goto_order.h"
#include "orders/kinds/internal/movement.h"
#include "orders/object_ai.h"
#include "universe/docking.h"
#include "universe/hulled.h"
#include "universe/map_descriptions.h"
#include "universe/mobile_mover.h"
#include "universe/object_makers.h"
#include "universe/object_registry.h"

namespace {
// Prices ship items from the subsystems of their designs and keeps the references and bay
// reservations they hold. An item for new ships sums the design, adds a full fighter complement
// where the design asks for one, then multiplies by the ship count. A retrofit item instead
// subtracts a fraction of the old design's costs. installShipRetrofits must run before the
// retrofit orders can obtain such items.
constexpr uint8_t carrierFullComplement = 2;

bool carriesFullComplement(const hull_list& design)
{
    return design.defaultFighter && (design.settings.carrierMode & carrierFullComplement) != 0;
}

// The bay room the design's "ShipBay" subsystems offer, in units of the fighter's size.
unsigned fightersFor(const hull_list& design, const hull_list& fighter)
{
    double room = 0;
    for (const hull_list::slot& s : design.slots) {
        if (s.instance && s.instance->type->hasTag(L"ShipBay"))
            room += s.instance->value(L"ShipBay");
    }
    // Rounds down to whole fighters: room 50 at scale 8 gives 6. A scale of zero or less gives
    // none instead of a division by zero.
    const double n = fighter.scale() > 0 ? std::trunc(room / double(fighter.scale())) : 0;
    // The upper bound is what the 16-bit fighterCount can hold.
    return unsigned(std::clamp(n, 0.0, 65535.0));
}

void holdDesign(hull_list*& slot, hull_list* design)
{
    // Grabbing before dropping matters when the slot already holds this design: the other order
    // could drop its last reference.
    if (design)
        design->grab();
    if (slot)
        slot->drop();
    slot = design;
}
} // namespace

ShipConstructible::ShipConstructible(hull_list* layout, unsigned shipCount)
{
    holdDesign(design, layout);
    // The cap matches the 15 bits that save() writes, so a request for 40000 becomes 32767.
    count = uint16_t(std::min(shipCount, 0x7fffu));
    if (!layout)
        return;
    addDesignCosts(*layout, 1.f);
    if (carriesFullComplement(*layout))
        addFighters();
    // By now the costs cover one ship with its fighters, so this must follow addFighters: 3 ships
    // with 4 fighters each pay for 12 fighters.
    if (count > 1) {
        for (ItemCost& cost : costs)
            cost.value = float(double(cost.value) * count);
    } else {
        // A single ship gets its UID already here, so that description() can link to it and
        // build() can use it. A batch starts at 0.
        shipUID = takeNextUID();
    }
}

ShipConstructible::ShipConstructible(hull_list* layout, generic_object* ship, float refundFraction)
{
    holdDesign(design, layout);
    retrofit = true;
    shipUID = ship ? ship->getUID() : takeNextUID();
    retrofitted.set(ship);
    if (layout)
        addDesignCosts(*layout, 1.f);
    const hull_list* old = ship ? (ship->getKind() == 3 ? static_cast<objHulled*>(ship)->getHull() : nullptr) : nullptr;
    if (!old)
        return;
    const std::vector<ItemCost> oldCosts = layoutCosts(*old);
    for (ItemCost& cost : costs) {
        for (const ItemCost& was : oldCosts) {
            // With a refund fraction of 0.5, a new cost of 100 and an old one of 80 leave 60. An
            // old cost of 300 stops at zero, and a resource that the new design does not use
            // refunds nothing.
            if (was.resource == cost.resource)
                cost.value = std::max(0.f, float(double(cost.value) - double(refundFraction) * double(was.value)));
        }
    }
}

ShipConstructible::~ShipConstructible()
{
    if (buildFor.get() && design)
        releaseBaySpace(buildFor.get(), design->scale());
    holdDesign(design, nullptr);
    holdDesign(fighterDesign, nullptr);
}

void ShipConstructible::addDesignCosts(const hull_list& layout, float times)
{
    for (const hull_list::slot& s : layout.slots) {
        if (s.instance)
            addCostsOf(*this, *s.instance, times);
    }
}

std::vector<ItemCost> ShipConstructible::layoutCosts(const hull_list& layout)
{
    // An empty item serves as the accumulator; made this way it holds no design and takes no UID.
    ShipConstructible sum;
    sum.addDesignCosts(layout, 1.f);
    return std::move(sum.costs);
}

void ShipConstructible::addFighters()
{
    hull_list* fighter = design->defaultFighter->getLatestRevision();
    // Set before the costs are added, because it is their multiplier.
    fighterCount = uint16_t(fightersFor(*design, *fighter));
    holdDesign(fighterDesign, fighter);
    addDesignCosts(*fighter, float(fighterCount));
}

void ShipConstructible::setBuildFor(generic_object* carrier)
{
    // The room on the previous carrier is given back first, so changing carriers leaves no
    // reservation behind.
    if (buildFor.get() && design)
        releaseBaySpace(buildFor.get(), design->scale());
    buildFor.set(carrier);
    if (carrier && design)
        reserveBaySpace(carrier, design->scale());
}

bool ShipConstructible::underLimit(int& ships) const
{
    // Counts the next ship before comparing: at a limit of 10, a count of 9 becomes 10 and passes,
    // and the following call is refused. A limit of 0 means unlimited and leaves the counter
    // alone.
    return shipLimit() == 0 || ++ships <= shipLimit();
}

bool ShipConstructible::isValid(generic_object* object)
{
    if (retrofit && retrofitted.get() && !retrofitted.get()->isValid())
        return false; // the ship to rebuild is gone
    if (shipLimit() == 0)
        return true;
    const empire* owner = object->getOwner();
    return !owner || int(owner->getStat(L"Ship")) < shipLimit();
}

std::wstring ShipConstructible::name() const
{
    std::wstring text = design ? design->name : translate(L"#ship");
    if (retrofit)
        text = translate(L"#retrofit") + L" " + text;
    if (count > 1)
        text += L" (" + std::to_wstring(count) + L"x)";
    return text;
}

std::wstring ShipConstructible::description() const
{
    if (shipUID == 0)
        return name();
    return L"#link##link:o" + std::to_wstring(shipUID) + L"#" + name();
}

constructible* ShipConstructible::clone() const
{
    if (retrofit || !design)
        return nullptr;
    // A repeat uses the newest revision of the design and is priced afresh; the carrier is not
    // passed on.
    return new ShipConstructible(design->getLatestRevision(), count == 0 ? 1u : count);
}

void installShipRetrofits()
{
    installRetrofitItemMaker([](const hull_list* layout, generic_object* target, float factor) -> constructible* {
        return layout ? new ShipConstructible(const_cast<hull_list*>(layout), target, factor) : nullptr;
    });
}
