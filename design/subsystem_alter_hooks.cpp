// Alter hooks: the script functions that adjust an instance's values while it is built.
#include <angelscript.h>

#include "design/subsystem.h"
#include "script/script_contexts.h"
#include "script/script_string.h"

namespace {

// Argument 0 the instance, argument 1 set by the caller, then the hook's floats. A hook that cannot be prepared
// is not run; an exception is reported by the script host and leaves the values as far as the hook got.
template <class SetSecond>
void callHook(AngelScript::asIScriptFunction* function, subSystem& instance, const EvaluatedAlterHook& hook,
              const SetSecond& setSecond)
{
    HookCall call(function);
    if (!call)
        return;
    call->SetArgObject(0, &instance);
    setSecond(call.get());
    for (size_t i = 0; i < hook.arguments.size(); ++i)
        call->SetArgFloat(AngelScript::asUINT(i + 2), hook.arguments[i]);
    call.execute();
}

} // namespace

void callAlterHooksByName(subSystem& instance, const std::vector<EvaluatedAlterHook>& hooks,
                          const std::wstring& valueName)
{
    ScriptString* name = nullptr;
    for (const EvaluatedAlterHook& hook : hooks) {
        if (!hook.byNameFunction)
            continue;
        if (!name)
            name = new ScriptString(valueName);
        callHook(hook.byNameFunction, instance, hook,
                 [&](AngelScript::asIScriptContext* context) { passBorrowedObject(context, 1, name); });
    }
    if (name)
        name->release();
}

void callAlterHooksByMode(subSystem& instance, const std::vector<EvaluatedAlterHook>& hooks, int mode)
{
    for (const EvaluatedAlterHook& hook : hooks) {
        if (!hook.byModeFunction)
            continue;
        callHook(hook.byModeFunction, instance, hook,
                 [&](AngelScript::asIScriptContext* context) { context->SetArgDWord(1, AngelScript::asDWORD(mode)); });
    }
}
