// `Object`'s properties: direct bindings to the object's fields, read and written without a lock.
#include "script_universe/internal/object_api.h"

#include <cstddef>

#include "universe/generic_object.h"

// The engine's offset macro measures from the made-up address 100000, which is not a multiple of 64: for this
// 64-byte-aligned class the sanitizer reports a misaligned object at every start, and a real report drowns in
// it. offsetof gives the same number without pretending an object lies there; for a class with virtual functions
// it is conditionally supported, and both our compilers support it (hence the warning is off here alone).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define OBJECT_OFFSET(s, m) int(offsetof(s, m))

namespace {
// The UID is the object's own to keep; its place is reached through a class of the same layout.
struct UidPlace : generic_object {
    static int offset() { return OBJECT_OFFSET(UidPlace, uid); }
};
} // namespace

void registerObjectProperties(const UniverseRegistrar& r)
{
    AngelScript::asIScriptEngine* engine = r.engine;
    engine->RegisterObjectProperty("Object", "vector velocity", OBJECT_OFFSET(generic_object, velocity));
    engine->RegisterObjectProperty("Object", "vector acceleration", OBJECT_OFFSET(generic_object, acceleration));
    engine->RegisterObjectProperty("Object", "vector rotation", OBJECT_OFFSET(generic_object, rotation));
    engine->RegisterObjectProperty("Object", "vector position", OBJECT_OFFSET(generic_object, position));
    engine->RegisterObjectProperty("Object", "float radius", OBJECT_OFFSET(generic_object, radius));
    engine->RegisterObjectProperty("Object", "const uint uid", UidPlace::offset());
}

#undef OBJECT_OFFSET
#pragma GCC diagnostic pop
