// The records of the kinds through which ships work on other objects with their tools, and are rebuilt or broken
// up at yards.
#include "orders/internal/order_kinds.h"
#include "orders/kinds/colonize_order.h"
#include "orders/kinds/retrofit_order.h"
#include "orders/kinds/scuttle_order.h"
#include "orders/kinds/use_tool_order.h"
#include "orders/kinds/work_order.h"

void registerToolOrderKinds()
{
    registerOrderKind(OrdT_Use_Tool, use_tool_order::records);
    registerOrderKind(OrdT_Colonize, colonize_order::records);
    registerOrderKind(OrdT_Work, work_order::records);
    registerOrderKind(OrdT_Retrofit, retrofit_order::records);
    registerOrderKind(OrdT_Scuttle, scuttle_order::records);
}
