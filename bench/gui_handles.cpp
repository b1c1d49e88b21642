// What a script handle on a GUI element costs: a counted copy (the registry lock and its map look-up, then the
// engine's grab or drop) against the engine's plain grab and drop, with few and with many registered elements.
#include <benchmark/benchmark.h>

#include <irrlicht/irrlicht.h>

#include <vector>

#include "script_client/gui_handles.h"

namespace {

// A null-driver GUI with `registered` elements made as script factories make them; the first one is measured.
struct HandleGui {
    explicit HandleGui(int registered)
    {
        irr::SIrrlichtCreationParameters parameters;
        parameters.DriverType = irr::video::EDT_NULL;
        parameters.LoggingLevel = irr::ELL_NONE;
        device = irr::createDeviceEx(parameters);
        for (int i = 0; i < registered; ++i)
            elements.push_back(
                adoptScriptElement(device->getGUIEnvironment()->addStaticText(L"", {0, 0, 1, 1}), false));
    }
    ~HandleGui()
    {
        for (irr::gui::IGUIElement* element : elements)
            guiElementRelease(element);
        device->drop();
    }
    irr::IrrlichtDevice* device;
    std::vector<irr::gui::IGUIElement*> elements;
};

// One script handle copy and its release, as the engine calls the behaviours when a script copies a handle.
void BM_ScriptHandleCopy(benchmark::State& state)
{
    HandleGui gui(int(state.range(0)));
    irr::gui::IGUIElement* element = gui.elements.front();
    for (auto _ : state) {
        guiElementAddRef(element);
        guiElementRelease(element);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ScriptHandleCopy)->Arg(1)->Arg(1000);

void BM_EngineGrabDrop(benchmark::State& state)
{
    HandleGui gui(1);
    irr::gui::IGUIElement* element = gui.elements.front();
    for (auto _ : state) {
        element->grab();
        benchmark::ClobberMemory();
        element->drop();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EngineGrabDrop);

} // namespace

BENCHMARK_MAIN();
