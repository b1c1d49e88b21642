// The selection set: the graphics objects the player has selected, each with its ring, the selection id that
// scripts watch, and the commands run over every selected object. Any thread (main, GUI worker, system threads).
//
// Lock order: a universe object's system lock, then the selection lock, then the render lock. The selection lock is
// re-entrant: callers that select several objects in one step hold it around the calls, which take it again.
#pragma once
#include <cstdint>

class Mutex;
class graphicsObject;

// A command applied to each selected graphics object. Some gather in `act` and do their work in the destructor.
class SelectedObjectAction {
public:
    virtual void act(graphicsObject* object) = 0;
    virtual ~SelectedObjectAction() = default;
};

// The selection lock, taken by spinning on a try-lock with a yield between tries.
Mutex& selectionLock();
class SelectionLockGuard {
public:
    SelectionLockGuard();
    ~SelectionLockGuard();
    SelectionLockGuard(const SelectionLockGuard&) = delete;
    SelectionLockGuard& operator=(const SelectionLockGuard&) = delete;
};

// Empties the set, taking every ring out of the scene. The caller holds the selection lock; the id stays.
void clearSelection();
// The set becomes this object (null or a removed object: the player's clear, which raises the id).
void selectOnly(graphicsObject* g);
// Adds one object (null: nothing). Adding a selected object only raises the id.
void addToSelection(graphicsObject* g);
// Removes one object (null: nothing); live or removed. Neither locks the universe object nor reads its flags.
void deselectObject(graphicsObject* g);
// A click under the modifier keys: shift adds, else control toggles, else alt removes, else selects only it.
void selectWithModifiers(graphicsObject* g);
// Drops every entry whose graphics were removed. Once per frame; the id and the sub-selection stay.
void purgeSelection();

// No reference is added: callers that keep the object hold the selection lock around the call and grab it.
graphicsObject* getSelectedAt(unsigned n);
graphicsObject* getSoleSelected();
// Grabs the first `max` selected objects (in key order) whose universe object is of `kind` into `out` and returns
// how many; the caller releases each with releaseGraphicsObject, after it has let go of the selection lock if it
// took it. Allocates nothing: the frame's overlays call it.
unsigned holdSelectedOfKind(int kind, graphicsObject** out, unsigned max);
// Runs the action on a held copy of the selection after the lock is released, so an action may select, deselect
// and lock systems freely; an object deselected meanwhile is still visited, one added meanwhile is not.
void forEachSelected(SelectedObjectAction& action);

// Read and written without the lock (the scripts' view).
uint32_t getSelectionId();
unsigned getSelectedObjectCount();
uint32_t getSubSelection();
void setSubSelection(uint32_t index);

// The selection's part in the orders: the sole selected object and the selected objects for the orders library.
void installOrderSelection();
