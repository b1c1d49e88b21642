// The client script library's session state record.
#include "script_client/internal/script_client_state.h"

ScriptClientState scriptClientState;
