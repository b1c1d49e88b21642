// The orders library's script registrar, called by the engine set-up in its fixed order.
#pragma once

// Order, FleetFormer, OrderList and TransferMode on both engines; the system search types on the server engine.
void registerOrderBindings();

// Stores the registrar in the engine set-up's table. Start-up, before the first session.
void installOrderScriptRegistrar();
