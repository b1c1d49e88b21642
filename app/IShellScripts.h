// What the screen loop asks of the script host: the script test and the interface documentation.
#pragma once

class IShellScripts {
public:
    virtual ~IShellScripts() = default;
    // Builds every script to test them; with `dumpApi` then writes the script-interface documentation too.
    // Returns the program's exit code: 0 when everything built, non-zero when not.
    virtual int runScriptTest(bool dumpApi) = 0;
};

// Set by the script host's registration before start-up; until then a test that does nothing.
extern IShellScripts* shellScripts;
