// The standing order of work ships: find something nearby their tool is useful on and go to work on it.
#pragma once
#include <string>

#include "orders/order.h"
#include "orders/internal/order_records.h"
#include "universe/generic_object.h"

class objHulled;

// The best object near the unit for its tool: the highest rating per squared distance. Objects of another empire
// are passed over unless allied: a tool never works on what its empire may not touch.
class ToolSearch final : public NeighbourCallback {
public:
    ToolSearch(objHulled& unit, const std::wstring& tool);
    bool accept(generic_object* object) override;

    generic_object* best = nullptr;
    double bestScore = 0;

private:
    objHulled& unit;
    const std::wstring& tool;
    bool canMove;
    float reach;
};

// Once per interval looks for work with a ToolSearch and queues the tool use in front of itself, with the way back
// into the unit's container behind it.
class work_order : public Order {
public:
    work_order(unsigned interval, const std::wstring& tool);

    bool isPassive() const override { return true; }
    bool isAutomation() const override { return true; }
    unsigned getType() const override { return OrdT_Work; }
    int execute(generic_object* unit) override;
    std::unique_ptr<Order> clone() const override { return std::make_unique<work_order>(interval, tool); }
    void describe(std::wstring& out) const override;
    void write(BitStream& out) const override;
    void save(SaveFileWriter& out) const override;
    const std::wstring& getTool() const { return tool; }

    static const OrderKindRecords records;

private:
    unsigned interval;
    unsigned nextCheck;
    std::wstring tool;
    const generic_object* lastContainer = nullptr; // compared only
};
