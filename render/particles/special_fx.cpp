// The special effects file: "PlanetExplosion" and "StarExplosion", each a system name and a duration.
#include "render/particles/internal/special_fx.h"

#include <vector>

#include "foundation/key_value_lines.h"
#include "foundation/log.h"
#include "foundation/string_helpers.h"
#include "foundation/tokenizer.h"
#include "render/render_state.h"

namespace {

// The value split at every ',' with nothing trimmed: "name, 5" reads a duration of 0 (a blank before the number).
std::vector<std::wstring> rawParts(const std::wstring& value)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    while (true) {
        const size_t comma = value.find(L',', start);
        parts.push_back(value.substr(start, comma == value.npos ? value.npos : comma - start));
        if (comma == value.npos)
            return parts;
        start = comma + 1;
    }
}

// A duration of 0 or less is reported and the effect keeps its previous duration: an explosion that ends before it
// starts would show nothing.
void setEffect(SpecialEffect& effect, const std::wstring& value, float onePartDuration, const char* path, int line)
{
    if (value.empty())
        return; // nothing to split: the setting stays
    const std::vector<std::wstring> parts = rawParts(value);
    if (parts.size() == 1) {
        effect = {parts[0], onePartDuration};
        return;
    }
    effect.name = parts[0];
    const float duration = parseFloat(parts[1]);
    if (duration <= 0)
        logDataError(path, line, "FX002", "Duration '%ls' too short (<= 0 seconds)", parts[1].c_str());
    else
        effect.duration = duration;
}

} // namespace

void loadSpecialFX(const std::string& path)
{
    KeyValueFile lines;
    if (path.empty() || !lines.read(path)) {
        logError("Unable to open Special FX descriptor file '%s'\n", path.c_str());
        return;
    }
    lines.forEachLine([&](const KeyValueLine& l) {
        if (!l.keyed)
            return;
        if (l.key == L"PlanetExplosion")
            setEffect(renderState.specialEffects.planetExplosion, l.value, 3.f, l.file, l.line);
        else if (l.key == L"StarExplosion")
            setEffect(renderState.specialEffects.starExplosion, l.value, 15.f, l.file, l.line);
        else
            logDataError(l.file, l.line, "FX001", "Unrecognized key '%ls'", l.key.c_str());
    });
}
