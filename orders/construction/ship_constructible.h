// Ship construction items: new ships of a design (with their fighters, optionally for a carrier) and retrofits.
#pragma once
#include <cstdint>

#include "orders/construction/constructible.h"
#include "universe/generic_object.h"

class hull_list;

class ShipConstructible : public constructible {
public:
    // `count` new ships of the design.
    ShipConstructible(hull_list* design, unsigned count);
    // The retrofit of `ship` (null: a ship not known yet) to the design; the old design's costs come back by the
    // refund fraction. The ship stays in the game until the item is built (it is then replaced under its UID).
    ShipConstructible(hull_list* design, generic_object* ship, float refundFraction);
    ~ShipConstructible() override;

    void build(generic_object* object) override;
    bool isValid(generic_object* object) override;
    std::wstring name() const override;
    std::wstring description() const override;
    std::wstring kind() const override { return L"ship"; }
    void save(SaveFileWriter& out) const override;
    constructible* clone() const override;

    // Holds the carrier the new ship will dock into and reserves the design's room in its bays.
    void setBuildFor(generic_object* carrier);
    generic_object* getBuildFor() const { return buildFor.get(); }
    // The ship a loaded retrofit replaces, once the object tree stands.
    void setRetrofitShip(generic_object* ship) { retrofitted.set(ship); }
    hull_list* getDesign() const { return design; }
    unsigned getShipUID() const { return shipUID; }
    unsigned getCount() const { return count; }
    bool isRetrofit() const { return retrofit; }

    static ShipConstructible* loadItem(SaveFileReader& in);
    // What building the design costs: every subsystem's costs, by resource.
    static std::vector<ItemCost> layoutCosts(const hull_list& layout);

private:
    ShipConstructible() = default;
    void addDesignCosts(const hull_list& layout, float times);
    void addFighters();
    bool underLimit(int& ships) const;
    generic_object* makeOne(generic_object* builder, unsigned uid);
    void orderNewShip(generic_object* builder, generic_object* ship);
    void loadFields(SaveFileReader& in);

    heldPointer buildFor;
    hull_list* design = nullptr;        // one reference
    hull_list* fighterDesign = nullptr; // one reference
    heldPointer retrofitted;            // the ship a retrofit replaces, until it is built
    unsigned shipUID = 0;
    uint16_t fighterCount = 0;
    uint16_t count = 1;
    bool retrofit = false;
};

// Lets the retrofit orders queue ship retrofits (the orders library's registration).
void installShipRetrofits();
