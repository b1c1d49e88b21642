// The functions of the client module "gui" that native code calls by a fixed declaration, each looked up once and
// remembered in a slot of its caller. Main thread.
#pragma once

namespace AngelScript {
class asIScriptContext;
}
class SpareContext;

// A slot not looked up yet; session teardown puts every slot back to it.
constexpr int unresolvedGuiHook = -50;

// The function's id in the slot, looked up on first use without creating the module: -15 when the module is
// missing, another negative value when the function is. A negative answer means the hook is absent.
int resolveGuiHook(int& slot, const char* declaration);

// The spare client context prepared for the hook with this id, or null when the hook is absent or does not
// prepare. `unprepare` first drops what the context last ran (its arguments and return value).
AngelScript::asIScriptContext* prepareGuiHook(int id, const SpareContext& spare, bool unprepare = true);
