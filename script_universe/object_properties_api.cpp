// `Object`'s properties: direct bindings to the object's fields, read and written without a lock.
#include "script_universe/internal/object_api.h"

#include "universe/generic_object.h"

namespace {
// The UID is the object's own to keep; its place is reached through a class of the same layout.
struct UidPlace : generic_object {
    static int offset() { return asOFFSET(UidPlace, uid); }
};
} // namespace

void registerObjectProperties(const UniverseRegistrar& r)
{
    AngelScript::asIScriptEngine* engine = r.engine;
    engine->RegisterObjectProperty("Object", "vector velocity", asOFFSET(generic_object, velocity));
    engine->RegisterObjectProperty("Object", "vector acceleration", asOFFSET(generic_object, acceleration));
    engine->RegisterObjectProperty("Object", "vector rotation", asOFFSET(generic_object, rotation));
    engine->RegisterObjectProperty("Object", "vector position", asOFFSET(generic_object, position));
    engine->RegisterObjectProperty("Object", "float radius", asOFFSET(generic_object, radius));
    engine->RegisterObjectProperty("Object", "const uint uid", UidPlace::offset());
}
