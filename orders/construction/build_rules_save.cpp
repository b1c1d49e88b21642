// The records of planet build rules and lists: each rule's fields after its kind, and reading them back.
#include <angelscript.h>

#include <memory>

#include "design/subsystem_def.h"
#include "foundation/save_encodings.h"
#include "foundation/save_file.h"
#include "orders/construction/internal/build_rules.h"
#include "script/function_hook.h"
#include "script/script_engines.h"
#include "script/script_state.h"

namespace {
// The highest kind that readRule has a case for. readBuildList tests against it before calling
// readRule, which keeps a null rule out of the list; build_list::evaluate and save call through
// each entry without a null test. A new kind needs its case and this number raised together.
constexpr uint32_t lastRuleKind = 9;
// The smallest record of a weighted item (id and weight) and of a listed definition (id).
constexpr uint64_t weightedItemBytes = 8;
constexpr uint64_t definitionIdBytes = 4;

// A null definition still writes an id, 0, so the fields after it keep their place in the record.
void writeDefinition(const SubSystemDef* definition, SaveFileWriter& out)
{
    out.write(uint32_t(definition ? definition->ID : 0));
}

// Null when the id names no definition.
const SubSystemDef* readDefinition(SaveFileReader& in) { return findSubSystemDefByID(in.read<uint32_t>()); }

// For rules that make no sense without their structure: one unknown id gives up the whole list.
// The weighted, removal and replacement rules use readDefinition instead and live with a null.
const SubSystemDef* readRequiredDefinition(SaveFileReader& in)
{
    const SubSystemDef* definition = readDefinition(in);
    if (!definition)
        throw SaveFileError(5, "Invalid Sub System id");
    return definition;
}

bool readFlag(SaveFileReader& in) { return readSaveByte(in) != 0; }

// Gives "module::name", the text that findRuleFunction parses on loading. A function pointer means
// nothing in a later run, so the hook is saved by name.
std::string functionText(AngelScript::asIScriptFunction* function)
{
    if (!function || !function->GetModuleName())
        return {};
    return std::string(function->GetModuleName()) + "::" + function->GetName();
}

// A script rule's hook, looked up again; null (silently) when it is gone.
AngelScript::asIScriptFunction* findRuleFunction(const std::string& text)
{
    FunctionHook hook;
    hook.parse(text.c_str());
    return scriptState.serverEngine && hook.valid ? hook.getFunctionId("bool", scriptState.serverEngine, "(Planet@)") : nullptr;
}

// Fills the items directly rather than through add(), so weights and total come back as saved. An
// item whose definition is gone stays as null and keeps its share of the draw: with weights 2 and
// 3 and the first one unknown, draws 0 and 1 of 0 to 4 build nothing, and the second item's odds
// do not change.
std::unique_ptr<build_rule> readWeighted(SaveFileReader& in)
{
    auto rule = std::make_unique<bp_build_rand>();
    const uint32_t count = in.read<uint32_t>();
    // Asked before the reserve, so that a damaged count is checked against the data first. The
    // product is taken in 64 bits: 536870912 items times 8 would wrap to 0 in 32.
    in.requireBytes(uint64_t(count) * weightedItemBytes);
    rule->items.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const SubSystemDef* definition = readDefinition(in);
        rule->items.push_back({definition, in.read<uint32_t>()});
    }
    rule->totalWeight = in.read<uint32_t>();
    return rule;
}

// Goes through add() because the definitions are sorted by address, which differs from run to run;
// the saved order would not serve the binary search in evaluate. Unknown ids are dropped.
std::unique_ptr<build_rule> readRemoval(SaveFileReader& in)
{
    auto rule = std::make_unique<bp_remove_rand>();
    const unsigned count = in.read<uint16_t>();
    in.requireBytes(count * definitionIdBytes);
    for (unsigned i = 0; i < count; ++i)
        if (const SubSystemDef* definition = readDefinition(in))
            rule->add(definition);
    return rule;
}

std::unique_ptr<build_rule> readReplacement(SaveFileReader& in)
{
    const SubSystemDef* with = readDefinition(in);
    const SubSystemDef* replace = readDefinition(in);
    const std::wstring* resource = readCommonStringRef(in);
    const float level = in.read<float>();
    // Read in its own statement because C++ leaves the order of evaluating arguments open. With
    // both flags read inside the call, low and percent could change places.
    const bool low = readFlag(in);
    return std::make_unique<bp_replace_when_useless>(with, replace, resource, level, low, readFlag(in));
}

// The percent flag is last in the record though first in the constructor, so the other fields are
// read into locals beforehand.
std::unique_ptr<build_rule> readNeeded(SaveFileReader& in)
{
    const SubSystemDef* definition = readRequiredDefinition(in);
    const std::wstring* resource = readCommonStringRef(in);
    const float threshold = in.read<float>();
    return std::make_unique<bp_build_when_needed>(readFlag(in), threshold, definition, resource);
}

