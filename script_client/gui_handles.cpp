// The GUI element handle registry and the queue of engine operations that other threads leave for the GUI's owner.
#include "script_client/gui_handles.h"

#include <irrlicht/IGUIElement.h>

#include <atomic>
#include <cinttypes>
#include <cstdint>
#include <map>
#include <thread>
#include <vector>

#include "app/app_state.h"
#include "app/session_state.h"
#include "foundation/log.h"
#include "foundation/mutex.h"
#include "gui/IGUIPanel.h"
#include "gui/gui_element_types.h"
#include "script_client/internal/gui_script_services.h"
#include "script_client/internal/script_client_state.h"

using irr::gui::IGUIElement;

namespace {

// An engine operation left for the owner: a grab (+1), or a drop that may also remove the element from the tree
// (its last counted handle went).
struct QueuedOp {
    IGUIElement* element;
    bool grab;
    bool removeFirst;
};

// Both guarded by scriptClientState.guiHandleLock.
std::map<IGUIElement*, int> handles;
std::vector<QueuedOp> queued;

// The default id (no thread) means no turn was claimed: every thread is the owner.
std::atomic<std::thread::id> owner{};

bool onOwnerThread()
{
    const std::thread::id current = owner.load(std::memory_order_acquire);
    return current == std::thread::id() || current == std::this_thread::get_id();
}

// Detaching from the parent is the whole removal; the element itself lives while anything still holds it.
void removeFromTree(IGUIElement* element)
{
    if (element->isSubElement())
        return;
    if (appState.debugInfo.load(std::memory_order_relaxed))
        logInfo("Removing GUIElement@ 0x%" PRIxPTR "\n", reinterpret_cast<std::uintptr_t>(element)); // glibc's %p adds its own 0x
    element->remove();
}

void apply(const QueuedOp& op)
{
    if (op.grab) {
        op.element->grab();
        return;
    }
    if (op.removeFirst)
        removeFromTree(op.element);
    op.element->drop();
}

// Under the lock, on the owner. Taken out first: a removal may release handles, which may queue or apply again.
void applyQueueLocked()
{
    while (!queued.empty()) {
        std::vector<QueuedOp> batch;
        batch.swap(queued);
        for (const QueuedOp& op : batch)
            apply(op);
    }
}

// Count down under the lock; true when this was the element's last counted handle.
bool countDown(IGUIElement* element)
{
    const auto found = handles.find(element);
    if (found == handles.end())
        return false;
    if (--found->second > 0)
        return false;
    handles.erase(found);
    return true;
}

} // namespace

void registerGuiElementHandle(IGUIElement* element)
{
    MutexLock hold(scriptClientState.guiHandleLock);
    handles[element] = 0;
}

IGUIElement* adoptScriptElement(IGUIElement* element, bool ownsConstructionReference)
{
    element->setID(takeGuiElementId());
    // The engine's constructors attach a new element to its parent past the parent's addChild, so a panel never
    // hears of it there: it sizes its bars for the new child here instead. (Handing the element to addChild again
    // would go through removeChild first, and a modal screen left empty by that removes itself.)
    IGUIElement* parent = element->getParent();
    if (parent && parent->getType() == toEngineType(OwnGuiElementType::panel))
        static_cast<irr::gui::IGUIPanel*>(parent)->updateScrollBars();
    registerGuiElementHandle(element);
    guiElementAddRef(element);
    if (ownsConstructionReference)
        element->drop();
    return element;
}

void guiElementAddRef(IGUIElement* element)
{
    MutexLock hold(scriptClientState.guiHandleLock);
    const auto found = handles.find(element);
    if (found != handles.end())
        ++found->second;
    if (!onOwnerThread()) {
        queued.push_back({element, true, false});
        return;
    }
    // Queued drops come after the grabs queued before them; our own grab goes after both.
    applyQueueLocked();
    element->grab();
}

void guiElementRelease(IGUIElement* element)
{
    MutexLock hold(scriptClientState.guiHandleLock);
    const bool last = countDown(element);
    if (!onOwnerThread()) {
        queued.push_back({element, false, last});
        return;
    }
    // What others queued first: a grab queued by another thread must land before this drop can free the element.
    applyQueueLocked();
    apply({element, false, last});
}

void claimGuiTurn()
{
    owner.store(std::this_thread::get_id(), std::memory_order_release);
    applyQueuedGuiReleases();
}

void releaseGuiTurnClaims()
{
    owner.store(std::thread::id(), std::memory_order_release);
    applyQueuedGuiReleases();
}

void applyQueuedGuiReleases()
{
    MutexLock hold(scriptClientState.guiHandleLock);
    if (onOwnerThread())
        applyQueueLocked();
}

int guiHandleCount(const IGUIElement* element)
{
    MutexLock hold(scriptClientState.guiHandleLock);
    const auto found = handles.find(const_cast<IGUIElement*>(element));
    return found == handles.end() ? -1 : found->second;
}

std::size_t queuedGuiReleaseCount()
{
    MutexLock hold(scriptClientState.guiHandleLock);
    return queued.size();
}
