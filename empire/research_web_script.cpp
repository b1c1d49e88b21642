// The script type ResearchWeb: a handle on one empire's research web that holds the empire's research lock while
// it is prepared, and the registration of the research script types.
#include <angelscript.h>

#include "empire/empire_player_commands.h"
#include "empire/internal/client_rule.h"
#include "empire/internal/empire_script_registrars.h"
#include "empire/internal/empire_walker.h"
#include "empire/internal/research_script.h"
#include "empire/internal/script_tables.h"
#include "empire/research/internal/research_message.h"
#include "empire/research/research_web.h"
#include "empire/research/technology_registry.h"
#include "script/script_engines.h"
#include "script/script_exception.h"
#include "script/script_state.h"
#include "script/script_string.h"

using namespace AngelScript;
using empscript::Behaviour;
using empscript::Method;
using research::IWeb;
using research::IWebItem;
using research::IWebItemDesc;

namespace {

const char* const unpreparedText = "ResearchWeb needs prepared before use";

// An interface script (the client engine) may only work on the web of the empire its user views.
bool runsInInterfaceScript()
{
    // There is no active context when native code calls outside a script; that counts as not being
    // an interface script.
    const asIScriptContext* ctx = asGetActiveContext();
    return ctx && scriptState.clientEngine && ctx->GetEngine() == scriptState.clientEngine;
}

// Serves the variants that take an id. An unknown id becomes null, which the functions below treat
// as "no such technology": they do nothing, or return false or null.
const IWebItemDesc* lookUp(const ScriptString& id)
{
    return guardNative<const IWebItemDesc*>(nullptr, [&] { return findTechnology(id.wide()); });
}

// Deleted by its release at the end of the script's scope, on the script's thread, which gives the lock back.
class ResearchWeb : public EmpireWalker {
public:
    // Binds the handle to an empire and takes its research lock. It may be called again for
    // another empire. On refusal or failure it raises nothing itself; the script exception comes
    // from the first use.
    void prepare(empire* e)
    {
        // The previous empire is let go and the pointer cleared before any check, so a refused
        // prepare leaves the handle unprepared instead of pointing at a web whose lock is no
        // longer held.
        unbind();
        web = nullptr;
        if (!e || (runsInInterfaceScript() && !isActiveEmpire(e)))
            return;
        // The web is taken only once the lock is held; a failed bind leaves it null, which is how
        // use() knows.
        if (bind(e, lockResearch))
            web = e->researchWeb.get();
    }

    // The web, or null with the script exception when the handle is not prepared.
    IWeb* use() const
    {
        // Setting the exception does not leave the native function: the script stops only after
        // the call returns. Every caller must therefore still check for null.
        if (!web)
            setScriptException(unpreparedText);
        return web;
    }

    // Dereferenced only after use() has given a web, since without a bound empire there is nothing
    // behind it.
    empire* owner() const { return bound; }

private:
    // Not owned: the empire keeps the web, and the pointer counts only while that empire is bound.
    IWeb* web = nullptr;
};

ResearchWeb* makeWeb()
{
    return guardNative<ResearchWeb*>(nullptr, [] { return new ResearchWeb(); });
}
// A scoped type has no reference count, so the one release is the end of the handle and deletes it
// outright.
void freeWeb(ResearchWeb* handle) { delete handle; }
void prepareWeb(ResearchWeb* handle, empire* e) { handle->prepare(e); }

unsigned visibleCount(const ResearchWeb* h)
{
    // The 0 for an unprepared handle is only a filler; the script is already stopping with the
    // exception. The other readers here work the same way.
    const IWeb* web = h->use();
    return web ? web->getVisibleCount() : 0;
}
double researchRate(const ResearchWeb* h)
{
    const IWeb* web = h->use();
    return web ? web->getResearchRate() : 0;
}
// Changes the web although the handle is const: const covers the handle, not the web it points to.
// The script signature is const for the same reason.
void setResearchRate(const ResearchWeb* h, double rate)
{
    if (IWeb* web = h->use())
        web->setResearchRate(rate);
}

bool isVisible(const ResearchWeb* h, const IWebItemDesc* d)
{
    // use() comes before the test of the descriptor, so an unprepared handle raises its exception
    // even when the technology is unknown.
    const IWeb* web = h->use();
    return web && d && web->isTechVisible(d);
}
bool isVisibleById(const ResearchWeb* h, const ScriptString& id) { return isVisible(h, lookUp(id)); }

// A target must be a technology the empire can see: the empire's player's command, which on a client the mirror
// shows until the server's state arrives.
void setTarget(ResearchWeb* h, const IWebItemDesc* d, uint16_t link)
{
    IWeb* web = h->use();
    // A null or unseen technology is ignored without an exception, so a script that needs to know
    // must ask isTechVisible first. The web itself is not touched here; the change goes through
    // the submitted command.
    if (web && d && web->isTechVisible(d))
        guardNative([&] { submit(ResearchTargetCommand(*h->owner(), *d, link)); });
}
// levelTargetLink stands in for a link number and makes the technology's own level the target, so
// one command serves both kinds.
void setLevelTarget(ResearchWeb* h, const IWebItemDesc* d) { setTarget(h, d, research::levelTargetLink); }
void setLevelTargetById(ResearchWeb* h, const ScriptString& id) { setLevelTarget(h, lookUp(id)); }
void setLinkTarget(ResearchWeb* h, const IWebItemDesc* d, uint16_t link) { setTarget(h, d, link); }
void setLinkTargetById(ResearchWeb* h, const ScriptString& id, uint16_t link) { setLinkTarget(h, lookUp(id), link); }

const IWebItem* activeTech(const ResearchWeb* h, int& link)
{
    const IWeb* web = h->use();
    // Set before the web is asked, so the script's out argument has a defined value even when the
    // handle is not prepared.
    link = -1;
    return web ? web->getActiveTech(link) : nullptr;
}

// A technology the empire cannot see gives null just like an unknown one, so a script cannot read
// hidden items this way.
const IWebItem* visibleItem(const ResearchWeb* h, const IWebItemDesc* d)
{
    const IWeb* web = h->use();
    return web && d && web->isTechVisible(d) ? web->getItem(d) : nullptr;
}
const IWebItem* visibleItemById(const ResearchWeb* h, const ScriptString& id) { return visibleItem(h, lookUp(id)); }

// Points go to the technology whether the empire sees it or not.
bool addPoints(const ResearchWeb* h, const IWebItemDesc* d, float points)
{
    IWeb* web = h->use();
    // False covers several cases: an unprepared handle, an unknown technology, the fallback for a
    // failed call, and whatever addPoints itself refuses.
    return web && d && guardNative<bool>(false, [&] { return web->addPoints(d, points, *h->owner()); });
}
bool addPointsById(const ResearchWeb* h, const ScriptString& id, float points)
{
    return addPoints(h, lookUp(id), points);
}
// There is no visibility test, unlike in setTarget and visibleItem, because the point of the call
// is to reveal a technology not yet seen.
void markVisible(const ResearchWeb* h, const ScriptString& id)
{
    const IWebItemDesc* d = lookUp(id);
    if (IWeb* web = h->use(); web && d)
        web->markAsVisible(web->getItem(d));
}

// These members change the web directly instead of submitting a command, so they are registered on
// the server's engine alone.
void registerServerMembers(asIScriptEngine* engine)
{
    empscript::methods(engine, "ResearchWeb",
                       {
                           Method{"void setResearchRate(double) const", asFUNCTION(setResearchRate)},
                           Method{"bool addPoints(const string &in, float)", asFUNCTION(addPointsById)},
                           Method{"bool addPoints(const WebItemDesc@, float)", asFUNCTION(addPoints)},
                           Method{"void markAsVisible(const string &in)", asFUNCTION(markVisible)},
                       });
}

} // namespace