// The rule of that kind with its fields, or null for a kind the game does not know (nothing more is read).
std::unique_ptr<build_rule> readRule(uint32_t kind, SaveFileReader& in)
{
    // The case numbers are the values of each class's kind(), as written by build_rule::save.
    // Renumbering one would make existing records load as another rule.
    switch (kind) {
    case 0:
        return std::make_unique<bp_wait_for_empty_queue>();
    case 1: {
        const SubSystemDef* definition = readRequiredDefinition(in);
        return std::make_unique<bp_build_n>(definition, in.read<uint32_t>());
    }
    case 2: {
        const SubSystemDef* definition = readRequiredDefinition(in);
        return std::make_unique<bp_build_per_n>(definition, in.read<uint32_t>());
    }
    case 3:
        return readNeeded(in);
    case 4:
        return readReplacement(in);
    case 5:
        return readWeighted(in);
    case 6:
        return std::make_unique<bp_rebuild_rand>(in.read<float>());
    case 7: {
        // The tag comes before the definition here, the reverse of the constructor's order, to
        // match bp_build_special::saveFields.
        const std::wstring* tag = readCommonStringRef(in);
        return std::make_unique<bp_build_special>(readRequiredDefinition(in), tag);
    }
    case 8:
        return readRemoval(in);
    case 9: {
        std::string text;
        readSaveStringNarrow(text, in);
        // A rule whose function is not found still joins the list with a null function; its
        // evaluate then answers false and the list goes on to the next rule.
        return std::make_unique<bp_scripted>(findRuleFunction(text));
    }
    default:
        return nullptr;
    }
}
} // namespace

// The kind goes first, in 32 bits, because readBuildList needs it to choose how the fields are
// read. A rule without fields, such as kind 0, writes nothing more.
void build_rule::save(SaveFileWriter& out) const
{
    out.write(uint32_t(kind()));
    saveFields(out);
}

void bp_build_n::saveFields(SaveFileWriter& out) const
{
    writeDefinition(definition, out);
    out.write(uint32_t(n));
}

void bp_build_per_n::saveFields(SaveFileWriter& out) const
{
    writeDefinition(definition, out);
    out.write(uint32_t(per));
}

void bp_build_when_needed::saveFields(SaveFileWriter& out) const
{
    writeDefinition(definition, out);
    // A null resource is written as an empty text, since the reader expects the field in every
    // record.
    writeCommonStringRef(resource ? *resource : std::wstring(), out);
    out.write(threshold);
    writeSaveByte(percent ? 1 : 0, out);
}

void bp_replace_when_useless::saveFields(SaveFileWriter& out) const
{
    writeDefinition(with, out);
    writeDefinition(replace, out);
    writeCommonStringRef(resource ? *resource : std::wstring(), out);
    out.write(level);
    writeSaveByte(low ? 1 : 0, out);
    writeSaveByte(percent ? 1 : 0, out);
}

void bp_build_rand::saveFields(SaveFileWriter& out) const
{
    out.write(uint32_t(items.size()));
    for (const buildWithWeight& item : items) {
        writeDefinition(item.definition, out);
        out.write(uint32_t(item.weight));
    }
    out.write(uint32_t(totalWeight));
}

void bp_rebuild_rand::saveFields(SaveFileWriter& out) const { out.write(levelThreshold); }

void bp_build_special::saveFields(SaveFileWriter& out) const
{
    writeCommonStringRef(tag ? *tag : std::wstring(), out);
    writeDefinition(definition, out);
}

void bp_remove_rand::saveFields(SaveFileWriter& out) const
{
    out.write(uint16_t(definitions.size()));
    for (const SubSystemDef* definition : definitions)
        writeDefinition(definition, out);
}

void bp_scripted::saveFields(SaveFileWriter& out) const { writeSaveStringNarrow(functionText(function), out); }

void build_list::save(SaveFileWriter& out) const
{
    out.write(uint16_t(rules.size()));
    for (const auto& rule : rules)
        rule->save(out);
}

// The list is held by a unique_ptr while reading, so an exception from a rule frees what was read
// so far. On success the caller takes ownership.
build_list* readBuildList(SaveFileReader& in)
{
    auto list = std::make_unique<build_list>();
    for (unsigned count = in.read<uint16_t>(); count > 0; --count) {
        const uint32_t kind = in.read<uint32_t>();
        if (kind > lastRuleKind)
            continue;
        list->rules.push_back(readRule(kind, in));
    }
    return list.release();
}

namespace {
class OrdersBuildListReader : public BuildListReader {
public:
    build_priorities* read(SaveFileReader& in) override { return readBuildList(in); }
    build_priorities* makeEmpty() override { return new build_list(); }
};
} // namespace

void installBuildListReader()
{
    // Static because install is given its address, which must outlive this call.
    static OrdersBuildListReader reader;
    buildListReader.install(&reader);
}
