// The script library's session state record.
#include "script/script_state.h"

ScriptState scriptState;
