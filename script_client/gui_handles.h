// The GUI element handle registry: script handles on elements are counted, and an element a script factory made
// leaves the GUI when its last script handle goes.
#pragma once
#include <cstddef>

namespace irr::gui {
class IGUIElement;
}

// Every script factory calls this right after the engine made the element, then guiElementAddRef once: the
// script's first handle. Sets the element's count to 0.
void registerGuiElementHandle(irr::gui::IGUIElement* element);

// What every script factory does with the element it made under its parent: gives it the next element id, enters
// it and takes the script's first handle (count 1). `ownsConstructionReference`: the factory constructed the class
// itself (not through an engine add-call) and its construction reference is dropped here, so that the parent and
// the handle are the element's only owners. Returns the element, for the factory to return as "T@".
irr::gui::IGUIElement* adoptScriptElement(irr::gui::IGUIElement* element, bool ownsConstructionReference);

// The ADDREF and RELEASE behaviours of `GuiElement` and of every element type. Any thread.
//
// Engine reference counts are not atomic, and the GUI's tree belongs to one thread at a time (the main thread, or
// the GUI worker during its turn). On the thread that holds the GUI's turn these grab, drop and remove at once. On
// any other thread (the script collector's worker releases the handles of the objects it destroys, at any moment)
// the count changes under the lock at once, while the grab, the drop and the removal at zero are queued for the
// owner, which applies them when it next takes its turn or touches a handle. The handle being released still holds
// its engine reference until then, so the element cannot go away in between.
void guiElementAddRef(irr::gui::IGUIElement* element);
void guiElementRelease(irr::gui::IGUIElement* element);

// The calling thread holds the GUI from now until another thread claims it: it applies what other threads queued.
// The frame loop's main thread calls it when its wait for the GUI worker returns, the GUI worker at the start of
// its step. Until the first claim (tests, the script check) every thread counts as the owner.
void claimGuiTurn();
// Back to "no owner": every thread applies at once (session teardown, after the workers stopped).
void releaseGuiTurnClaims();
// Applies what other threads queued; the owner only.
void applyQueuedGuiReleases();

// The element's script-handle count, or -1 when it is not registered (tests and benchmarks).
int guiHandleCount(const irr::gui::IGUIElement* element);
// Queued engine operations not yet applied (tests).
std::size_t queuedGuiReleaseCount();
