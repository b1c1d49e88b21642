// Rich text with the TrueType font on the null driver: laying out a long marked-up text, and a chat log that lays
// everything out again for each line appended.
#include <benchmark/benchmark.h>

#include <irrlicht/irrlicht.h>

#include <string>

#include "gui/IGUIExtendedText.h"
#include "gui/ttf_font.h"

namespace {

const char* const sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct TextDevice {
    TextDevice() : device(irr::createDevice(irr::video::EDT_NULL, {1280, 1024}))
    {
        font = createTTFont(device->getGUIEnvironment(), sans, 12);
        if (font)
            device->getGUIEnvironment()->getSkin()->setFont(font);
    }
    ~TextDevice()
    {
        if (font)
            font->drop();
        device->drop();
    }
    irr::gui::IGUIEnvironment* gui() const { return device->getGUIEnvironment(); }
    irr::IrrlichtDevice* device;
    irr::gui::IGUIFont* font = nullptr;
};

// A message log's worth of markup: colours, links of each kind, tabs, alignment, a line now and then.
std::wstring markup(std::size_t atLeast)
{
    const wchar_t* lines[] = {
        L"#c:green##link:h:qv-ss:101#Unlocked: Ion Cannon Mk II#link##c#\n",
        L"#link:o4711#Aldebaran IV#link# was colonised by #c:ff8040#the Vask Hegemony#c#.\n",
        L"#c:red##link:o982#Fort Kessel#link# has fallen; 14 ships lost in the #c:orange#Tarsis#c# system.#c#\n",
        L"#a:c##c:yellow#Research#c##a:l##tab#Shields level 4 reached after 12 minutes.\n",
        L"Visit #c:link##link:u:https://example.org/help#https://example.org/help#link##c# for help##1.\n",
        L"#hline:2##link:h:emp:3#Contact with the Drell Union#link#, a #c:8fc0#wary#c# people.\n",
    };
    std::wstring text;
    for (std::size_t i = 0; text.size() < atLeast; ++i)
        text += lines[i % (sizeof lines / sizeof *lines)];
    return text;
}

void BM_LayOut10KBMarkup(benchmark::State& state)
{
    TextDevice null;
    if (!null.font) {
        state.SkipWithError("DejaVu Sans did not load (fonts-dejavu-core)");
        return;
    }
    irr::gui::IGUIExtendedText* text = irr::gui::createExtendedText(null.gui(), nullptr, {0, 0, 600, 20});
    const std::wstring source = markup(10 * 1024);
    text->setText(source.c_str()); // the glyphs are cached once
    for (auto _ : state)
        text->setText(source.c_str());
    state.SetBytesProcessed(state.iterations() * irr::s64(source.size()));
    state.counters["lines"] = text->getLineCount();
    state.counters["links"] = text->getLinkCount();
}
BENCHMARK(BM_LayOut10KBMarkup)->Unit(benchmark::kMillisecond);

// 1,000 chat lines appended one by one, each a full layout of the whole log.
void BM_AppendChatLines(benchmark::State& state)
{
    TextDevice null;
    if (!null.font) {
        state.SkipWithError("DejaVu Sans did not load (fonts-dejavu-core)");
        return;
    }
    const wchar_t* chat[] = {
        L"#c:link#Vega#c#: fleet of 12 cruisers moving to ##Sol, eta 40s",
        L"#c:link#Ren\u00e9e#c#: ok, I'll hold the gate \u2014 need fuel! #c:link##link:u:example.org#example.org#link##c#",
        L"#c:link#Mika#c#: gg, trade 200 metals for 150 electronics?",
    };
    for (auto _ : state) {
        irr::gui::IGUIExtendedText* text = irr::gui::createExtendedText(null.gui(), nullptr, {0, 0, 600, 20});
        std::wstring log;
        for (int i = 0; i < 1000; ++i) {
            if (!log.empty())
                log += L"#r#\n";
            log += chat[i % 3];
            text->setText(log.c_str());
        }
        text->remove();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_AppendChatLines)->Unit(benchmark::kMillisecond)->Iterations(1);

}

BENCHMARK_MAIN();
