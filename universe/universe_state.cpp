// The universe's session state record.
#include "universe/universe_state.h"

UniverseState universeState;
