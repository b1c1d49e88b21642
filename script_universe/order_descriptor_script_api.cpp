// The order descriptor types of the universe interface: a descriptor's kind with two tagged arguments, as designs
// keep them and scripts build them. Handles point into the records that own them and keep nothing alive.
#include "script_universe/internal/object_api.h"

using namespace AngelScript;

void registerOrderDescriptorTypes(const UniverseRegistrar& r)
{
    r.type("OrderArgument", asOBJ_REF | asOBJ_NOCOUNT);
    r.type("OrderDescriptor", asOBJ_REF | asOBJ_NOCOUNT);
}
