// The options window's value rules that need no window: offered sizes, number texts, zoom presets, rate steps.
#pragma once
#include <string>
#include <vector>

struct WindowSize {
    int width = 0;
    int height = 0;
    bool operator==(const WindowSize&) const = default;
};

// The fixed sizes that fit the desktop, then the desktop size itself, each once.
std::vector<WindowSize> offeredWindowSizes(WindowSize desktop);
// "<w>x<h>".
std::wstring windowSizeText(WindowSize size);

// The value with that many decimals, as printf's "%0.<decimals>f" in the "C" locale.
std::string fixedText(int decimals, float value);
// The autosave interval as the Game page shows it: "%0.6f" without zeros at either end and without a trailing
// point (5 -> "5", 2.5 -> "2.5", 0.5 -> ".5", 0 -> "").
std::string autosaveText(float minutes);

// The zoom box's presets, index 1 to 5 (index 0 is "custom").
struct ZoomPreset {
    float normal;
    float inverted;
};
inline constexpr ZoomPreset zoomPresets[5] = {{0.95f, 1.1f}, {0.9f, 1.3f}, {0.8f, 1.5f}, {0.6f, 1.7f}, {0.4f, 1.8f}};
// The box index showing `value`: 1 to 5 for a preset's value (either of the pair), 0 otherwise.
int zoomPresetIndex(float value);
// Choosing preset `index` (1 to 5) keeps the direction of the old value (1 or more: inverted).
float zoomForPreset(int index, float old);
// The other value of a preset's pair; any other value becomes 0.8.
float zoomInverted(float value);

// A camera rate shown on a scroll bar of 1 to 100 steps.
int ratePosition(float value, float step);
// The value for a scroll position, with the sign of the old value (positive for 0).
float rateForPosition(int position, float step, float old);
