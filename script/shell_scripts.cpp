// The shell's script service: the script test mode behind the screen loop's script-test screen.
#include "script/internal/shell_scripts.h"

#include "app/IShellScripts.h"
#include "script/internal/script_test_mode.h"
#include "script/internal/shell_utility_services.h"

namespace {

class ShellScripts : public IShellScripts {
public:
    int runScriptTest(bool dumpApi) override { return ::runScriptTest(dumpApi); }
};

ShellScripts service;

}

void registerScriptsWithShell()
{
    shellScripts.install(&service);
    followShellMouse();
}
