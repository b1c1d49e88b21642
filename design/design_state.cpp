// The design library's session state record.
#include "design/internal/design_state.h"

DesignState designState;
