// The hooks of the server module "empire_ai" that run when empires are registered.
#pragma once

// Runs "void registerSpecialEmpires()" once the special empires exist; nothing when the module or the function
// is missing. Main thread.
void runRegisterSpecialEmpires();
// Forgets the looked-up hook functions: the next game's engine is looked up anew (clearEmpires).
void forgetEmpireAIHooks();
