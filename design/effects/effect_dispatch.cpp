// Running an effect's event: a native with or without template arguments, or a server script function.
#include <angelscript.h>

#include "design/effects/effect.h"
#include "script/script_contexts.h"
#include "universe/generic_object.h"
#include "universe/pending_hits.h"

using namespace AngelScript;

int findEffectValueIndex(const effect_handler* effect, const std::wstring& name)
{
    if (!effect)
        return -1;
    for (size_t i = 0; i < effect->valueNames.size(); ++i)
        if (effect->valueNames[i] == name)
            return int(i);
    return -1;
}

namespace {

// The event goes by address: scripts see it as a handle they cannot keep or copy. A failed call is logged by
// the script host and ends here.
void callScript(asIScriptFunction* function, EffectEvent& event, const effect_data& data, size_t valueCount,
                empire* previous = nullptr, empire* next = nullptr, bool owners = false)
{
    HookCall call(function);
    if (!call)
        return;
    asUINT arg = 0;
    call->SetArgAddress(arg++, &event);
    if (owners) {
        call->SetArgAddress(arg++, previous);
        call->SetArgAddress(arg++, next);
    }
    for (size_t i = 0; i < valueCount; ++i)
        call->SetArgFloat(arg++, data.values[i]);
    call.execute();
}

// A native that changes only the event's object, made on that object's own thread: the event rebuilt there.
void callOnObject(const void* context, generic_object& object, generic_object* target, const EffectValue& data,
                  float time, SysRef* source, SysRef* dest)
{
    const auto& call = *static_cast<const effect_call*>(context);
    EffectEvent event(&object, time, target);
    event.setSource(source);
    event.setDest(dest);
    call.target.templated(event, data, call.templateArgs);
}

} // namespace

void effect_generic::run(Slot slot, EffectEvent& event, const effect_data& data) const
{
    const effect_call& call = calls[slot];
    if (!call.present)
        return;
    if (!call.isNative)
        callScript(call.target.script, event, data, valueNames.size());
    else if (call.hasTemplateArgs && call.onSource && event.target && event.obj && event.obj != event.target)
        // The effect runs on its target's thread; its source may be ticked by another.
        callFromTick(*event.obj, callOnObject, &call, data, event.time, event.target, event.getSource(),
                     event.getDest());
    else if (call.hasTemplateArgs)
        call.target.templated(event, data, call.templateArgs);
    else
        call.target.plain(event, data);
}

void effect_generic::OnOwnerChange(EffectEvent& event, const effect_data& data, empire* previous, empire* next) const
{
    if (ownerChange.present)
        callScript(ownerChange.function, event, data, valueNames.size(), previous, next, true);
}
