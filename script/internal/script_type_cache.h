// Type lookups by type id for the natives that run on every object tick, without the engine's lock.
#pragma once

namespace AngelScript {
class asIScriptEngine;
class asITypeInfo;
}

// Gives the engine its cache of type lookups, kept in the engine's user data and freed when the engine is
// destroyed. The engine set-up does it once per engine; a lookup on an engine without one installs it then.
// Any thread, but not while the engine is being destroyed.
void installScriptTypeCache(AngelScript::asIScriptEngine* engine);

// The engine's type of `typeId` (handle and const bits ignored; null for a primitive or an unknown id), as
// GetTypeInfoById answers it. A type already looked up on this engine costs a few loads and takes no lock:
// GetTypeInfoById holds the engine's read-write lock, which every processing thread would contend for in each
// ship's hook call. Any thread that may use the engine. A type of a discarded module stays cached under its id,
// which the engine never gives to another type.
AngelScript::asITypeInfo* cachedTypeInfo(AngelScript::asIScriptEngine* engine, int typeId);
