// The map-description script interface's registrar, called by the engine set-up in its fixed order.
#pragma once

// The map-generation types on the server engine.
void registerMapScriptAPI();

// Stores the registrar in the engine set-up's table. Start-up, before the first session.
void installMapScriptRegistrar();
