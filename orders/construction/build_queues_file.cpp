// The build queues file: named lists of planet build rules, read into an empire's build lists.
#include <irrlicht/IXMLReader.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <sstream>

#include "design/subsystem_def.h"
#include "empire/empire.h"
#include "foundation/common_strings.h"
#include "foundation/log.h"
#include "foundation/text_convert.h"
#include "foundation/xml_files.h"
#include "orders/construction/internal/build_rules.h"
#include "script/function_hook.h"
#include "script/script_engines.h"
#include "script/script_state.h"

namespace {

// Two texts match when they agree up to the end of the shorter one ("f" and "" both match "false").
bool prefixMatch(const std::wstring& a, const wchar_t* b)
{
    const std::wstring other(b);
    const size_t n = std::min(a.size(), other.size());
    return a.compare(0, n, other, 0, n) == 0;
}

// A sign, then a digit or a point and a digit.
bool looksNumeric(std::wstring_view text)
{
    if (!text.empty() && (text[0] == L'-' || text[0] == L'+'))
        text.remove_prefix(1);
    if (!text.empty() && text[0] == L'.')
        text.remove_prefix(1);
    return !text.empty() && text[0] >= L'0' && text[0] <= L'9';
}

class QueueReader {
public:
    QueueReader(irr::io::IXMLReader& source, empire& into, const char* reportFile)
        : xml(source), owner(into), file(reportFile)
    {
    }
    void run();

private:
    std::wstring text(const wchar_t* attribute) const
    {
        const wchar_t* value = xml.getAttributeValue(attribute);
        return value ? value : L"";
    }
    int number(const wchar_t* attribute) const { return xml.getAttributeValueAsInt(attribute); }
    float real(const wchar_t* attribute) const { return xml.getAttributeValueAsFloat(attribute); }
    // The structure the attribute names; an unknown name is reported (a misspelt type would never be built). With
    // no structure loaded at all every name is unknown, which is no fault of this file: then nothing is said.
    const SubSystemDef* definition(const wchar_t* attribute) const
    {
        const std::wstring name = text(attribute);
        const SubSystemDef* found = findSubSystemDef(name);
        if (!found && xml.getAttributeValue(attribute) && getSubSystemDefCount() > 0)
            report("BQ001", "Unknown structure '%ls' in %ls: the rule is skipped", name.c_str(), xml.getNodeName());
        return found;
    }
    // A threshold or level that is no finite number would make its rule act always or never (and the engine's
    // number reader takes "nan" or a word for 0 without a word).
    bool finite(const wchar_t* attribute) const
    {
        const wchar_t* given = xml.getAttributeValue(attribute);
        if (!given || (looksNumeric(given) && std::isfinite(real(attribute))))
            return true;
        report("BQ002", "%ls=\"%ls\" in %ls is no number: the rule is skipped", attribute, text(attribute).c_str(),
               xml.getNodeName());
        return false;
    }
    // One line for the first empire's reading only: every empire reads the same file.
    void report(const char* code, const char* format, ...) const __attribute__((format(printf, 3, 4)));
    const std::wstring* interned(const wchar_t* attribute) const
    {
        const std::wstring value = text(attribute);
        return value.empty() ? nullptr : internCommonString(value);
    }
    void add(std::unique_ptr<build_rule> rule)
    {
        if (list && rule)
            list->rules.push_back(std::move(rule));
    }
    void element(const std::wstring& name);
    void endElement(const std::wstring& name);
    void obsolete();
    void removal();
    void script();

