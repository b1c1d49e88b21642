// The options window's value rules.
#include "menus/internal/options_values.h"

#include <cmath>
#include <cstdio>

// Converts between stored option values and what the controls show, without keeping any state.
// Zoom presets are numbered from 1, with 0 for a value that matches none. A rate's slider position
// carries only its size, so the way back takes the sign from the old value.
std::vector<WindowSize> offeredWindowSizes(WindowSize desktop)
{
    static constexpr WindowSize fixed[] = {{1024, 768}, {1280, 800}, {1280, 960}, {1280, 1024}, {1366, 768},
        {1440, 900}, {1600, 1200}, {1680, 1050}, {1920, 1080}, {1920, 1200}, {2048, 1152}};
    std::vector<WindowSize> sizes;
    bool desktopAdded = false;
    for (const WindowSize& size : fixed) {
        if (size.width > desktop.width || size.height > desktop.height)
            continue;
        sizes.push_back(size);
        desktopAdded |= size == desktop;
    }
    // A desktop of 2560 by 1440 keeps all the fixed sizes and is appended last; 1920 by 1080 is
    // already listed and is not repeated.
    if (!desktopAdded)
        sizes.push_back(desktop);
    return sizes;
}

std::wstring windowSizeText(WindowSize size)
{
    return std::to_wstring(size.width) + L"x" + std::to_wstring(size.height);
}

std::string fixedText(int decimals, float value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%0.*f", decimals, double(value));
    return text;
}

// Trims zeros at both ends: 10 goes from "10.000000" to "10", 0.5 becomes ".5", and 0 ends as an
// empty text.
std::string autosaveText(float minutes)
{
    std::string text = fixedText(6, minutes);
    const std::size_t first = text.find_first_not_of('0');
    if (first == std::string::npos)
        return {};
    text.erase(0, first);
    text.erase(text.find_last_not_of('0') + 1);
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

int zoomPresetIndex(float value)
{
    for (int i = 0; i < 5; ++i)
        if (value == zoomPresets[i].normal || value == zoomPresets[i].inverted)
            return i + 1;
    return 0;
}

// The index must be 1 to 5; zoomPresetIndex's 0 has no preset. An old value of 1 or more selects
// the inverted variant.
float zoomForPreset(int index, float old)
{
    const ZoomPreset& preset = zoomPresets[index - 1];
    return old >= 1.f ? preset.inverted : preset.normal;
}

float zoomInverted(float value)
{
    for (const ZoomPreset& preset : zoomPresets) {
        if (value == preset.normal)
            return preset.inverted;
        if (value == preset.inverted)
            return preset.normal;
    }
    return 0.8f;
}

int ratePosition(float value, float step)
{
    // With a step of 0.5, -2.5 gives 5, and rateForPosition turns that back into -2.5. Fractions
    // of a step are cut off.
    return int(std::fabs(value) / step);
}

float rateForPosition(int position, float step, float old)
{
    const float magnitude = float(position) * step;
    return old >= 0.f ? magnitude : -magnitude;
}
