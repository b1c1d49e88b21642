// The records of the kinds that steer a ship's career: exploring, retrofitting and joining fleets.
#include "orders/internal/order_kinds.h"
#include "orders/kinds/autoexplore_order.h"
#include "orders/kinds/autoretrofit_order.h"
#include "orders/kinds/join_fleet_order.h"

void registerCareerOrderKinds()
{
    registerOrderKind(OrdT_AutoExplore, autoexplore_order::records);
    registerOrderKind(OrdT_JoinFleet, join_fleet_order::records);
    registerOrderKind(OrdT_AutoRetrofit, autoretrofit_order::records);
}
