// The foundation's session state record.
#include "foundation/foundation_state.h"

FoundationState foundationState;
