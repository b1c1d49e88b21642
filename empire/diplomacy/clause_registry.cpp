// The clause registry and its file, "Game Data/treaties.xml".
#include "empire/diplomacy/clause_registry.h"

#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <memory>

#include "empire/internal/ScriptClause.h"
#include "foundation/localisation.h"
#include "foundation/log.h"
#include "foundation/text_convert.h"
#include "foundation/xml_files.h"
#include "script/function_hook.h"
#include "script/script_engines.h"
#include "script/script_state.h"
#include "script/script_string.h"

using irr::io::IXMLReader;

namespace {

// In ascending order of the ids' UTF-16 units, which is the order scripts index them in.
std::vector<std::unique_ptr<ScriptClauseDescriptor>> registry;

std::vector<std::unique_ptr<ScriptClauseDescriptor>>::iterator lowerBound(const std::u16string& id)
{
    // Finds the place where the id stands or would have to be inserted. It works only while the
    // registry stays sorted by these units; wide strings can sort differently where wchar_t has 32
    // bits.
    return std::lower_bound(registry.begin(), registry.end(), id,
                            [](const std::unique_ptr<ScriptClauseDescriptor>& d, const std::u16string& wanted) {
                                return d->id->units() < wanted;
                            });
}

std::wstring attribute(IXMLReader& xml, const wchar_t* name)
{
    const wchar_t* value = xml.getAttributeValueSafe(name);
    return value ? value : L"";
}

// Takes the text by value because checkLocalize changes it in place.
std::wstring localised(std::wstring text)
{
    checkLocalize(text);
    return text;
}

// A "clause" element: the new current descriptor, or null when it is refused (logged).
ScriptClauseDescriptor* startClause(IXMLReader& xml, ScriptClauseDescriptor* current)
{
    const std::wstring id = attribute(xml, L"id"), name = attribute(xml, L"name"), desc = attribute(xml, L"desc");
    if (id.empty() || name.empty() || desc.empty()) {
        logError("Clause missing id, name, or desc\n");
        return current;
    }
    auto made = std::make_unique<ScriptClauseDescriptor>();
    made->id = new ScriptString(id);
    auto at = lowerBound(made->id->units());
    // The first clause with an id stays. Returning null makes the reader pass over the children of
    // the duplicate, and the unfinished descriptor releases its id as it goes out of scope.
    if (at != registry.end() && (*at)->id->units() == made->id->units()) {
        logError("Error: Duplicate treaty id '%ls'\n", id.c_str());
        return nullptr;
    }
    const std::wstring summary = localised(attribute(xml, L"sdesc"));
    made->name = new ScriptString(localised(name));
    made->desc = new ScriptString(localised(desc));
    // Without a short description both fields point to the same string. It then needs a second
    // reference, because the destructor releases each field separately.
    made->summary = summary.empty() ? made->desc : new ScriptString(summary);
    if (made->summary == made->desc)
        made->desc->addRef();
    made->icon = new ScriptString(attribute(xml, L"icon"));
    // Inserting moves only the owning pointers, so descriptors already handed out keep their
    // addresses.
    return registry.insert(at, std::move(made))->get();
}

// A "hook" element: the function of the server engine, or none when it cannot be found.
void readHook(IXMLReader& xml, ScriptClauseDescriptor& clause)
{
    const std::wstring type = attribute(xml, L"type");
    // Picks the descriptor field to fill; a hook of any other type is ignored.
    AngelScript::asIScriptFunction** slot = type == L"begin" ? &clause.beginHook
                                            : type == L"tick" ? &clause.tickHook
                                            : type == L"end"  ? &clause.endHook
                                            : type == L"fail" ? &clause.failHook
                                                              : nullptr;
    if (!slot)
        return;
    FunctionHook hook;
    hook.parse(toNarrow(attribute(xml, L"func")).c_str());
    // The signature must match the arguments that ScriptClause::runHook sets: three objects, and
    // the seconds for tick alone.
    const char* arguments = slot == &clause.tickHook ? "(Clause@,Empire@,Empire@,double)" : "(Clause@,Empire@,Empire@)";
    *slot = hook.getFunctionId("ClauseState", scriptState.serverEngine, arguments);
}

// "tag" and "deny" hold their text in the node after the element. Only a text is passed over with its closing
// tag: an empty pair must not swallow the element that follows it.
void readTagText(IXMLReader& xml, std::set<std::wstring>& into)
{
    // The order of the tests matters: a self-closing element has no text or closing tag of its
    // own, so reading on would take the node after it.
    if (xml.isEmptyElement() || !xml.read() || xml.getNodeType() != irr::io::EXN_TEXT)
        return;
    into.insert(xml.getNodeData());
    xml.read();
}

void readOption(IXMLReader& xml, ScriptClauseDescriptor& clause)
{
    ScriptString* name = new ScriptString(attribute(xml, L"name"));
    // The declared type has to be in place before the default is assigned, because the assignment
    // converts to it.
    clause.options.emplace_back(name, clauseTypeFromName(attribute(xml, L"type")));
    // The option holds its own reference to the name by now, so the creation reference can go.
    name->release();
    // An option without this attribute starts out holding nothing.
    if (const wchar_t* def = xml.getAttributeValue(L"def"))
        assignClauseDefault(clause.options.back(), def);
}

void readChild(IXMLReader& xml, const std::wstring& element, ScriptClauseDescriptor& clause)
{
    if (element == L"hook")
        readHook(xml, clause);
    else if (element == L"tag")
        readTagText(xml, clause.tags);
    else if (element == L"deny")
        readTagText(xml, clause.deny);
    else if (element == L"option")
        readOption(xml, clause);
    else if (element == L"offensive")
        clause.offensive = true;
}

} // namespace

