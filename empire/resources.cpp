// The resource registry and its file, "Game Data/resources.xml".
#include "empire/resources.h"

#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "foundation/localisation.h"
#include "foundation/log.h"
#include "foundation/tokenizer.h"
#include "foundation/xml_files.h"
#include "universe/object_state.h"

namespace {

// Loading turns each accepted resource element into a heap descriptor, fills in its flags from the
// child elements, and may clone it under further names. `owned` keeps the descriptors alive while
// the two indexes hold plain pointers into it, so an entry must join and leave all three
// containers together. Lookups by name binary-search the sorted index, and a name that is not
// found yields the shared fallback.
struct Registry {
    std::vector<std::unique_ptr<cargoData>> owned; // each descriptor once
    std::vector<const cargoData*> byName;          // in name order
    std::map<std::wstring, const cargoData*> byDisplayName;
    // Held outside `owned`, so its address survives clearResources and can be handed out before
    // anything is loaded.
    const cargoData fallback{};
};

Registry& registry()
{
    static Registry r;
    return r;
}

// Gives the first descriptor whose name is not less than `name`, which is both where a match would
// be and where a new name belongs. With "Food" and "Metals" registered, "Fuel" yields the position
// of "Metals". It relies on `byName` staying sorted.
std::vector<const cargoData*>::const_iterator lowerBound(std::wstring_view name)
{
    const auto& byName = registry().byName;
    return std::lower_bound(byName.begin(), byName.end(), name,
                            [](const cargoData* d, std::wstring_view wanted) { return std::wstring_view(d->name) < wanted; });
}

const cargoData* findRegistered(std::wstring_view name)
{
    auto at = lowerBound(name);
    return at != registry().byName.end() && (*at)->name == name ? *at : nullptr;
}

// Registers a copy of `from` (or a fresh descriptor) under `name`.
cargoData* addDescriptor(const std::wstring& name, const cargoData* from)
{
    // Callers check first that the name is free; nothing here refuses a duplicate.
    Registry& r = registry();
    auto made = from ? std::make_unique<cargoData>(*from) : std::make_unique<cargoData>();
    made->name = name;
    made->displayName = translate(L"#RES_" + name);
    // The raw pointer stays good when `owned` grows, because the vector moves only the
    // unique_ptrs, not the descriptors.
    cargoData* d = made.get();
    r.owned.push_back(std::move(made));
    r.byName.insert(lowerBound(name), d);
    // If two names translate to the same text, the later one takes the entry and the earlier is
    // found by its own name only.
    r.byDisplayName[d->displayName] = d;
    return d;
}

// A "resource" element: a new current descriptor, or none (logged) for an empty or taken name.
cargoData* startResource(irr::io::IXMLReader& xml, const std::string& path)
{
    const wchar_t* attribute = xml.getAttributeValueSafe(L"name");
    const std::wstring name = attribute ? attribute : L"";
    if (name.empty()) {
        logDataError(path.c_str(), xmlElementLine(&xml), "RS001", "Non-empty name is required to setup a resource");
        return nullptr;
    }
    if (findRegistered(name)) {
        logDataError(path.c_str(), xmlElementLine(&xml), "RS002", "Duplicate resource name: '%ls'", name.c_str());
        return nullptr;
    }
    return addDescriptor(name, nullptr);
}

// The text of a "duplicate" element names copies of the current descriptor; the last copy becomes current.
cargoData* duplicateResource(irr::io::IXMLReader& xml, cargoData* current)
{
    if (xml.isEmptyElement() || !xml.read() || xml.getNodeType() != irr::io::EXN_TEXT)
        return current;
    std::vector<std::wstring> names;
    splitString(xml.getNodeData(), L',', names);
    // Names already registered are skipped, including one repeated earlier in the same list.
    for (const std::wstring& name : names)
        if (!findRegistered(name))
            current = addDescriptor(name, current);
    // Elements before the duplicate are carried into the copies, those after it change the last
    // copy only. For resource A with the text "B,C", a later flag reaches C but not A or B.
    return current;
}

// The flag elements: present means on; their content is not read.
const struct {
    const wchar_t* element;
    bool cargoData::*flag;
} flagElements[] = {
    {L"canBeCargo", &cargoData::canBeCargo},       {L"canTransfer", &cargoData::canTransfer},
    {L"planetsRequire", &cargoData::planetsRequire}, {L"alwaysVisible", &cargoData::alwaysVisible},
    {L"isEssential", &cargoData::isEssential},     {L"isSetting", &cargoData::isSetting},
};

// Returns the address of the matching flag inside `d`, or null when the element is no flag.
bool* flagNamed(cargoData& d, const std::wstring& element)
{
    for (const auto& entry : flagElements)
        if (element == entry.element)
            return &(d.*entry.flag);
    return nullptr;
}

// One element inside a resource: a flag, the recycle share, or copies.
cargoData* applyElement(irr::io::IXMLReader& xml, cargoData* current)
{
    if (!current)
        return current; // after a refused resource element: its children belong to nothing
    const std::wstring element = xml.getNodeName();
    if (element == L"duplicate")
        return duplicateResource(xml, current);
    // Flags are tried first. The recycle value is stored unscaled, so a pct of 0.5 returns half
    // the cost.
    if (bool* flag = flagNamed(*current, element))
        *flag = true;
    else if (element == L"recycle")
        current->recycle = xml.getAttributeValueAsFloat(L"pct");
    return current;
}

} // namespace

