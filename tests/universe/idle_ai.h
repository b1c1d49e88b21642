// A handler that holds no orders and answers every question as an idle unit: for tests of the libraries below the
// orders library, which need a counted handler on their objects but no queue behind it.
#pragma once
#include "universe/object_ai.h"

namespace qvtest {

// Made with `new`: the object that installs it takes the first reference, and the last `drop` deletes it. The
// operations that take orders keep nothing (no library below orders makes one).
class IdleAI : public ObjectAI {
public:
    void setOrder(std::unique_ptr<Order>, bool) override {}
    void insertBeforeAutomation(std::unique_ptr<Order>) override {}
    void appendOrder(std::unique_ptr<Order>) override {}
    void insertOrderBefore(std::unique_ptr<Order>, const Order*) override {}
    void removeOrdersOfType(unsigned, bool) override {}
    void clearOrders(bool) override {}
    bool hasOrderAfter(const Order*, bool) const override { return false; }
    irr::core::vector3df getFinalDestination() const override { return {}; }
    irr::core::vector3df getWaypoint(unsigned) const override { return {}; }
    bool hasOrderOfType(unsigned) const override { return false; }
    bool hasOrder(const Order*) const override { return false; }
    void removeOrderAt(unsigned) override {}
    void removeOrder(const Order*) override {}
    unsigned getOrderCount() const override { return 0; }
    Order* getOrder(unsigned) const override { return nullptr; }
    void tick(float) override {}
    float rateTarget(const generic_object*) const override { return 1.f; }
    bool orbits() const override { return false; }
};

} // namespace qvtest
