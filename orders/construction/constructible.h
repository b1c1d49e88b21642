// Construction-queue items: the least that objects' build queues call.
#pragma once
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
    // 0 structures, 1 ships, above 1 other kinds.
    virtual int kind() const { return 0; }
    virtual constructible* copy() const = 0;

    std::vector<ItemCost> costs;
};
