// The script types of technologies and research items: WebItemDesc, WebItem and the technology lookups.
#include <angelscript.h>

#include <irrlicht/vector2d.h>

#include "empire/internal/research_script.h"
#include "empire/internal/script_tables.h"
#include "empire/research/technology_registry.h"
#include "empire/research/web_item.h"
#include "empire/research/web_item_desc.h"
#include "script/script_exception.h"
#include "script/script_string.h"

using namespace AngelScript;
using empscript::Method;
using research::IWebItem;
using research::IWebItemDesc;

namespace {

// Makes a new string for each call; the script receives it as a handle and takes over its
// reference. Null is the fallback given to guardNative, so a script may see a null handle instead
// of a text.
ScriptString* newText(const std::wstring& text)
{
    return guardNative<ScriptString*>(nullptr, [&] { return new ScriptString(text); });
}

ScriptString* descId(const IWebItemDesc* d) { return newText(d->getId()); }
ScriptString* descText(const IWebItemDesc* d) { return newText(d->getDescription()); }
ScriptString* descIcon(const IWebItemDesc* d) { return newText(d->getIcon()); }
ScriptString* descName(const IWebItemDesc* d) { return newText(d->getName()); }
// Returns a copy, so a script that changes the vector does not move the technology.
irr::core::vector2df descPosition(const IWebItemDesc* d)
{
    irr::core::vector2df at;
    d->getPosition(at.X, at.Y);
    return at;
}
unsigned descLinkCount(const IWebItemDesc* d) { return d->getLinkCount(); }
// The tag is registered as an auto handle (`@+`), so the engine releases the script's reference
// after the call and this function must not. A null tag counts as not present.
bool descHasTag(const IWebItemDesc* d, const ScriptString* tag)
{
    return tag && guardNative<bool>(false, [&] { return d->hasTag(tag->wide()); });
}
// Every link has the same two names, by its number alone.
ScriptString* linkName(const IWebItemDesc*, unsigned link) { return newText(link % 2 ? L"Hunch" : L"Guess"); }
unsigned tieCount(const IWebItemDesc* d) { return d->getTieCount(); }
// An index out of range gives 0, which is also what a tie to level 0 gives, so scripts should stay
// below getTieCount. The level is signed in the tie: -1 would reach the script as 4294967295.
unsigned tieLevel(const IWebItemDesc* d, unsigned index)
{
    const research::SWebTieDesc* tie = d->getTie(index);
    return tie ? unsigned(tie->level) : 0;
}
// Null when the index is out of range.
const SubSystemDef* tieSystem(const IWebItemDesc* d, unsigned index)
{
    const research::SWebTieDesc* tie = d->getTie(index);
    return tie ? tie->system : nullptr;
}

// The order level, progress, cost, maximum is also that of the script's four out arguments, which
// carry no names there; changing it here would silently swap values in scripts.
void itemLevels(const IWebItem* item, float& level, float& progress, float& cost, float& maxLevel)
{
    item->getLevels(level, progress, cost, maxLevel);
}
// A script's out arguments are fresh temporaries, not the caller's variables: an index out of range gives zeros
// rather than whatever the temporaries held.
void itemLinkLevels(const IWebItem* item, unsigned index, float& paid, float& cost)
{
    paid = cost = 0;
    item->getLinkLevels(index, paid, cost);
}
// Unlike clientLinkEnd, gives the end whatever has been paid so far.
IWebItem* serverLinkEnd(const IWebItem* item, unsigned index) { return item->getLinkEnd(index); }
// A client learns where a link leads only once the link is paid.
IWebItem* clientLinkEnd(const IWebItem* item, unsigned index)
{
    // Checked first so that getLink is only asked for a link that exists.
    if (index >= item->getLinkCount())
        return nullptr;
    const research::SWebLink& link = item->getLink(index);
    // With a cost of 100, 99.5 points paid still give null and 100 give the end; a link of cost 0
    // is open at once. A paid dead end gives null as well, so null alone does not tell a script
    // that the link is unpaid.
    return link.paid >= link.cost ? link.end : nullptr;
}
// Registered for clients only: it lets an interface show where links may lead without saying which
// of them is paid.
IWebItem* possibleLinkEnd(const IWebItem* item, unsigned index) { return item->getPossibleLinkEnd(index); }
const IWebItemDesc* itemDescriptor(const IWebItem* item) { return item->getDescriptor(); }
float itemLevel(const IWebItem* item)
{
    // getLevels hands out all four figures together; the other three are thrown away.
    float level = 0, progress = 0, cost = 0, maxLevel = 0;
    item->getLevels(level, progress, cost, maxLevel);
    return level;
}

// An unknown id gives null, which the script has to check before using the handle.
const IWebItemDesc* descById(const ScriptString& id)
{
    return guardNative<const IWebItemDesc*>(nullptr, [&] { return findTechnology(id.wide()); });
}
// The index follows the load order, not the sorted id index, and gives null at or past
// getWebItemDescCount.
const IWebItemDesc* descAt(unsigned index) { return getTechnology(index); }
unsigned descCount() { return getTechnologyCount(); }

// Each function takes the descriptor as its first parameter, where the engine passes the script
// object. The type itself must have been declared already by registerResearchTypes.
void registerDescMembers(asIScriptEngine* engine)
{
    empscript::methods(engine, "WebItemDesc",
                       {
                           Method{"string@ get_id() const", asFUNCTION(descId)},
                           Method{"string@ get_desc() const", asFUNCTION(descText)},
                           Method{"string@ get_icon() const", asFUNCTION(descIcon)},
                           Method{"string@ get_name() const", asFUNCTION(descName)},
                           Method{"uint get_linkCount() const", asFUNCTION(descLinkCount)},
                           Method{"bool hasTag(const string@+) const", asFUNCTION(descHasTag)},
                           Method{"string@ getLinkName(uint) const", asFUNCTION(linkName)},
                           Method{"uint getTieCount() const", asFUNCTION(tieCount)},
                           Method{"uint getTieLevel(uint) const", asFUNCTION(tieLevel)},
                       });
    // Positions and subsystem definitions are types of the design library, which names them before this phase.
    if (empscript::hasType(engine, "pos2df"))
        empscript::methods(engine, "WebItemDesc", {Method{"pos2df get_position() const", asFUNCTION(descPosition)}});
    // A signature that names an unknown type cannot be registered, so without the type this member
    // is left out and the rest still work.
    if (empscript::hasType(engine, "subSystemDef"))
        empscript::methods(engine, "WebItemDesc",
                           {Method{"const subSystemDef@ getTie(uint) const", asFUNCTION(tieSystem)}});
}

void registerItemMembers(asIScriptEngine* engine, bool server)
{
    // The side is chosen once, at registration, so scripts call the same getLinkEnd on both sides.
    // The const and the plain signature share one function, as they differ only in the handle the
    // script gets back.
    IWebItem* (*linkEnd)(const IWebItem*, unsigned) = server ? serverLinkEnd : clientLinkEnd;
    empscript::methods(engine, "WebItem",
                       {
                           Method{"void getLevels(float &out, float &out, float &out, float &out) const",
                                  asFUNCTION(itemLevels)},
                           Method{"void getLinkLevels(uint, float &out, float &out) const", asFUNCTION(itemLinkLevels)},
                           Method{"const WebItem@ getLinkEnd(uint) const", asFUNCTION(linkEnd)},
                           Method{"WebItem@ getLinkEnd(uint)", asFUNCTION(linkEnd)},
                           Method{"const WebItemDesc@ get_descriptor() const", asFUNCTION(itemDescriptor)},
                           Method{"float get_level() const", asFUNCTION(itemLevel)},
                       });
    // A server script does not have this member, so a script shared by both sides must not call
    // it.
    if (!server)
        empscript::methods(engine, "WebItem",
                           {Method{"const WebItem@ getPossibleLinkEnd(uint) const", asFUNCTION(possibleLinkEnd)}});
    // The two getWebItemDesc overloads are told apart by argument type: a string looks up an id, a
    // number a place in the list.
    empscript::functions(engine, {
                                     {"const WebItemDesc@ getWebItemDesc(const string &in)", asFUNCTION(descById)},
                                     {"const WebItemDesc@ getWebItemDesc(uint)", asFUNCTION(descAt)},
                                     {"uint getWebItemDescCount()", asFUNCTION(descCount)},
                                 });
}

} // namespace

// The second registration phase for both types; registerResearchTypes has named them before, so
// the signatures can refer to either one.
void registerResearchItemTypes(asIScriptEngine* engine, bool server)
{
    registerDescMembers(engine);
    registerItemMembers(engine, server);
}
