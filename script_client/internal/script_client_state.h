// The client script library's session state in one record: the lock of the GUI element handles.
#pragma once
#include "foundation/mutex.h"

struct ScriptClientState {
    // Guards the handle registry and every engine grab and drop that a script handle makes (elements and
    // textures). Recursive: a release that removes a scripted element may release further handles on the same
    // thread. Lives for the whole process.
    Mutex guiHandleLock;
};
extern ScriptClientState scriptClientState;
