// Event for scripts: a handle to a record owned by whoever raised the event. Scripts read and write its values and
// its state; `obj` and `target` are read-only, since the record holds exactly one reference to each.
#include "design/internal/event_script.h"

#include <angelscript.h>

#include <cstddef>

#include "script/registration.h"
#include "script/script_engines.h"
#include "script/script_state.h"
#include "universe/effect_event.h"
#include "universe/generic_object.h"

using namespace AngelScript;

namespace {

// Handles returned to scripts carry a reference of their own.
generic_object* heldBy(generic_object* object)
{
    if (object)
        object->addRef();
    return object;
}

generic_object* eventObj(const EffectEvent* event) { return heldBy(event->obj); }
generic_object* eventTarget(const EffectEvent* event) { return heldBy(event->target); }
EventState eventState(const EffectEvent* event) { return event->state; }
void setEventState(EffectEvent* event, EventState state) { event->state = state; }
// A record of an object another thread ticks (the shooter's, for an effect running on its target's thread) is read
// from a copy taken under that object's lock.
SysRef* eventSource(const EffectEvent* event) { return seenRecord(*event, event->getSource()); }
SysRef* eventDest(const EffectEvent* event) { return seenRecord(*event, event->getDest()); }

void registerState(asIScriptEngine* engine)
{
    registerScriptEnum(engine, "EventState",
                       {{"ESC_NOCHANGE", ESC_NOCHANGE}, {"ESC_DISABLE", ESC_DISABLE}, {"ESC_SKIP", ESC_SKIP}});
}

void registerValues(asIScriptEngine* engine)
{
    registerScriptProperties(engine, "Event",
                             {
                                 {"float time", int(offsetof(EffectEvent, time))},
                                 {"float damage", int(offsetof(EffectEvent, damage))},
                                 {"float custom", int(offsetof(EffectEvent, custom))},
                                 {"uint32 flags", int(offsetof(EffectEvent, flags))},
                             });
    registerScriptMethods(engine, "Event",
                          {
                              {"EventState get_state() const", asFUNCTION(eventState), asCALL_CDECL_OBJFIRST},
                              {"void set_state(EventState)", asFUNCTION(setEventState), asCALL_CDECL_OBJFIRST},
                          });
}

// The object and subsystem types come from the universe's registrar; an engine without them has none to name.
void registerReferences(asIScriptEngine* engine)
{
    if (engine->GetTypeInfoByName("Object")) {
        registerScriptMethods(engine, "Event",
                              {
                                  {"Object@ get_obj() const", asFUNCTION(eventObj), asCALL_CDECL_OBJFIRST},
                                  {"Object@ get_target() const", asFUNCTION(eventTarget), asCALL_CDECL_OBJFIRST},
                              });
    }
    if (engine->GetTypeInfoByName("SysRef")) {
        registerScriptMethods(engine, "Event",
                              {
                                  {"SysRef@ get_source() const", asFUNCTION(eventSource), asCALL_CDECL_OBJFIRST},
                                  {"SysRef@ get_dest() const", asFUNCTION(eventDest), asCALL_CDECL_OBJFIRST},
                              });
    }
}

} // namespace

void registerEventType()
{
    asIScriptEngine* engine = scriptState.serverEngine;
    if (!engine)
        return;
    registerState(engine);
    engine->RegisterObjectType("Event", 0, asOBJ_REF | asOBJ_NOCOUNT);
    registerValues(engine);
    registerReferences(engine);
}