// Adds to what is already registered, so loading the same names again without clearResources logs
// them as duplicates.
void loadResources(const std::string& path)
{
    irr::io::IXMLReader* xml = createXmlReaderFromFile(path);
    if (!xml)
        return;
    cargoData* current = nullptr;
    int resources = 0;
    while (xml->read()) {
        const irr::io::EXML_NODE type = xml->getNodeType();
        const bool isResource = std::wstring_view(xml->getNodeName()) == L"resource";
        if (type == irr::io::EXN_ELEMENT && isResource) {
            // Counted before the name is checked, so a file whose resources were all refused does
            // not also log RS003.
            ++resources;
            current = startResource(*xml, path);
        } else if (type == irr::io::EXN_ELEMENT_END && isResource)
            current = nullptr;
        else if (type == irr::io::EXN_ELEMENT)
            current = applyElement(*xml, current);
    }
    xml->drop();
    // Every resource name then falls back to the default description: a modder would not know why.
    if (resources == 0)
        logDataError(path.c_str(), 1, "RS003", "The file describes no resource");
}

void clearResources()
{
    // The indexes are emptied before `owned` frees the descriptors, so they never hold dangling
    // pointers.
    Registry& r = registry();
    r.byName.clear();
    r.byDisplayName.clear();
    r.owned.clear();
}

const cargoData* getResourceDescriptor(std::wstring_view name)
{
    const cargoData* d = findRegistered(name);
    return d ? d : &registry().fallback;
}

const cargoData* findResourceByDisplayName(const std::wstring& displayName)
{
    const auto& byDisplay = registry().byDisplayName;
    auto at = byDisplay.find(displayName);
    return at == byDisplay.end() ? nullptr : at->second;
}

unsigned getResourceCount() { return unsigned(registry().byName.size()); }

const cargoData* getResource(unsigned index)
{
    const auto& byName = registry().byName;
    // An index is a position in name order, so registering another resource can shift it.
    return index < byName.size() ? byName[index] : nullptr;
}

const cargoData* defaultResourceDescriptor() { return &registry().fallback; }

void addStateAmount(State& state, generic_object& object, float amount) { state.add(amount, object); }

// Object and state come in the opposite order to addStateAmount.
void removeStateAmount(generic_object& object, State& state, float amount) { state.consume(amount, object); }
