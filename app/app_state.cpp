// The program's session state record.
#include "app/app_state.h"

#include "foundation/profiler.h"

AppState appState;
