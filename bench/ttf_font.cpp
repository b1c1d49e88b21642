// The TrueType font on the null driver: laying out a long text, the glyph cache over chat, a font's cold start.
#include <benchmark/benchmark.h>

#include <irrlicht/irrlicht.h>

#include <string>

#include "gui/IGUITTFont.h"
#include "gui/ttf_font.h"

namespace {

const char* const sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct NullDevice {
    NullDevice() : device(irr::createDevice(irr::video::EDT_NULL)) { }
    ~NullDevice() { device->drop(); }
    irr::gui::IGUIEnvironment* gui() const { return device->getGUIEnvironment(); }
    irr::IrrlichtDevice* device;
};

irr::gui::IGUITTFont* makeFont(irr::gui::IGUIEnvironment* gui, int size)
{
    irr::gui::IGUIFont* font = createTTFont(gui, sans, size);
    return font ? dynamic_cast<irr::gui::IGUITTFont*>(font) : nullptr;
}

// Lines of a chat: mostly ASCII, some accented letters, a few words in other scripts.
std::wstring chat()
{
    const wchar_t* lines[] = {
        L"[12:01] Vega: fleet of 12 cruisers moving to Sol, eta 40s\n",
        L"[12:02] Ren\u00e9e: ok, I'll hold the gate at \u00c6gir \u2014 need fuel!\n",
        L"[12:02] \u041a\u043e\u0441\u0442\u044f: \u0433\u043e\u0442\u043e\u0432\u043e, attacking now\n",
        L"[12:03] Vega: (\u03b1 Centauri) lost 3 frigates; 45% hull on the flagship...\n",
        L"[12:04] Mika: gg \u2013 trade 200 metals for 150 electronics? \u00bfs\u00ed?\n",
    };
    std::wstring text;
    for (int i = 0; i < 8; ++i)
        for (const wchar_t* line : lines)
            text += line;
    return text;
}

void BM_DrawLongText(benchmark::State& state)
{
    NullDevice null;
    irr::gui::IGUITTFont* font = makeFont(null.gui(), 12);
    if (!font) {
        state.SkipWithError("DejaVu Sans did not load (fonts-dejavu-core)");
        return;
    }
    irr::core::stringw text;
    const wchar_t pattern[] = L"The quick brown fox jumps over the lazy dog, 0123456789 times. ";
    while (text.size() < 2000)
        text.append(pattern[text.size() % (sizeof pattern / sizeof *pattern - 1)]);
    font->draw(text, {0, 0, 1000, 1000}, irr::video::SColor(255, 255, 255, 255)); // glyphs loaded once
    for (auto _ : state)
        font->draw(text, {0, 0, 1000, 1000}, irr::video::SColor(255, 255, 255, 255));
    state.SetItemsProcessed(state.iterations() * irr::s64(text.size()));
    state.SetLabel("items are glyphs");
    font->drop();
}
BENCHMARK(BM_DrawLongText)->Name("ttf draw 2000-character text");

// A fresh font measures a chat log: every character is a cache look-up, every first sight of a glyph outside the
// preloaded codes a miss that loads it.
void BM_ChatCacheHitRate(benchmark::State& state)
{
    NullDevice null;
    const std::wstring text = chat();
    double lookups = 0, loads = 0;
    for (auto _ : state) {
        irr::gui::IGUITTFont* font = makeFont(null.gui(), 12);
        if (!font) {
            state.SkipWithError("DejaVu Sans did not load (fonts-dejavu-core)");
            return;
        }
        const irr::u32 preloaded = font->glyphLoads();
        benchmark::DoNotOptimize(font->getDimension(text.c_str()));
        loads += font->glyphLoads() - preloaded;
        lookups += double(text.size());
        font->drop();
    }
    state.counters["hit_rate"] = lookups > 0 ? 1.0 - loads / lookups : 0;
    state.counters["characters"] = double(text.size());
}
BENCHMARK(BM_ChatCacheHitRate)->Name("ttf chat measure, fresh font");

// Making a font: the 127 preloaded glyphs rendered into a page. Another font keeps the face open, so the time is
// the glyphs', not the file's.
void BM_ColdLoad127(benchmark::State& state)
{
    NullDevice null;
    irr::gui::IGUITTFont* keeper = makeFont(null.gui(), 10);
    if (!keeper) {
        state.SkipWithError("DejaVu Sans did not load (fonts-dejavu-core)");
        return;
    }
    for (auto _ : state) {
        irr::gui::IGUITTFont* font = makeFont(null.gui(), 16);
        benchmark::DoNotOptimize(font);
        font->drop();
    }
    keeper->drop();
}
BENCHMARK(BM_ColdLoad127)->Name("ttf cold load of 127 glyphs")->Unit(benchmark::kMicrosecond);

}

BENCHMARK_MAIN();
