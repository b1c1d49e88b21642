// The traits file, "Game Data/traits.xml": categories, traits and their hooks, tags, conflicts and requirements.
#include <irrlicht/irrlicht.h>

#include <string>

#include "empire/traits.h"
#include "foundation/localisation.h"
#include "foundation/log.h"
#include "foundation/string_helpers.h"
#include "foundation/text_convert.h"
#include "foundation/xml_files.h"
#include "script/function_hook.h"
#include "script/script_engines.h"
#include "script/script_state.h"

using irr::io::IXMLReader;

namespace {

// Reads a traits file front to back in a single pass and fills the registry of traits and
// categories. loadTraits hands each opening element to readElement, which starts a category or a
// trait, or attaches a hook, tag, conflict or requirement to the current trait. TraitFileState
// carries that position from one element to the next. Hooks are looked up as script functions
// while the file is read, so the server engine has to exist by then.
std::wstring attribute(IXMLReader& xml, const wchar_t* name)
{
    const wchar_t* value = xml.getAttributeValueSafe(name);
    // A std::wstring must not be built from a null pointer, so null becomes an empty text.
    return value ? value : L"";
}

std::wstring translated(IXMLReader& xml, const wchar_t* name) { return translate(attribute(xml, name)); }

// What the loader is in the middle of.
struct TraitFileState {
    // Null outside a category element: loadTraits resets it at the closing tag. Both pointers only
    // borrow; the registry owns the objects.
    TraitCategory* category = nullptr;
    ScriptTrait* trait = nullptr; // the latest trait element; its children follow it wherever they stand
};

void startCategory(IXMLReader& xml, TraitFileState& at)
{
    auto made = std::make_unique<TraitCategory>();
    made->id = attribute(xml, L"id");
    made->name = translated(xml, L"name");
    made->description = translated(xml, L"desc");
    // The pointer stays good when the vector grows, because growing moves the unique_ptrs and not
    // the categories they own.
    at.category = made.get();
    traitCategories().push_back(std::move(made));
}

// A refused duplicate takes its children along: none of them may land on the trait registered first.
void startTrait(IXMLReader& xml, TraitFileState& at)
{
    const std::wstring id = attribute(xml, L"id");
    // Cleared before the duplicate test: after the early return, the null makes readElement skip
    // what follows until the next trait element.
    at.trait = nullptr;
    if (findTrait(id)) {
        logError("Duplicate trait id '%ls' ignored\n", id.c_str());
        return;
    }
    auto made = std::make_unique<ScriptTrait>();
    made->id = id;
    made->name = translated(xml, L"name");
    made->description = translated(xml, L"desc");
    made->flavor = translated(xml, L"flavor");
    made->cost = parseInt(attribute(xml, L"cost"));
    // This tag comes first, so hasTag with a category's id finds the category's traits without a
    // look at the category itself.
    made->tags.push_back(at.category ? at.category->id : L"non_player");
    if (at.category)
        at.category->traits.push_back(made.get());
    at.trait = made.get();
    // The move leaves `made` null, so the raw pointers had to be taken above. findTrait found the
    // id free, so no registered trait is replaced here.
    traitsById()[id] = std::move(made);
}

// "arg0", "arg1", ... up to the first one missing.
std::vector<float> hookArguments(IXMLReader& xml)
{
    std::vector<float> args;
    for (;;) {
        // The number of values read so far is the next index. With arg0, arg1 and arg3 in the
        // file, the third pass asks for arg2, gets null and ends the list at two values.
        const wchar_t* value = xml.getAttributeValue((L"arg" + std::to_wstring(args.size())).c_str());
        if (!value)
            return args;
        args.push_back(parseFloat(toNarrow(value)));
    }
}

// Builds the parameter list a hook function must have: "(Empire@" with two arguments gives
// "(Empire@,float,float)". The head is left open so that the floats can follow it.
std::string argumentList(const char* head, size_t count)
{
    std::string list = head;
    for (size_t i = 0; i < count; ++i)
        list += ",float";
    return list + ")";
}

// The script function may take the evaluation mode or a name as its second parameter. Both forms
// are looked up and one match is enough; the alter hook is dropped only when neither exists.
void addAlterHook(const FunctionHook& hook, std::vector<float> args, ScriptTrait& trait)
{
    const std::string byMode = argumentList("(subSystem@,SubSystemEvalMode", args.size());
    EvaluatedAlterHook alter;
    alter.byModeFunction = hook.getFunctionId("void", scriptState.serverEngine, byMode.c_str());
    alter.byNameFunction =
        hook.getFunctionId("void", scriptState.serverEngine, argumentList("(subSystem@,const string@", args.size()).c_str());
    if (!alter.byModeFunction && !alter.byNameFunction) {
        logError("Error finding function 'void %s%s'\n", hook.function.c_str(), byMode.c_str());
        return;
    }
    alter.arguments = std::move(args);
    trait.alterHooks.push_back(std::move(alter));
}

void readHook(IXMLReader& xml, ScriptTrait& trait)
{
    // Only the hooks are skipped without a server engine: the trait still gets its texts, tags,
    // conflicts and requirements.
    if (!scriptState.serverEngine)
        return;
    FunctionHook hook;
    hook.parse(toNarrow(attribute(xml, L"func")).c_str());
    std::vector<float> args = hookArguments(xml);
    // The number of arguments is part of the signature, and the lambda sees `args` by reference.
    // It therefore has to run before the vector is moved into the trait, as each branch below
    // does.
    const auto lookUp = [&](const char* head) {
        return hook.getFunctionId("void", scriptState.serverEngine, argumentList(head, args.size()).c_str());
    };
    const std::wstring type = attribute(xml, L"type");
    // A trait has one apply, one tick and one remove hook, so a later element of the same type
    // replaces the earlier function and arguments. Alter hooks add up, and an unknown type is
    // ignored.
    if (type == L"apply") {
        trait.applyFunction = lookUp("(Empire@");
        trait.applyArgs = std::move(args);
    } else if (type == L"tick") {
        trait.tickFunction = lookUp("(Empire@,float");
        trait.tickArgs = std::move(args);
    } else if (type == L"remove") {
        trait.removeFunction = lookUp("(Empire@");
        trait.removeArgs = std::move(args);
    } else if (type == L"alter") {
        addAlterHook(hook, std::move(args), trait);
    }
}

void readElement(IXMLReader& xml, TraitFileState& at)
{
    const std::wstring element = xml.getNodeName();
    if (element == L"category")
        return startCategory(xml, at);
    if (element == L"trait")
        return startTrait(xml, at);
    if (!at.trait)
        return; // nothing before the first trait belongs anywhere
    if (element == L"hook")
        readHook(xml, *at.trait);
    else if (element == L"tag")
        at.trait->tags.push_back(attribute(xml, L"id"));
    else if (element == L"conflict")
        at.trait->conflicts.push_back(attribute(xml, L"id"));
    else if (element == L"require")
        at.trait->requiredTraits.push_back(attribute(xml, L"id"));
}

} // namespace

void loadTraits(IXMLReader& xml)
{
    TraitFileState at;
    while (xml.read()) {
        if (xml.getNodeType() == irr::io::EXN_ELEMENT)
            readElement(xml, at);
        else if (xml.getNodeType() == irr::io::EXN_ELEMENT_END && std::wstring(xml.getNodeName()) == L"category")
            at.category = nullptr;
    }
}

void loadTraitsFile(const std::string& path)
{
    IXMLReader* xml = createXmlReaderFromFile(path);
    if (!xml)
        return;
    // Earlier files may have filled the registry already, so its growth, not its size, tells
    // whether this file added a trait.
    const size_t before = traitsById().size();
    loadTraits(*xml);
    xml->drop();
    // Junk (random bytes, another kind of file) reads as an XML file without elements: worth a line, not silence.
    if (traitsById().size() == before)
        logDataError(path.c_str(), 1, "TT001", "The file defines no trait: empires go without");
}
