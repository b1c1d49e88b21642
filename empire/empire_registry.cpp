// The empire list and its lookups; adding, registering and clearing empires.
#include "empire/empire_registry.h"

#include <array>
#include <atomic>

#include "empire/empire.h"
#include "empire/internal/empire_ai_hooks.h"
#include "empire/empire_design_link.h"
#include "empire/internal/empire_pools.h"
#include "empire/internal/spectator_slot.h"
#include "foundation/log.h"

namespace {

// Slots that never move: a processing thread may walk the list while the network adds an empire.
struct EmpireList {
    // Owned once listed; clearEmpires deletes them. Slots below `count` are filled.
    std::array<std::atomic<empire*>, maxEmpires> slots{};
    std::atomic<int> count{0};
    // This pointer and `player` do not own their empires, so clearEmpires only resets them.
    std::atomic<empire*> active{nullptr};
    std::atomic<empire*> player{nullptr};
    // Owned; found by ID but not in the slots, so that nothing that walks the list (the game, the lobby, the
    // save) meets it.
    std::atomic<empire*> spectator{nullptr};
    unsigned char nextEmpireID = 0;
    // The single bit the next empire will get; it becomes 0 once all 32 bits have been given out.
    uint32_t nextMaskBit = 1;
    uint32_t specialEmpireMask = 0;
};

EmpireList& list()
{
    static EmpireList l;
    return l;
}

bool isListed(unsigned char id)
{
    for (int i = 0, n = getEmpireCount(); i < n; ++i)
        if (getEmpire(i)->ID == id)
            return true;
    return false;
}

// Gives a new empire the next mask bit; the special empires are already met.
void assignMask(empire& e)
{
    EmpireList& l = list();
    e.mask = l.nextMaskBit;
    e.visibilityMask.store(l.nextMaskBit);
    // If the special empires hold bit 1 and this empire gets bit 2, its met mask is 3: itself and
    // them.
    e.setMetMask(l.nextMaskBit | l.specialEmpireMask);
    l.nextMaskBit <<= 1;
}

// An empire that could not be listed gives its bit back, so that the next one gets it.
void discardUnlisted(empire* e)
{
    // Only the bit given out last can be taken back. With mask 4 and next bit 8, the next bit
    // returns to 4; had another empire taken 8 meanwhile, stepping back would hand out a bit in
    // use.
    if (e->mask && (e->mask << 1) == list().nextMaskBit)
        list().nextMaskBit = e->mask;
    delete e;
}

// The hook runs with the empire as the active one; the previous one is restored after.
void runRegisterHook(empire& e)
{
    empire* previous = getActiveEmpire();
    setActiveEmpire(&e);
    e.callRegisterEmpireData();
    setActiveEmpire(previous);
}

} // namespace

int getEmpireCount() { return list().count.load(std::memory_order_acquire); }

empire* getEmpire(int index)
{
    if (index < 0 || index >= getEmpireCount())
        return nullptr;
    // Pairs with the release stores in registerEmpire, so a thread that sees the pointer also sees
    // the empire as it was set up before listing.
    return list().slots[size_t(index)].load(std::memory_order_acquire);
}

// Only the low eight bits count, so 257 finds the empire with ID 1. The result is not null: an
// unknown ID gives the placeholder, which callers must tell apart from a real empire.
empire* getEmpireByID(int id)
{
    const unsigned char wanted = static_cast<unsigned char>(id & 0xFF);
    for (int i = 0, n = getEmpireCount(); i < n; ++i) {
        empire* e = getEmpire(i);
        if (e->ID == wanted)
            return e;
    }
    if (empire* spectator = heldSpectatorEmpire(); spectator && spectator->ID == wanted)
        return spectator;
    return invalidEmpire();
}

empire* heldSpectatorEmpire() { return list().spectator.load(std::memory_order_acquire); }

empire* holdSpectatorEmpire(std::unique_ptr<empire> spectator)
{
    empire* expected = nullptr;
    // The first spectator stays. A later one is still owned by the parameter and is deleted on
    // return, so the caller must go on with the returned pointer, not the one it passed in.
    if (list().spectator.compare_exchange_strong(expected, spectator.get(), std::memory_order_acq_rel))
        return spectator.release();
    return expected;
}

// Returns the first exact match in list order. The held spectator is not searched, unlike in
// getEmpireByID.
empire* findEmpireByName(const std::wstring& name)
{
    for (int i = 0, n = getEmpireCount(); i < n; ++i) {
        empire* e = getEmpire(i);
        if (e->name == name)
            return e;
    }
    return invalidEmpire();
}

// One shared object, built on first use and owned by no caller; it must not be deleted.
empire* invalidEmpire()
{
    static empire placeholder{empire::PlaceholderTag{}};
    return &placeholder;
}

