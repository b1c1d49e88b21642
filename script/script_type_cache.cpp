// Each engine's cache of type lookups: a table by type sequence number, found through a small lock-free list of
// the engines that have one.
#include "script/internal/script_type_cache.h"

#include <angelscript.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

using namespace AngelScript;

namespace {

// A user-data slot of our own, next to the engine's side (script_side.cpp).
constexpr asPWORD typeCacheKey = 0x51560002;
// Type ids whose sequence number is below this are cached: the program registers a few hundred types, and its
// scripts declare a few hundred more. Larger numbers are looked up each time.
constexpr size_t cachedSequenceNumbers = 4096;
// Engines with a cache at one time: the program has two; tests make a few more.
constexpr size_t engineSlots = 16;

struct TypeCache {
    std::array<std::atomic<asITypeInfo*>, cachedSequenceNumbers> types{};
};

// The engine is published after its cache and withdrawn before it, so a reader that matches the engine finds the
// cache. A reader only asks for an engine it is using, and that engine is not being destroyed meanwhile.
struct EngineSlot {
    std::atomic<asIScriptEngine*> engine{nullptr};
    std::atomic<TypeCache*> cache{nullptr};
};
std::array<EngineSlot, engineSlots> slots;

// Installing and withdrawing: rare (an engine's creation and destruction), never on the lookup path.
std::mutex slotChanges;

TypeCache* findCache(const asIScriptEngine* engine)
{
    for (EngineSlot& slot : slots)
        if (slot.engine.load(std::memory_order_acquire) == engine)
            return slot.cache.load(std::memory_order_relaxed);
    return nullptr;
}

// The engine's destruction: its slot is freed before the cache, so the engine that takes its address next
// starts empty.
void releaseTypeCache(asIScriptEngine* engine)
{
    std::unique_ptr<TypeCache> owned(static_cast<TypeCache*>(engine->GetUserData(typeCacheKey)));
    const std::lock_guard<std::mutex> hold(slotChanges);
    for (EngineSlot& slot : slots)
        if (slot.engine.load(std::memory_order_relaxed) == engine) {
            slot.engine.store(nullptr, std::memory_order_release);
            slot.cache.store(nullptr, std::memory_order_relaxed);
        }
}

} // namespace

void installScriptTypeCache(asIScriptEngine* engine)
{
    if (!engine)
        return;
    const std::lock_guard<std::mutex> hold(slotChanges);
    if (findCache(engine))
        return;
    for (EngineSlot& slot : slots) {
        if (slot.engine.load(std::memory_order_relaxed))
            continue;
        auto cache = std::make_unique<TypeCache>();
        // The engine owns the cache from here: its destruction runs the clean-up, which frees it.
        engine->SetEngineUserDataCleanupCallback(releaseTypeCache, typeCacheKey);
        engine->SetUserData(cache.get(), typeCacheKey);
        slot.cache.store(cache.release(), std::memory_order_relaxed);
        slot.engine.store(engine, std::memory_order_release);
        return;
    }
    // Every slot taken: this engine looks its types up uncached.
}

asITypeInfo* cachedTypeInfo(asIScriptEngine* engine, int typeId)
{
    if (!engine)
        return nullptr;
    const size_t number = size_t(typeId & asTYPEID_MASK_SEQNBR);
    if (number >= cachedSequenceNumbers)
        return engine->GetTypeInfoById(typeId);
    TypeCache* cache = findCache(engine);
    if (!cache) {
        installScriptTypeCache(engine);
        cache = findCache(engine);
        if (!cache)
            return engine->GetTypeInfoById(typeId);
    }
    std::atomic<asITypeInfo*>& entry = cache->types[number];
    asITypeInfo* type = entry.load(std::memory_order_acquire);
    if (!type) {
        // Two threads may both look it up: they store the same answer.
        type = engine->GetTypeInfoById(typeId);
        entry.store(type, std::memory_order_release);
    }
    return type;
}
