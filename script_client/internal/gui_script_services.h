// What the game session and the script factories use of the GUI script interface: element ids, the Escape stack
// and element animations.
#pragma once
#include <cstddef>

#include "gui/gui_element_ids.h" // takeGuiElementId, for the factories and "reserveGuiID"

namespace irr::gui {
class IGUIElement;
}

// --- Escape stack. No lock: the GUI's owning thread only (scripts, and the Escape action on the main thread). ---

// The Escape key's first taker: closes the newest entry (an element gets a GEVT_Closed event through its own
// OnEvent; a function entry runs its function) and removes only that entry. False when the stack is empty.
bool handleEscapeKey();
// Removes every entry (releasing the held element handles). Session teardown, first; and at exit.
void clearEscapeStack();
std::size_t escapeStackSize();

// The Escape key action bound to key code 27 while a game runs (flags bit 0: pressed). A release is not
// consumed; a press is, after the Escape stack took it or, when it was empty, after "void onTriggerEscapeMenu()"
// of the client module "gui" ran (when it exists).
bool onEscapeKey(unsigned flags);
// Forgets the cached look-up of "onTriggerEscapeMenu" (session teardown: the module goes).
void resetEscapeMenuHook();

// --- Animations. No lock: the GUI's owning thread only. ---

// Advances every running animation by `seconds` of real time (the GUI worker's step, before the GUI modules'
// tick); finished animations let go of their element.
void updateGuiAnimations(float seconds);
void clearGuiAnimations();
bool isGuiElementAnimating(const irr::gui::IGUIElement* element);
