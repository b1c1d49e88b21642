// The shell's input callbacks and their registration on the event receiver.
#pragma once

namespace irr {
struct SEvent;
}
class EventHandler;

// Registers, per event type and in this order: log text (logIrrlichtEvent); keys (trackAltKey,
// filterInactiveInput, forwardKeyToGui, the editors' camera keys, handleKeyBinding, consumeKey); mouse
// (filterInactiveInput, raiseRightClick, forwardMouseToGui, the model editor's picking, the galaxy view); GUI
// (playButtonClickSound, dispatchGuiElementCallback).
void registerInputCallbacks(EventHandler& handler);

// Prints engine log text at or above logLevel; consumes every log event.
bool logIrrlichtEvent(const irr::SEvent& event);
// Follows the Alt keys, whose state engine key events do not carry; never consumes.
bool trackAltKey(const irr::SEvent& event);
// Consumes input while the window is not the active one.
bool filterInactiveInput(const irr::SEvent& event);
bool forwardKeyToGui(const irr::SEvent& event);
// Updates shiftDown, controlDown and altDown and runs the key's binding.
bool handleKeyBinding(const irr::SEvent& event);
// The last key callback: the engine never handles keys itself.
bool consumeKey(const irr::SEvent& event);
// The engine has no right-click GUI event: a right press and release over the same element raises
// GEVT_Right_Clicked on it (with the click sound), through the callback table. Consumes the release when the
// element's callback consumed the click.
bool raiseRightClick(const irr::SEvent& event);
// Hands the mouse to the GUI; a move the GUI took also drops the star map's hover highlight. A wheel turn over an
// element is the GUI's even when no element took it, and reaches the element under the cursor when the engine gave
// it to the focus elsewhere.
bool forwardMouseToGui(const irr::SEvent& event);
// Plays the click sound for clicks, list and table re-selections and Enter in an edit box; never consumes.
bool playButtonClickSound(const irr::SEvent& event);
// Runs the GUI callback bound to the event's caller element, with the program's record of the event; GUI events
// the program has no number for reach no callback.
bool dispatchGuiElementCallback(const irr::SEvent& event);

// The binding flags of a key event: bit 0 pressed, 1 Control, 2 Shift, 3 Alt.
unsigned keyBindingFlags(const irr::SEvent& event, bool alt);
