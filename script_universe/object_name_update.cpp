// A network client's handling of the host's renames (message 138, sub-code 5).
#include "script_universe/object_commands.h"

#include "script_universe/internal/incoming_command.h"
#include "script_universe/internal/object_natives.h"
#include "universe/object_names.h"

// The host escaped the name before it sent it; the replica takes it as it is.
bool applyObjectNameUpdate(BitStream& in, uint32_t objectUID)
{
    std::wstring name;
    if (!isNetworkClient() || !readText(in, name))
        return false;
    const HeldObject object(objectUID);
    if (!object.get())
        return false;
    HeldObjectLock hold(object.get());
    storeObjectName(*object.get(), std::move(name));
    return true;
}
