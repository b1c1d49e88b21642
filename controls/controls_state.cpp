// The controls library's session state record.
#include "controls/controls_state.h"

ControlsState controlsState;
