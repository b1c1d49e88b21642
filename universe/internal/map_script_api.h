// The map-description script interface's registrar, which the universe's registration adds to the engine set-up's phases.
#pragma once

// The map-generation types on the server engine.
void registerMapScriptAPI();
