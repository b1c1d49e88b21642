// The Empire methods of identity, looks and the message log: names, race texts, validity, ship sets and posting.
#include <angelscript.h>

#include "app/session_state.h"
#include "empire/empire.h"
#include "empire/internal/client_rule.h"
#include "empire/internal/empire_script_registrars.h"
#include "empire/internal/script_tables.h"
#include "empire/ship_set_link.h"
#include "script/script_exception.h"
#include "script/script_string.h"

using namespace AngelScript;
using empscript::Method;

namespace {

// Text out: a new string for the script, or null (with a script exception) when it cannot be made.
ScriptString* copyOut(const std::wstring& text)
{
    // The null in front is the fallback result when the guarded code throws, for example because
    // memory runs out.
    return guardNative<ScriptString*>(nullptr, [&] { return new ScriptString(text); });
}

ScriptString* getName(const empire* e) { return copyOut(e->name); }
ScriptString* getRaceName(const empire* e) { return copyOut(e->raceName); }
ScriptString* getRaceDescription(const empire* e) { return copyOut(e->raceDescription); }
ScriptString* getRaceHistory(const empire* e) { return copyOut(e->raceHistory); }
ScriptString* getPlayerName(const empire* e)
{
    // `getPlayerName` is called inside the guard, so an exception from it is caught too. Passing
    // its result to `copyOut` would run it outside.
    return guardNative<ScriptString*>(nullptr, [&] { return new ScriptString(e->getPlayerName()); });
}
ScriptString* getShipSet(const empire* e) { return copyOut(e->shipSet); }

// Setters replace texts that only the server's scripts change while empires are set up.
template <std::wstring empire::*Field>
void setText(empire* e, const ScriptString& text)
{
    guardNative([&] { e->*Field = text.wide(); });
}

void setRandomShipSet(empire* e)
{
    // Choosing the name and storing it are both guarded; if the choice throws, the empire keeps
    // its old ship set.
    guardNative([&] { e->shipSet = shipSetLink->randomShipSetName(); });
}

bool isValid(const empire* e) { return e->isValid(); }
// The computer player's minds ask this: a whole-game test may have them run the players' empires too.
bool isAI(const empire* e) { return e->isAI() || e->computerAlsoPlays.load(std::memory_order_relaxed); }
bool isReserved(const empire* e) { return e->isReserved(); }
void setValid(empire* e, bool on) { e->setValid(on); }
void setReserved(empire* e, bool on) { e->setReserved(on); }

// Points into the empire itself rather than to a separate object, so the ruler lives exactly as
// long as its empire. It serves both the read-only and the changeable script method.
Emperor* getRuler(empire* e) { return &e->emperor; }
ScriptString* emperorName(const Emperor* ruler) { return copyOut(ruler->name); }

void postPlain(const empire* e, const ScriptString& text)
{
    // The script method is declared const so that scripts holding a read-only empire can still
    // post; the cast is needed because posting changes the log.
    guardNative([&] { const_cast<empire*>(e)->addMiscMessage(text.wide()); });
}

void postSorted(const empire* e, const ScriptString& text, const ScriptString& category, int priority)
{
    guardNative([&] { const_cast<empire*>(e)->addMessage(text.wide(), category.narrow(), priority, -1); });
}

// The interface writes only to the log of the empire its user views; other empires' logs stay as they were.
void postToViewedLog(const empire* e, const ScriptString& text, const ScriptString& category, int priority)
{
    // A post to another empire's log is dropped without an exception, so interface scripts need
    // not check first.
    if (isActiveEmpire(e))
        postSorted(e, text, category, priority);
}

ScriptString* getLastMessage(const empire* e)
{
    return guardNative<ScriptString*>(nullptr, [&]() -> ScriptString* {
        // The lock stays held while the text is copied, because a message added meanwhile could
        // move the log's entries.
        RWLockGuard hold(e->memberLock(lockMessages), false);
        const std::vector<empire::Message>& log = e->messageLogHeld();
        // An empty log gives null without an exception, so scripts have to test the handle before
        // using it.
        return log.empty() ? nullptr : new ScriptString(log.back().text);
    });
}

float getMsgDelay(const empire* e)
{
    // The time of the last message is read under the same lock that guards the log. With a last
    // message at 100 and the game at 112.5, the result is 12.5.
    RWLockGuard hold(e->memberLock(lockMessages), false);
    return float(currentGameTime() - e->lastMessage);
}

} // namespace

// The types "Emperor" and "Empire" must already be registered with the engine, since methods can
// only be added to a known type. The functions bound here take the object as their first
// parameter.
void registerEmpireIdentity(asIScriptEngine* engine, bool server)
{
    empscript::methods(engine, "Emperor", {Method{"string@ getName() const", asFUNCTION(emperorName)}});
    // These are the methods both sides share, and all are const: they read the empire without
    // changing it.
    empscript::methods(engine, "Empire",
                       {
                           Method{"string@ getName() const", asFUNCTION(getName)},
                           Method{"string@ getRaceName() const", asFUNCTION(getRaceName)},
                           Method{"string@ getRaceDescription() const", asFUNCTION(getRaceDescription)},
                           Method{"string@ getRaceHistory() const", asFUNCTION(getRaceHistory)},
                           Method{"string@ getPlayerName() const", asFUNCTION(getPlayerName)},
                           Method{"bool isValid() const", asFUNCTION(isValid)},
                           Method{"bool isAI() const", asFUNCTION(isAI)},
                           Method{"bool isReserved() const", asFUNCTION(isReserved)},
                           Method{"const Emperor@ getRuler() const", asFUNCTION(getRuler)},
                           Method{"string@ getLastMessage() const", asFUNCTION(getLastMessage)},
                           Method{"float getMsgDelay() const", asFUNCTION(getMsgDelay)},
                       });
    // The client's three-argument `postMessage` has the same declaration as the server's but is
    // bound to the function that filters by active empire. Returning here keeps the two from
    // colliding and leaves every setter off the client.
    if (!server) {
        empscript::methods(engine, "Empire",
                           {Method{"void postMessage(const string &in, const string &in, int) const",
                                   asFUNCTION(postToViewedLog)}});
        return;
    }
    // Only server scripts can change an empire's names, ship set and flags. `getRuler` is added a
    // second time without const, so a script with a changeable empire gets a changeable ruler,
    // while a read-only empire still yields the const form registered above.
    empscript::methods(engine, "Empire",
                       {
                           Method{"void setReserved(bool)", asFUNCTION(setReserved)},
                           Method{"void setValid(bool)", asFUNCTION(setValid)},
                           Method{"void postMessage(const string &in) const", asFUNCTION(postPlain)},
                           Method{"void postMessage(const string &in, const string &in, int) const",
                                  asFUNCTION(postSorted)},
                           Method{"string@ getShipSet() const", asFUNCTION(getShipSet)},
                           Method{"void setShipSet(const string &in)", asFUNCTION(setText<&empire::shipSet>)},
                           Method{"void setRandomShipSet()", asFUNCTION(setRandomShipSet)},
                           Method{"void setName(const string &in)", asFUNCTION(setText<&empire::name>)},
                           Method{"void setRaceName(const string &in)", asFUNCTION(setText<&empire::raceName>)},
                           Method{"void setRaceDescription(const string &in)",
                                  asFUNCTION(setText<&empire::raceDescription>)},
                           Method{"Emperor@ getRuler()", asFUNCTION(getRuler)},
                       });
}
