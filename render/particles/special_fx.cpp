// The special effects file: "PlanetExplosion" and "StarExplosion", each a system name and a duration.
#include "render/particles/special_fx.h"

#include <vector>

#include "foundation/log.h"
#include "foundation/string_helpers.h"
#include "foundation/text_file.h"
#include "foundation/tokenizer.h"

SpecialEffects specialEffects;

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
    std::vector<NumberedLine> lines;
    if (path.empty() || !readTextLinesNumbered(path, TEXT_TRIM | TEXT_CUT_COMMENTS, lines)) {
        logError("Unable to open Special FX descriptor file '%s'\n", path.c_str());
        return;
    }
    for (const NumberedLine& l : lines) {
        std::wstring key, value;
        if (!splitKeyValue(l.text, key, value))
            continue;
        if (key == L"PlanetExplosion")
            setEffect(specialEffects.planetExplosion, value, 3.f, path.c_str(), l.line);
        else if (key == L"StarExplosion")
            setEffect(specialEffects.starExplosion, value, 15.f, path.c_str(), l.line);
        else
            logDataError(path.c_str(), l.line, "FX001", "Unrecognized key '%ls'", key.c_str());
    }
}
