// The selection set: its entries with their rings, the selection id and sub-selection index, and its lock.
#include "render/view/selection.h"

#include <irrlicht/irrlicht.h>

#include <atomic>
#include <map>
#include <vector>

#include "app/app_state.h"
#include "app/event_handler.h"
#include "empire/empire.h"
#include "foundation/mutex.h"
#include "orders/order_selection.h"
#include "render/galaxy_view_link.h"
#include "render/objects/graphics_object.h"
#include "render/resources/resource_registry.h"
#include "render/view/CSelectRing.h"
#include "universe/generic_object.h"
#include "universe/object_flags.h"
#include "universe/object_registry.h"

using irr::scene::CSelectRing;

namespace {

// Keyed by the graphics object's address: position n has nothing to do with the order of selection. Each entry
// holds one reference to its graphics object and one to its ring (null for an object selected while invalid).
struct SelectionSet {
    Mutex lock;
    std::map<graphicsObject*, CSelectRing*> entries;
    std::atomic<uint32_t> id{0};
    std::atomic<uint32_t> subSelection{0};
    std::atomic<unsigned> count{0};
};

SelectionSet& selection()
{
    static SelectionSet set; // built on first use, before any thread selects
    return set;
}

void noteCount(SelectionSet& s) { s.count.store(unsigned(s.entries.size()), std::memory_order_relaxed); }
void raiseId(SelectionSet& s) { s.id.fetch_add(1, std::memory_order_relaxed); }

// Under the render lock: a ring is part of the scene graph.
void removeRing(CSelectRing* ring)
{
    if (!ring)
        return;
    ring->remove();
    ring->drop();
}

// The entry's references go; the caller holds the selection lock.
void eraseEntry(SelectionSet& s, std::map<graphicsObject*, CSelectRing*>::iterator at)
{
    at->first->selected.store(false, std::memory_order_relaxed);
    if (at->second) {
        MutexLock hold(appState.renderLock);
        removeRing(at->second);
    }
    graphicsObject* g = at->first;
    s.entries.erase(at);
    noteCount(s);
    releaseGraphicsObject(g);
}

// Under the selection lock. A system's ring spans its radius; any other object's node scale sizes a ring of 1.5.
void createRing(std::map<graphicsObject*, CSelectRing*>::iterator at)
{
    graphicsObject* g = at->first;
    const generic_object* object = g->getObject();
    const bool system = object && object->getKind() == kindSystem;
    const float half = float(system ? 1.5 * double(object->radius) : 1.5);
    const empire* owner = object ? object->getOwner() : nullptr;
    MutexLock hold(appState.renderLock);
    if (!g->getNode())
        return;
    auto* ring = new CSelectRing(g->getNode(), half, owner ? owner->color : 0xFFFFFFFFu);
    at->second = ring; // the creation reference is the entry's
    if (const irr::video::SMaterial* material = findMaterial(L"selectRing"))
        ring->getMaterial(0) = *material;
}

// Finds or inserts g's entry (an insertion adds a reference to g) and marks g selected.
std::map<graphicsObject*, CSelectRing*>::iterator enter(SelectionSet& s, graphicsObject* g)
{
    g->selected.store(true, std::memory_order_relaxed);
    auto at = s.entries.find(g);
    if (at == s.entries.end()) {
        g->grab();
        at = s.entries.emplace(g, nullptr).first;
        noteCount(s);
    }
    return at;
}

void clearByUser()
{
    SelectionSet& s = selection();
    SelectionLockGuard hold;
    clearSelection();
    raiseId(s);
    s.subSelection.store(0, std::memory_order_relaxed);
}

} // namespace

Mutex& selectionLock() { return selection().lock; }
SelectionLockGuard::SelectionLockGuard() { selection().lock.lock(); }
SelectionLockGuard::~SelectionLockGuard() { selection().lock.unlock(); }

void clearSelection()
{
    SelectionSet& s = selection();
    s.subSelection.store(0, std::memory_order_relaxed);
    MutexLock hold(appState.renderLock);
    while (!s.entries.empty())
        eraseEntry(s, s.entries.begin());
}

void selectOnly(graphicsObject* g)
{
    if (!g || !g->isLive()) {
        clearByUser();
        return;
    }
    SelectionSet& s = selection();
    generic_object* object = g->getObject();
    object->lock();
    s.lock.lock();
    clearSelection();
    raiseId(s);
    s.subSelection.store(0, std::memory_order_relaxed);
    auto at = enter(s, g);
    if (!at->second && object->isValid())
        createRing(at);
    object->unlock(); // the system lock goes first: it was taken first
    s.lock.unlock();
}

