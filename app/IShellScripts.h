// What the screen loop asks of the script host: the script test and the interface documentation.
#pragma once

class IShellScripts {
public:
    virtual ~IShellScripts() = default;
    // Builds the scripts to test them; with `dumpApi` writes the script-interface documentation instead.
    virtual void runScriptTest(bool dumpApi) = 0;
};

// Set by the script host's registration before start-up; until then a test that does nothing.
extern IShellScripts* shellScripts;
