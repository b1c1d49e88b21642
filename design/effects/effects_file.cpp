// The Effects file reader: one definition per Name line, its values and its event keys.
#include "design/effects/effects_file.h"

#include "design/effects/effect.h"
#include "design/effects/effect_registry.h"
#include "foundation/key_value_lines.h"
#include "foundation/log.h"
#include "foundation/text_file.h"
#include "foundation/tokenizer.h"

namespace {

// Each line is applied in reading order to one current effect: a Name line registers and selects
// it, and the keys below it fill it in until the next Name. Event keys set a bit in the effect's
// mask and pass their text on to be bound. Script bindings take the values declared so far, so a
// Value line has to stand above the events that use it. A bad line is logged and reading goes on
// with the next.
struct EventKey {
    const wchar_t* key;
    effect_generic::Slot slot;
    EffectEventBit bit;
};

// Each row must pair the slot and the bit of the same event: readKey sets the bit in the mask and
// binds the text into calls[slot]. OnOwnerChange has no row because its text goes to a parser of
// its own, which takes no slot.
const EventKey eventKeys[] = {
    {L"Tick", effect_generic::Tick_, EFB_Tick},
    {L"Once", effect_generic::Once_, EFB_Once},
    {L"OnActive", effect_generic::OnActive_, EFB_OnActive},
    {L"OnDeactive", effect_generic::OnDeactive_, EFB_OnDeactive},
    {L"OnConstruct", effect_generic::OnConstruct_, EFB_OnConstruct},
    {L"OnDestruct", effect_generic::OnDestruct_, EFB_OnDestruct},
    {L"OnDamage", effect_generic::OnDamage_, EFB_OnDamage},
    {L"OnGlobalDamage", effect_generic::OnGlobalDamage_, EFB_OnGlobalDamage},
};

const EventKey* findEventKey(const std::wstring& key)
{
    for (const EventKey& entry : eventKeys)
        if (key == entry.key)
            return &entry;
    return nullptr;
}

void declareValue(const char* file, int line, effect_generic& effect, const std::wstring& name)
{
    // The limit is tested before the name, so once the list is full even a repeated name is
    // reported as E002, not E001.
    if (effect.valueNames.size() >= size_t(maxEffectValues)) {
        logDataError(file, line, "E002", "Effects may only have a max of %i values\n Value \"%ls\" ignored\n",
                     maxEffectValues, name.c_str());
        return;
    }
    if (findEffectValueIndex(&effect, name) >= 0) {
        logDataError(file, line, "E001", "Value names must be unique within effects\n Duplicate Value \"%ls\" ignored\n",
                     name.c_str());
        return;
    }
    effect.valueNames.push_back(name);
}

// One key of the current effect.
void readKey(const char* file, int line, effect_generic& effect, const std::wstring& key, const std::wstring& value)
{
    if (key == L"Value") {
        declareValue(file, line, effect, value);
    } else if (const EventKey* event = findEventKey(key)) {
        // The bit is set before the text is parsed and does not depend on the outcome, as the
        // parser returns nothing.
        effect.eventMask |= event->bit;
        parseEffectFunction(file, line, effect.calls[event->slot], effect, value);
    } else if (key == L"OnOwnerChange") {
        effect.eventMask |= EFB_OnOwnerChange;
        parseOwnerChangeFunction(file, line, effect, value);
    } else {
        logDataWarning(file, line, "E010", "Unrecognized Key \"%ls\"\n", key.c_str());
    }
}

} // namespace

void loadEffectsFile(const std::string& path)
{
    KeyValueFile lines;
    if (!lines.read(path)) {
        logError("Failed to load effect file: Bad File \"%s\"\n", path.c_str());
        return;
    }
    logInfo("Loading effects: %s\n", path.c_str());
    // Null until the first Name line and again after a refused one. Keys met meanwhile log E011
    // instead of changing the effect before them.
    effect_generic* current = nullptr;
    lines.forEachLine([&](const KeyValueLine& l) {
        if (!l.keyed)
            logDataWarning(l.file, l.line, "E012", "Line wasn't a Key:Value pair\n");
        else if (l.key == L"Name")
            current = registerEffect(l.value); // a name already taken leaves no current effect
        else if (!current)
            logDataError(l.file, l.line, "E011", "No effect declared, Key \"%ls\" ignored\n", l.key.c_str());
        else
            readKey(l.file, l.line, *current, l.key, l.value);
    });
}