ScriptClauseDescriptor::~ScriptClauseDescriptor()
{
    // The null test is needed for a descriptor given up halfway, as with a duplicate id, where
    // only the id is set.
    for (ScriptString* text : {id, name, desc, summary, icon})
        if (text)
            text->release();
}

void loadClauses(const std::string& path)
{
    // The old clauses go before the file is opened, so a missing file leaves an empty registry.
    clearClauses();
    IXMLReader* xml = createXmlReaderFromFile(path);
    if (!xml)
        return;
    const size_t before = registry.size();
    ScriptClauseDescriptor* current = nullptr;
    while (xml->read()) {
        const irr::io::EXML_NODE node = xml->getNodeType();
        // Text outside a tag or deny element gets an empty name and so matches none of the
        // branches.
        const std::wstring element = node == irr::io::EXN_TEXT ? L"" : xml->getNodeName();
        if (node == irr::io::EXN_ELEMENT && element == L"clause")
            current = startClause(*xml, current);
        else if (node == irr::io::EXN_ELEMENT_END && element == L"clause")
            current = nullptr;
        else if (node == irr::io::EXN_ELEMENT && current)
            readChild(*xml, element, *current);
    }
    xml->drop();
    // Junk (random bytes, another kind of file) reads as an XML file without elements: worth a line, not silence.
    if (registry.size() == before)
        logDataError(path.c_str(), 1, "TC001", "The file defines no treaty clause: treaties can hold nothing");
}

// Pointers obtained from getClauseDesc and findClauseDesc become invalid here, as the registry
// owns the descriptors.
void clearClauses() { registry.clear(); }

unsigned getClauseDescCount() { return unsigned(registry.size()); }

const ScriptClauseDescriptor* getClauseDesc(unsigned index)
{
    // The index follows the sorted ids, not the order in the file, so adding a clause can shift
    // the positions of others.
    return index < registry.size() ? registry[index].get() : nullptr;
}

const ScriptClauseDescriptor* findClauseDesc(const std::wstring& id)
{
    const std::u16string units = toUtf16(id);
    auto at = lowerBound(units);
    // For an unknown id the search stops at the next larger one, or at the end, so the id found
    // must still be compared.
    return at != registry.end() && (*at)->id->units() == units ? at->get() : nullptr;
}

IClause* createClause(const std::wstring& id, bool reversed)
{
    const ScriptClauseDescriptor* descriptor = findClauseDesc(id);
    // The new clause carries one reference for the caller. addClause takes another, so the caller
    // still has to drop its own after adding it to a treaty.
    return descriptor ? new ScriptClause(*descriptor, reversed) : nullptr;
}
