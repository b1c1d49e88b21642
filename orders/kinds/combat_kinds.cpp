// The records of the standing defence and of the answers to calls for defence.
#include "orders/internal/order_kinds.h"
#include "orders/kinds/defend_order.h"
#include "orders/kinds/respond_order.h"

void registerCombatOrderKinds()
{
    registerOrderKind(OrdT_Defend, defend_order::records);
    registerOrderKind(OrdT_Respond, respond_order::records);
}
