// Construction-queue items: the least that objects' build queues call.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "universe/order_link.h"

class generic_object;

// One item of a build queue.
class constructible {
public:
    virtual ~constructible() = default;
    virtual bool startCheck(generic_object* object) { return true; }
    // Advances with the object's states; true when finished.
    virtual bool advance(generic_object* object, float dt) = 0;
    virtual void complete(generic_object* object) {}
    virtual std::wstring displayName() const { return {}; }
    // What kind of item it is, as players read it; empty when it says nothing more than its name.
    virtual std::wstring typeText() const { return {}; }
    // The smallest share paid of any of its costs (0 to 1); 1 without costs.
    float progress() const
    {
        float least = 1.f;
        for (const ItemCost& cost : costs)
            if (cost.value > 0)
                least = std::min(least, cost.paid / cost.value);
        return least;
    }
    // 0 structures, 1 ships, above 1 other kinds.
    virtual int kind() const { return 0; }
    virtual constructible* copy() const = 0;

    std::vector<ItemCost> costs;
};
