// The player's selection as a plain list, for the key actions that order it.
#pragma once
#include <functional>
#include <vector>

#include "orders/order_selection.h"

namespace qvtest {

class ListedSelection : public OrderSelection {
public:
    // Over a copy: an action may change the list.
    void forEachSelected(const std::function<void(generic_object*)>& act) override
    {
        for (generic_object* object : std::vector<generic_object*>(selected))
            act(object);
    }
    std::vector<generic_object*> selected;
};

}
