// The client and GUI script interface's registrars, which its registration adds to the engine set-up's phases.
#pragma once

// The math value types on both engines; the GUI element, event and drawing interface on the client engine.
void registerGuiScriptApi();
// The client-side interface: a part shared by both engines, and camera, selection, chat, save and menus on the
// client engine.
void registerClientScriptApi();
