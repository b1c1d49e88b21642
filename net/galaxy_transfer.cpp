// The galaxy a joining client receives: its request, the host's transfer thread, the progress and the set-up.
#include "empire/session_records.h"
#include "universe/object_creation.h"