// Takes ownership only when it returns true. On false, for a full list or an ID already listed,
// the caller still has to dispose of the empire, as addEmpire does through discardUnlisted.
bool registerEmpire(empire* e, bool runHook)
{
    EmpireList& l = list();
    const int count = getEmpireCount();
    if (count >= maxEmpires) {
        logError("Cannot add empire %i: %i empires are already listed\n", int(e->ID), maxEmpires);
        return false;
    }
    for (int i = 0; i < count; ++i) {
        empire* listed = getEmpire(i);
        if (listed->ID == e->ID)
            return false;
        e->getRelation(listed);
    }
    // The slot is filled before the count grows. In the other order a thread walking the list
    // could read the new index while its slot is still null.
    l.slots[size_t(count)].store(e, std::memory_order_release);
    l.count.store(count + 1, std::memory_order_release);
    // Runs after listing, so the hook can already find the empire through the lookups.
    if (runHook)
        runRegisterHook(*e);
    return true;
}

empire* addEmpire(int id)
{
    const unsigned char wanted = static_cast<unsigned char>(id & 0xFF);
    // Refused before the constructor draws a name and a colour or a mask bit is given.
    if (getEmpireCount() >= maxEmpires || isListed(wanted))
        return nullptr;
    auto* e = new empire();
    assignMask(*e);
    // The ID must be set before registerEmpire, which compares it with those already listed.
    e->ID = wanted;
    e->updateTraitValues();
    e->prepareResearch();
    if (!registerEmpire(e, true)) {
        discardUnlisted(e);
        return nullptr;
    }
    return e;
}

// Returns an empire with a mask but not yet in the list. The caller registers it, or gives it to
// discardEmpire so that its bit can be used again.
empire* newEmpire()
{
    // The bit is 0 after 32 empires; another one would have an empty mask and match no mask test.
    if (list().nextMaskBit == 0)
        return nullptr;
    auto* e = new empire();
    assignMask(*e);
    e->visibilityMask.fetch_or(getSpecialEmpireMask());
    return e;
}

void discardEmpire(empire* e) { discardUnlisted(e); }

void createSpecialEmpires()
{
    EmpireList& l = list();
    auto* space = new empire();
    assignMask(*space);
    space->name = L"#NM_Space";
    space->ID = specialEmpireID;
    space->setValid(false);
    space->setReserved(true);
    space->color = firstSpecialEmpireColor();
    // Replaces the met mask from assignMask, so this empire counts as having met everyone,
    // including empires still to be created.
    space->setMetMask(0xFFFFFFFF);
    space->emperor.name = L"#NM_Nature";
    if (!registerEmpire(space, true)) {
        discardUnlisted(space);
    } else {
        empireDesigns->createUnknownLayout(*space);
        // Set only once the empire is listed. Empires created from here on receive this bit in
        // their met mask, so normal empires must be created after this function.
        l.specialEmpireMask = space->mask;
        empire* previous = getActiveEmpire();
        setActiveEmpire(space);
        runRegisterSpecialEmpires();
        setActiveEmpire(previous);
    }
    empire* placeholder = invalidEmpire();
    placeholder->name = L"INVALID";
    placeholder->ID = noEmpireID;
    placeholder->setValid(false);
    // Automatic IDs start at 1 for each game.
    l.nextEmpireID = 1;
    loadEmpireNames();
    loadEmpireColors();
}

void clearEmpires()
{
    EmpireList& l = list();
    const int count = getEmpireCount();
    // The list reads as empty before the first empire is deleted, so lookups made from destructors
    // or hooks do not return one already gone.
    l.count.store(0, std::memory_order_release);
    for (int i = 0; i < count; ++i)
        delete l.slots[size_t(i)].exchange(nullptr);
    delete l.spectator.exchange(nullptr);
    l.active.store(nullptr);
    l.player.store(nullptr);
    clearEmpireNamePool();
    forgetEmpireAIHooks();
    // The next game hands out bits from the lowest again; this holds only because all empires
    // carrying the old bits have been deleted.
    l.nextMaskBit = 1;
}

empire* getActiveEmpire() { return list().active.load(std::memory_order_acquire); }
void setActiveEmpire(empire* e) { list().active.store(e, std::memory_order_release); }
empire* getPlayerEmpire() { return list().player.load(std::memory_order_acquire); }
void setPlayerEmpire(empire* e) { list().player.store(e, std::memory_order_release); }

// Returns the current value and then steps on. The counter is one byte, so 0 follows 255, and it
// does not check whether an ID is already listed.
unsigned char takeNextEmpireID() { return list().nextEmpireID++; }

// Uses up the bit even if no empire ends up with it, and returns 0 when none is left.
uint32_t takeNextMaskBit()
{
    EmpireList& l = list();
    const uint32_t bit = l.nextMaskBit;
    l.nextMaskBit <<= 1;
    return bit;
}
uint32_t getSpecialEmpireMask() { return list().specialEmpireMask; }

// Compares addresses without reading through `e`, so it can be asked about a pointer whose empire
// may already be deleted.
bool isListedEmpire(const empire* e)
{
    for (int i = 0, n = getEmpireCount(); i < n; ++i)
        if (getEmpire(i) == e)
            return true;
    return false;
}
