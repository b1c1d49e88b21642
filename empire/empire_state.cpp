// The empire library's session state record.
#include "empire/empire_state.h"

EmpireState empireState;
