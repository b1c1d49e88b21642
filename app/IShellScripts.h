// What the screen loop asks of the script host: the script test and the interface documentation.
#pragma once
#include "foundation/upward_link.h"

class IShellScripts {
public:
    virtual ~IShellScripts() = default;
    // Builds every script to test them; with `dumpApi` then writes the script-interface documentation too.
    // Returns the program's exit code: 0 when everything built, non-zero when not.
    virtual int runScriptTest(bool dumpApi) = 0;
};

// Installed by the script library's registration; until then the null default (a test that does nothing).
extern UpwardLink<IShellScripts> shellScripts;
