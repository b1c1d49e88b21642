// What the order benchmarks install once per process: the empires' and designs' links and the orders library.
#pragma once
#include "design/design_universe_link.h"
#include "empire/universe_empire_link.h"
#include "orders/orders_library.h"

inline void registerOrdersOnce()
{
    static const bool done = [] {
        installUniverseEmpireLink();
        installUniverseDesignLink();
        registerOrdersLibrary();
        return true;
    }();
    (void)done;
}