void addToSelection(graphicsObject* g)
{
    if (!g)
        return;
    SelectionSet& s = selection();
    if (!g->isLive()) {
        SelectionLockGuard hold;
        raiseId(s);
        return;
    }
    generic_object* object = g->getObject();
    object->lock();
    s.lock.lock();
    raiseId(s);
    auto at = enter(s, g);
    if (!at->second)
        createRing(at);
    object->unlock();
    s.lock.unlock();
}

void deselectObject(graphicsObject* g)
{
    if (!g)
        return;
    SelectionSet& s = selection();
    SelectionLockGuard hold;
    raiseId(s);
    auto at = s.entries.find(g);
    if (at != s.entries.end())
        eraseEntry(s, at);
    if (s.subSelection.load(std::memory_order_relaxed) > s.entries.size())
        s.subSelection.store(0, std::memory_order_relaxed); // an index equal to the count stays
}

void selectWithModifiers(graphicsObject* g)
{
    if (!g)
        return;
    if (appState.shiftDown.load(std::memory_order_relaxed))
        addToSelection(g);
    else if (appState.controlDown.load(std::memory_order_relaxed))
        g->selected.load(std::memory_order_relaxed) ? deselectObject(g) : addToSelection(g);
    else if (appState.altDown.load(std::memory_order_relaxed))
        deselectObject(g);
    else
        selectOnly(g);
}

void purgeSelection()
{
    SelectionSet& s = selection();
    SelectionLockGuard hold;
    for (auto at = s.entries.begin(); at != s.entries.end();) {
        auto next = std::next(at);
        if (!at->first->isLive())
            eraseEntry(s, at);
        at = next;
    }
}

graphicsObject* getSelectedAt(unsigned n)
{
    SelectionSet& s = selection();
    SelectionLockGuard hold;
    if (n >= s.entries.size())
        return nullptr;
    return std::next(s.entries.begin(), std::ptrdiff_t(n))->first;
}

graphicsObject* getSoleSelected()
{
    SelectionSet& s = selection();
    SelectionLockGuard hold;
    return s.entries.size() == 1 ? s.entries.begin()->first : nullptr;
}

unsigned holdSelectedOfKind(int kind, graphicsObject** out, unsigned max)
{
    SelectionSet& s = selection();
    SelectionLockGuard hold;
    unsigned held = 0;
    for (auto at = s.entries.begin(); at != s.entries.end() && held < max; ++at) {
        const generic_object* object = at->first->getObject();
        if (!object || object->getKind() != kind)
            continue;
        at->first->grab();
        out[held++] = at->first;
    }
    return held;
}

void forEachSelected(SelectedObjectAction& action)
{
    std::vector<graphicsObject*> held;
    {
        SelectionSet& s = selection();
        SelectionLockGuard hold;
        held.reserve(s.entries.size());
        for (const auto& entry : s.entries) {
            entry.first->grab();
            held.push_back(entry.first);
        }
    }
    for (graphicsObject* g : held)
        action.act(g);
    for (graphicsObject* g : held)
        releaseGraphicsObject(g);
}

uint32_t getSelectionId() { return selection().id.load(std::memory_order_relaxed); }
unsigned getSelectedObjectCount() { return selection().count.load(std::memory_order_relaxed); }
uint32_t getSubSelection() { return selection().subSelection.load(std::memory_order_relaxed); }
void setSubSelection(uint32_t index) { selection().subSelection.store(index, std::memory_order_relaxed); }

namespace {

// The orders library's view of the selection: universe objects, each held while it is used.
class RenderOrderSelection : public OrderSelection {
public:
    generic_object* holdSoleSelected() override
    {
        SelectionLockGuard hold; // the object stays selected, so alive, until it is held
        graphicsObject* g = getSoleSelected();
        generic_object* object = g ? g->getObject() : nullptr;
        if (object)
            object->addRef();
        return object;
    }
    void forEachSelected(const std::function<void(generic_object*)>& act) override
    {
        struct Give : SelectedObjectAction {
            explicit Give(const std::function<void(generic_object*)>& f) : give(f) {}
            void act(graphicsObject* g) override { give(g->getObject()); }
            const std::function<void(generic_object*)>& give;
        } action(act);
        ::forEachSelected(action);
    }
    bool queueModifierHeld() const override { return galaxyViewLink->queueModifierHeld(); }
};

RenderOrderSelection renderOrderSelection;

} // namespace

void installOrderSelection() { orderSelection.install(&renderOrderSelection); }
