// Reading "Game Data/PlanetTypes.xml": the physical, atmosphere and condition sections.
#include <irrlicht/IXMLReader.h>

#include <string>
#include <unordered_set>

#include "foundation/common_strings.h"
#include "foundation/localisation.h"
#include "foundation/log.h"
#include "foundation/text_convert.h"
#include "foundation/tokenizer.h"
#include "foundation/xml_files.h"
#include "script/function_hook.h"
#include "script/script_engines.h"
#include "script/script_state.h"
#include "universe/graphics_link.h"
#include "universe/internal/planet_type_tables.h"

using irr::io::IXMLReader;

namespace {

// The names taken so far, while a file loads. The tables take each new entry unsorted and are sorted once at the
// end: asking a table for a duplicate would sort it again after every entry, which made a file of many thousand
// types load for minutes.
struct TakenNames {
    std::unordered_set<std::wstring> types, conditions;
};
TakenNames taken; // the loader thread, during loadPlanetTypes only

bool isElement(IXMLReader& xml, const wchar_t* name)
{
    return xml.getNodeType() == irr::io::EXN_ELEMENT && std::wstring(xml.getNodeName()) == name;
}

bool isEnd(IXMLReader& xml, const wchar_t* name)
{
    return xml.getNodeType() == irr::io::EXN_ELEMENT_END && std::wstring(xml.getNodeName()) == name;
}

std::wstring attribute(IXMLReader& xml, const wchar_t* name)
{
    const wchar_t* value = xml.getAttributeValue(name);
    return value ? value : L"";
}

// The text node that follows an element, read with the node after it; empty when the element is empty or holds
// no text first (nothing more is read then, so a following element is not lost).
std::wstring elementText(IXMLReader& xml)
{
    if (xml.isEmptyElement() || !xml.read())
        return {};
    if (xml.getNodeType() != irr::io::EXN_TEXT)
        return {};
    std::wstring text = xml.getNodeData();
    xml.read();
    return text;
}

std::set<const std::wstring*> readTags(IXMLReader& xml)
{
    std::vector<std::wstring> parts;
    splitString(elementText(xml), L',', parts);
    std::set<const std::wstring*> tags;
    for (const std::wstring& part : parts)
        tags.insert(internCommonString(part));
    return tags;
}

// Conditions loaded so far whose every tag the type carries (a condition without tags always matches), in the
// registry's order.
void matchConditions(PlanetPhysicalType& type)
{
    PtrNamedRegistry<planetCondition>& registry = planetTypeTables().conditions;
    if (!registry.empty())
        registry.find(L""); // sorts
    for (const auto& entry : registry) {
        planetCondition* condition = entry.value;
        bool matches = true;
        for (const std::wstring* tag : condition->tags)
            matches = matches && type.tags.count(tag) != 0;
        if (!matches)
            continue;
        type.allConditions.push_back(condition);
        (condition->positive ? type.positiveConditions : type.negativeConditions).push_back(condition);
    }
}

const irr::video::SMaterial* material(IXMLReader& xml, const wchar_t* key, const char* what)
{
    const std::wstring name = attribute(xml, key);
    const GraphicsLink& gfx = *graphicsLink;
    const irr::video::SMaterial* found = gfx.findMaterial(name);
    if (gfx.isErrorMaterial(found))
        logError("Planet %s Material '%ls' is not loaded\n", what, name.c_str());
    return found;
}

// A new type, or null (after logging) when the name is taken: the elements up to the next "tag" are passed over.
PlanetPhysicalType* startType(IXMLReader& xml)
{
    PlanetTypeTables& t = planetTypeTables();
    const std::wstring name = attribute(xml, L"name");
    if (!taken.types.insert(name).second) {
        logError("Duplicate planet type '%ls'\n", name.c_str());
        return nullptr;
    }
    t.typeStore.push_back(std::make_unique<PlanetPhysicalType>());
    PlanetPhysicalType* type = t.typeStore.back().get();
    type->name = internCommonString(name);
    t.types.append(name, type);
    return type;
}

void readTypeElement(IXMLReader& xml, PlanetPhysicalType& type)
{
    if (isElement(xml, L"condition_tags")) {
        for (const std::wstring* tag : readTags(xml))
            type.tags.insert(tag);
        matchConditions(type);
    } else if (isElement(xml, L"atmos")) {
        type.atmosphereVisible = attribute(xml, L"visible") != L"false";
    } else if (isElement(xml, L"mat")) {
        type.lowMaterial = material(xml, L"low", "Low");
        type.emptyMaterial = material(xml, L"empty", "Empty");
        type.colonyMaterial = material(xml, L"colony", "Colonized");
    } else if (isElement(xml, L"model")) {
        type.model = graphicsLink->findModel(attribute(xml, L"name"));
    } else if (isElement(xml, L"constructed")) {
        type.constructed = true;
    }
}

void readPhysical(IXMLReader& xml)
{
    PlanetPhysicalType* current = nullptr;
    while (xml.read() && !isEnd(xml, L"physical")) {
        if (isElement(xml, L"tag"))
            current = startType(xml);
        else if (current && xml.getNodeType() == irr::io::EXN_ELEMENT)
            readTypeElement(xml, *current);
    }
}

void readAtmosphere(IXMLReader& xml)
{
    while (xml.read() && !isEnd(xml, L"atmosphere"))
        if (isElement(xml, L"mat"))
            planetTypeTables().atmospheres.push_back(attribute(xml, L"name"));
}

// "arg0", "arg1" ... until the first one missing.
std::vector<float> hookArguments(IXMLReader& xml)
{
    std::vector<float> arguments;
    for (int i = 0;; ++i) {
        const std::wstring key = L"arg" + std::to_wstring(i);
        if (!xml.getAttributeValue(key.c_str()))
            return arguments;
        arguments.push_back(xml.getAttributeValueAsFloat(key.c_str()));
    }
}

void readHook(IXMLReader& xml, planetCondition& condition)
{
    planetCondition::Hook hook;
    hook.arguments = hookArguments(xml);
    std::string floats;
    for (size_t i = 0; i < hook.arguments.size(); ++i)
        floats += ",float";
    const std::string byMode = "(subSystem@,SubSystemEvalMode" + floats + ")";
    const std::string byName = "(subSystem@,const string@" + floats + ")";
    FunctionHook function;
    function.parse(toNarrow(attribute(xml, L"func")).c_str());
    hook.byMode = function.getFunctionId("void", scriptState.serverEngine, byMode.c_str());
    hook.byName = function.getFunctionId("void", scriptState.serverEngine, byName.c_str());
    if (!hook.byMode && !hook.byName) {
        logError("Error finding function 'void %s%s'\n", function.function.c_str(), byMode.c_str());
        return;
    }
    condition.hooks.push_back(std::move(hook));
}

// A new condition, or null (after logging) when the id is taken: the elements up to the next "cond" are passed
// over.
planetCondition* startCondition(IXMLReader& xml)
{
    PlanetTypeTables& t = planetTypeTables();
    const std::wstring id = attribute(xml, L"id");
    if (!taken.conditions.insert(id).second) {
        logError("Duplicate planet condition %ls\n", id.c_str());
        return nullptr;
    }
    auto condition = std::make_unique<planetCondition>();
    condition->id = id;
    internCommonString(id); // planets save their conditions as common-string references
    condition->positive = attribute(xml, L"type") == L"positive";
    t.conditions.append(id, condition.get());
    t.conditionStore.push_back(std::move(condition));
    return t.conditionStore.back().get();
}

void readConditionElement(IXMLReader& xml, planetCondition& condition)
{
    if (isElement(xml, L"tags")) {
        for (const std::wstring* tag : readTags(xml))
            condition.tags.insert(tag);
    } else if (isElement(xml, L"desc")) {
        condition.description = elementText(xml);
        checkLocalize(condition.description);
    } else if (isElement(xml, L"hook")) {
        readHook(xml, condition);
    } else if (isElement(xml, L"constructed")) {
        condition.constructed = true;
    }
}

void readConditions(IXMLReader& xml)
{
    planetCondition* current = nullptr;
    while (xml.read() && !isEnd(xml, L"conditions")) {
        if (isElement(xml, L"cond"))
            current = startCondition(xml);
        else if (current && xml.getNodeType() == irr::io::EXN_ELEMENT)
            readConditionElement(xml, *current);
    }
}

// A section written as an empty element has no end element to wait for.
void readSection(IXMLReader& xml)
{
    if (xml.isEmptyElement())
        return;
    if (isElement(xml, L"physical"))
        readPhysical(xml);
    else if (isElement(xml, L"atmosphere"))
        readAtmosphere(xml);
    else if (isElement(xml, L"conditions"))
        readConditions(xml);
}

} // namespace

void loadPlanetTypes(const std::string& path)
{
    // The placeholder's name is interned now, while loading: a text interned during a save would shift the
    // common-string indices the save has written.
    placeholderPlanetType();
    IXMLReader* xml = createXmlReaderFromFile(path);
    if (!xml)
        return;
    PlanetTypeTables& t = planetTypeTables();
    for (const auto& entry : t.types)
        taken.types.insert(entry.name);
    for (const auto& entry : t.conditions)
        taken.conditions.insert(entry.name);
    while (xml->read())
        if (xml->getNodeType() == irr::io::EXN_ELEMENT)
            readSection(*xml);
    xml->drop();
    taken = {};
    t.types.find(L"");      // sorts: lookups from other threads must only read
    t.conditions.find(L"");
    resetPlanetTypeReports();
    if (t.types.size() == 0)
        logDataError(path.c_str(), 1, "PT001", "The file defines no planet type: every planet takes the placeholder");
}