    irr::io::IXMLReader& xml;
    empire& owner;
    const char* file; // null: read silently
    std::unique_ptr<build_list> list;
    std::wstring listName;
    std::unique_ptr<bp_build_rand> weighted; // an open buildRand
    bool inItem = false;
    uint32_t itemWeight = 1;
};

void QueueReader::run()
{
    while (xml.read()) {
        const std::wstring name = xml.getNodeName() ? xml.getNodeName() : L"";
        switch (xml.getNodeType()) {
        case irr::io::EXN_ELEMENT:
            element(name);
            break;
        case irr::io::EXN_ELEMENT_END:
            endElement(name);
            break;
        case irr::io::EXN_TEXT:
            if (inItem && weighted) {
                if (const SubSystemDef* def = findSubSystemDef(xml.getNodeData()))
                    weighted->add(def, itemWeight);
                else if (getSubSystemDefCount() > 0)
                    report("BQ001", "Unknown structure '%ls' in item: the item is skipped", xml.getNodeData());
            }
            break;
        default:
            break;
        }
    }
}

void QueueReader::element(const std::wstring& name)
{
    if (prefixMatch(name, L"queue")) {
        list = std::make_unique<build_list>(); // an unfinished list before it is dropped
        listName = text(L"id");
        return;
    }
    if (!list)
        return; // rules outside a queue mean nothing
    if (prefixMatch(name, L"waitEmpty")) {
        add(std::make_unique<bp_wait_for_empty_queue>());
    } else if (prefixMatch(name, L"buildN")) {
        if (number(L"count") != 0 && definition(L"type"))
            add(std::make_unique<bp_build_n>(definition(L"type"), uint32_t(number(L"count"))));
    } else if (prefixMatch(name, L"buildWhenLow")) {
        if (!text(L"by").empty() && interned(L"res") && definition(L"type") && finite(L"threshold"))
            add(std::make_unique<bp_build_when_needed>(prefixMatch(text(L"by"), L"low_pct"), real(L"threshold"),
                                                       definition(L"type"), interned(L"res")));
    } else if (prefixMatch(name, L"buildPerN")) {
        if (number(L"per") != 0 && definition(L"type"))
            add(std::make_unique<bp_build_per_n>(definition(L"type"), uint32_t(number(L"per"))));
    } else if (prefixMatch(name, L"buildSpecial")) {
        if (interned(L"tag") && definition(L"type"))
            add(std::make_unique<bp_build_special>(definition(L"type"), interned(L"tag")));
    } else if (prefixMatch(name, L"buildRand")) {
        weighted = std::make_unique<bp_build_rand>();
    } else if (prefixMatch(name, L"item")) {
        inItem = true;
        const int weight = xml.getAttributeValue(L"weight") ? number(L"weight") : 1;
        itemWeight = uint32_t(weight);
    } else if (prefixMatch(name, L"obsolete")) {
        obsolete();
    } else if (prefixMatch(name, L"rebuildRand")) {
        if (finite(L"levelThreshold") && real(L"levelThreshold") > 0)
            add(std::make_unique<bp_rebuild_rand>(real(L"levelThreshold")));
    } else if (prefixMatch(name, L"removeRand")) {
        removal();
    } else if (prefixMatch(name, L"script")) {
        script();
    } else {
        report("BQ003", "Unknown rule %ls: it is skipped", name.c_str());
    }
}

void QueueReader::endElement(const std::wstring& name)
{
    if (prefixMatch(name, L"item")) {
        inItem = false;
    } else if (prefixMatch(name, L"buildRand")) {
        if (weighted)
            add(std::move(weighted)); // also a rule that accepted no item: it never builds
        weighted.reset();
    } else if (prefixMatch(name, L"queue") && list) {
        owner.setBuildList(listName, list.release());
    }
}

void QueueReader::obsolete()
{
    const SubSystemDef* with = definition(L"with");
    const SubSystemDef* replace = definition(L"replace");
    const std::wstring* resource = interned(L"res");
    if (!with || !replace || !resource || !finite(L"level"))
        return;
    // "false" (or a prefix of it) clears a flag; any other value, or none, sets it.
    const bool low = !xml.getAttributeValue(L"isLowLevel") || !prefixMatch(text(L"isLowLevel"), L"false");
    const bool percent = !xml.getAttributeValue(L"isPercent") || !prefixMatch(text(L"isPercent"), L"false");
    add(std::make_unique<bp_replace_when_useless>(with, replace, resource, real(L"level"), low, percent));
}

void QueueReader::removal()
{
    const std::wstring names = text(L"remove");
    if (names.empty())
        return;
    auto rule = std::make_unique<bp_remove_rand>();
    std::wstringstream parts(names);
    for (std::wstring part; std::getline(parts, part, L',');)
        if (const SubSystemDef* def = findSubSystemDef(part))
            rule->add(def);
        else if (getSubSystemDefCount() > 0)
            report("BQ001", "Unknown structure '%ls' in removeRand: it is not removed", part.c_str());
    add(std::move(rule));
}

void QueueReader::script()
{
    const std::string call = toNarrow(text(L"call"));
    FunctionHook hook;
    hook.parse(call.c_str());
    AngelScript::asIScriptFunction* function =
        scriptState.serverEngine && hook.valid ? hook.getFunctionId("bool", scriptState.serverEngine, "(Planet@)") : nullptr;
    if (!function) {
        logError("Unable to find 'bool %s(Planet@)'\n", call.c_str());
        return;
    }
    add(std::make_unique<bp_scripted>(function));
}

void QueueReader::report(const char* code, const char* format, ...) const
{
    if (!file)
        return;
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    logDataError(file, xmlElementLine(&xml), code, "%s", text);
}

} // namespace

void loadBuildQueues(irr::io::IXMLReader& xml, empire& owner, const char* reportFile)
{
    QueueReader(xml, owner, reportFile).run();
}
