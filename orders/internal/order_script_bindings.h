// The orders library's script registrar, which its registration adds to the engine set-up's phases.
#pragma once

// Order, FleetFormer, OrderList and TransferMode on both engines; the system search types on the server engine.
void registerOrderBindings();
