// The Empire methods between empires: alliance and war, masks, contact and visibility, and treaty tags.
#include <angelscript.h>

#include "empire/empire.h"
#include "empire/internal/client_rule.h"
#include "empire/internal/empire_script_registrars.h"
#include "empire/internal/script_tables.h"
#include "script/script_exception.h"
#include "script/script_string.h"

using namespace AngelScript;
using empscript::Method;

namespace {

// A null handle answers false here and never reaches the empire's own isAllied.
bool isAllied(const empire* e, const empire* other) { return other && e->isAllied(other); }
bool isEnemy(const empire* e, const empire* other) { return e->isEnemy(other); }
bool hasMet(const empire* e, const empire* other) { return e->hasMet(other); }
bool hasVisibility(const empire* e, const empire* other) { return e->hasVisibility(other); }
unsigned getMask(const empire* e) { return e->getMask(); }
unsigned getMetMask(const empire* e) { return e->getMetMask(); }
void setMetMask(empire* e, unsigned bits) { e->setMetMask(bits); }

void addVisibility(empire* e, const empire* other) { e->addVisibility(other); }
void removeVisibility(empire* e, const empire* other) { e->removeVisibility(other); }

// Contact is made by the empire's own update, which posts the notices.
void addMetEmpire(empire* e, const empire* other)
{
    guardNative([&] { e->addMet(other); });
}

// The script knows this as a second addMet; the separate C++ name lets asFUNCTION take its address
// without having to pick an overload. Each empire has one mask bit, so a single call can name
// several: bits 0x5 stands for the empires whose masks are 0x1 and 0x4.
void addMetBits(empire* e, unsigned bits)
{
    guardNative([&] { e->addMet(bits); });
}

void clearTreatiesWith(empire* e, const empire* other)
{
    guardNative([&] { e->clearTreatiesWith(other); });
}

// The script declares the other empire as a reference, not a handle, so its address is taken for
// the native call.
bool hasTreatyTag(empire* e, const empire& other, const ScriptString& tag)
{
    return guardNative(false, [&] { return e->hasTreatyTag(&other, tag.wide()); });
}

// On a client only the active empire may ask about its treaties. For any other empire the answer
// is false without a lookup, so false here doesn't prove that the tag is absent.
bool hasTreatyTagClient(empire* e, const empire& other, const ScriptString& tag)
{
    return isActiveEmpire(e) && hasTreatyTag(e, other, tag);
}

} // namespace

// Both kinds of engine get the same hasTreatyTag declaration, bound to a different function, so a
// script using it compiles on either side.
void registerEmpireRelations(asIScriptEngine* engine, bool server)
{
    empscript::methods(engine, "Empire",
                       {
                           Method{"bool isAllied(const Empire@) const", asFUNCTION(isAllied)},
                           Method{"bool isEnemy(const Empire@) const", asFUNCTION(isEnemy)},
                           Method{"uint getMask() const", asFUNCTION(getMask)},
                           Method{"bool hasMet(const Empire@) const", asFUNCTION(hasMet)},
                           Method{"uint getMetMask() const", asFUNCTION(getMetMask)},
                           Method{"bool hasTreatyTag(const Empire&, const string &in)",
                                  server ? asFUNCTION(hasTreatyTag) : asFUNCTION(hasTreatyTagClient)},
                       });
    // Client engines stop here. A client script that calls one of the methods below fails to
    // compile instead of changing an empire; hasVisibility is withheld with them although it only
    // reads.
    if (!server)
        return;
    // The two addMet entries differ only in parameter type, and the script compiler picks between
    // them by the argument.
    empscript::methods(engine, "Empire",
                       {
                           Method{"void clearTreatiesWith(Empire@)", asFUNCTION(clearTreatiesWith)},
                           Method{"void addVisibility(Empire@)", asFUNCTION(addVisibility)},
                           Method{"void removeVisibility(Empire@)", asFUNCTION(removeVisibility)},
                           Method{"bool hasVisibility(Empire@)", asFUNCTION(hasVisibility)},
                           Method{"void setMetMask(uint)", asFUNCTION(setMetMask)},
                           Method{"void addMet(const Empire@)", asFUNCTION(addMetEmpire)},
                           Method{"void addMet(uint)", asFUNCTION(addMetBits)},
                       });
}
