// The records of the movement and docking kinds, entered by kind number.
#include "orders/internal/order_kinds.h"
#include "orders/kinds/attack_order.h"
#include "orders/kinds/autodock_order.h"
#include "orders/kinds/autoundock_order.h"
#include "orders/kinds/dock_order.h"
#include "orders/kinds/goto_order.h"
#include "orders/kinds/guard_order.h"
#include "orders/kinds/move_order.h"

// Enters the record functions of the movement, docking and attack kinds under their type numbers,
// so that an order can be rebuilt from its number. For move and guard that number is also what
// getType returns, so the two must stay equal.
void registerMovementOrderKinds()
{
    registerOrderKind(OrdT_Move, move_order::records);
    registerOrderKind(OrdT_Goto, goto_order::records);
    registerOrderKind(OrdT_Guard, guard_order::records);
    registerOrderKind(OrdT_Dock, dock_order::records);
    registerOrderKind(OrdT_AutoDock, autodock_order::records);
    registerOrderKind(OrdT_AutoUnDock, autoundock_order::records);
    registerOrderKind(OrdT_Attack, attack_order::records);
}