void registerResearchWebType(asIScriptEngine* engine, bool server)
{
    // The factory has no object to work on and so names the plain C convention; the release gets
    // the handle as its argument. A scoped type needs just these two and no add-reference
    // behaviour.
    empscript::behaviours(engine, "ResearchWeb",
                          {
                              Behaviour{asBEHAVE_FACTORY, "ResearchWeb@ f()", asFUNCTION(makeWeb), asCALL_CDECL},
                              Behaviour{asBEHAVE_RELEASE, "void f()", asFUNCTION(freeWeb)},
                          });
    // setActiveTech with one argument aims at the technology's level, with two at the numbered
    // link. Every signature must match its function's parameters exactly, as the cast in
    // asFUNCTION hides a mismatch from the compiler.
    empscript::methods(engine, "ResearchWeb",
                       {
                           Method{"void prepare(Empire@)", asFUNCTION(prepareWeb)},
                           Method{"uint getVisibleCount() const", asFUNCTION(visibleCount)},
                           Method{"double getResearchRate() const", asFUNCTION(researchRate)},
                           Method{"void setActiveTech(const string &in)", asFUNCTION(setLevelTargetById)},
                           Method{"void setActiveTech(const WebItemDesc@)", asFUNCTION(setLevelTarget)},
                           Method{"void setActiveTech(const string &in, uint16)", asFUNCTION(setLinkTargetById)},
                           Method{"void setActiveTech(const WebItemDesc@, uint16)", asFUNCTION(setLinkTarget)},
                           Method{"const WebItem@ getActiveTech(int &out)", asFUNCTION(activeTech)},
                           Method{"bool isTechVisible(const string &in) const", asFUNCTION(isVisibleById)},
                           Method{"bool isTechVisible(const WebItemDesc@) const", asFUNCTION(isVisible)},
                           Method{"const WebItem@ getItem(const string &in)", asFUNCTION(visibleItemById)},
                           Method{"const WebItem@ getItem(const WebItemDesc@)", asFUNCTION(visibleItem)},
                       });
    if (server)
        registerServerMembers(engine);
}

// ResearchWeb is scoped (never handled or copied); technologies and items are owned by the program.
void registerResearchTypes(asIScriptEngine* engine, bool declareOnly, bool server)
{
    if (!engine)
        return;
    // Runs in two phases: a first call with declareOnly set names the types, so that signatures
    // registered anywhere afterwards can mention them; a second call adds the members. The return
    // keeps the phases apart, because a type name can be registered only once.
    if (declareOnly) {
        engine->RegisterObjectType("ResearchWeb", 0, asOBJ_REF | asOBJ_SCOPED);
        // Handles without counting do not keep the object alive, so a script must not hold one
        // beyond the life of the technology or web behind it.
        engine->RegisterObjectType("WebItemDesc", 0, asOBJ_REF | asOBJ_NOCOUNT);
        engine->RegisterObjectType("WebItem", 0, asOBJ_REF | asOBJ_NOCOUNT);
        return;
    }
    registerResearchItemTypes(engine, server);
    registerResearchWebType(engine, server);
}
