// The records of the cargo kinds, entered by kind number.
#include "orders/cargo/replenish_order.h"
#include "orders/cargo/stock_orders.h"
#include "orders/cargo/supply_resource_order.h"
#include "orders/cargo/trade_order.h"
#include "orders/cargo/transfer_order.h"
#include "orders/internal/order_kinds.h"

// Pairs each kind number with the records of the class that reports it from getType. A wrong
// pairing would hand a record to another kind's loader, which expects different fields. A new
// cargo kind needs its line here.
void registerCargoOrderKinds()
{
    registerOrderKind(OrdT_Transfer, transfer_order::records);
    registerOrderKind(OrdT_Deposit, deposit_order::records);
    registerOrderKind(OrdT_Collect, collect_order::records);
    registerOrderKind(OrdT_Fetch, fetch_order::records);
    registerOrderKind(OrdT_Supply, supply_order::records);
    registerOrderKind(OrdT_Trade_Local, trade_order::records);
    registerOrderKind(OrdT_Replenish, replenish_order::records);
    registerOrderKind(supplyResourceOrderType, supply_resource_order::records);
}
