// The standing cargo orders that keep a unit's stock of one resource in bounds: unloading into a suitable object
// nearby (deposit) and gathering from the objects of its system (collect). Both work by putting transfers in front
// of themselves.
#pragma once
#include <string>

#include "orders/order.h"
#include "orders/internal/order_records.h"

class cargoData;

// The common part: one resource, a threshold and the one-trip flag, with the records they share.
class stock_order : public Order {
public:
    stock_order(const std::wstring& resource, float threshold, bool oneTrip);

    bool isPassive() const override { return !oneTrip; }
    bool isAutomation() const override { return !oneTrip; }
    // The network does not carry these kinds back to the host, but a client shows them.
    void write(BitStream& out) const override;
    void save(SaveFileWriter& out) const override;

protected:
    int idleResult() const { return oneTrip ? orderWorking : orderIdle; }
    // The kind's text and the resource's display text.
    std::wstring describeAs(unsigned type) const;

    std::wstring resource;
    const cargoData* descriptor;
    unsigned nextCheck = 0;
    float threshold;
    bool oneTrip;
};

// Unloads when the unit's stock passes `threshold` of what it can hold. One-trip: an ordinary order that ends once
// the stock is below the threshold; otherwise passive automation.
class deposit_order : public stock_order {
public:
    using stock_order::stock_order;

    unsigned getType() const override { return OrdT_Deposit; }
    int execute(generic_object* unit) override;
    std::unique_ptr<Order> clone() const override;
    void describe(std::wstring& out) const override;

    static const OrderKindRecords records;
};

// Gathers from the unit's owner's objects in its system until the unit is 95 % full. One-trip as for deposits.
class collect_order : public stock_order {
public:
    using stock_order::stock_order;

    unsigned getType() const override { return OrdT_Collect; }
    int execute(generic_object* unit) override;
    std::unique_ptr<Order> clone() const override;
    void describe(std::wstring& out) const override;

    static const OrderKindRecords records;

private:
    generic_object* bestSource(generic_object& unit, const generic_object& system, float room);

    unsigned scanPosition = 0;
};

// Tops the unit's stock up from a nearby source when it runs below `threshold` (0.25 by default). Passive
// automation; `oneTrip` is unused.
class fetch_order : public stock_order {
public:
    fetch_order(const std::wstring& name, float level) : stock_order(name, level, false) {}

    unsigned getType() const override { return OrdT_Fetch; }
    int execute(generic_object* unit) override;
    std::unique_ptr<Order> clone() const override;
    void describe(std::wstring& out) const override;
    void write(BitStream& out) const override;
    void save(SaveFileWriter& out) const override;

    static const OrderKindRecords records;

private:
    const generic_object* lastContainer = nullptr; // compared only, never followed
};

// Hands the resource to ships of the owner (of the unit's fleet, when it has one) that run below `threshold`.
class supply_order : public stock_order {
public:
    supply_order(const std::wstring& name, float level) : stock_order(name, level, false) {}

    unsigned getType() const override { return OrdT_Supply; }
    int execute(generic_object* unit) override;
    std::unique_ptr<Order> clone() const override;
    void describe(std::wstring& out) const override;
    void write(BitStream& out) const override;
    void save(SaveFileWriter& out) const override;

    static const OrderKindRecords records;
};
