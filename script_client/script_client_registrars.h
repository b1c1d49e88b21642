// The client and GUI script interface's registrars, called by the engine set-up in its fixed order.
#pragma once

// The math value types on both engines; the GUI element, event and drawing interface on the client engine.
void registerGuiScriptApi();
// The client-side interface: a part shared by both engines, and camera, selection, chat, save and menus on the
// client engine.
void registerClientScriptApi();

// Stores both registrars in the engine set-up's table. Start-up, before the first session.
void installScriptClientRegistrars();
