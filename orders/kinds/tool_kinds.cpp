// The records of the kinds through which ships work on other objects with their tools.
#include "orders/internal/order_kinds.h"
#include "orders/kinds/colonize_order.h"
#include "orders/kinds/use_tool_order.h"
#include "orders/kinds/work_order.h"

void registerToolOrderKinds()
{
    registerOrderKind(OrdT_Use_Tool, use_tool_order::records);
    registerOrderKind(OrdT_Colonize, colonize_order::records);
    registerOrderKind(OrdT_Work, work_order::records);
}
