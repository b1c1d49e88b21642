// The empire orders link's null default.
#include "empire/empire_orders_link.h"

namespace {
EmpireOrdersLink noOrders;
}

UpwardLink<EmpireOrdersLink> empireOrders("empireOrders", "orders", noOrders);
