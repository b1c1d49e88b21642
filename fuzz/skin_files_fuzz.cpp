// Feeds arbitrary bytes to the skin description readers, as a damaged or hostile "skin.txt" or "gui.txt" would reach
// them, then draws every element of the table into a few rectangles: whatever the bytes, reading and drawing may
// only skip lines (with their error lines), never crash, overflow or loop for ever.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <irrlicht/irrlicht.h>

#include "gui/gui_state.h"
#include "gui/skin.h"
#include "gui/skin_elements.h"
#include "gui/skin_painter.h"
#include "render/render_state.h"
#include "render/resources/resource_registry.h"

#include <unistd.h>

namespace {

// Takes every piece and looks at its rectangles, so that a wrapped coordinate is computed, not optimised away.
class CountingPainter : public ISkinPainter {
public:
    void fillRect(irr::video::SColor, const irr::core::recti& rect, const irr::core::recti*) override { note(rect); }
    void drawImage(irr::video::ITexture*, const irr::core::recti& rect, const irr::core::recti*) override
    {
        note(rect);
    }
    void drawSprite(irr::gui::IGUISpriteBank*, unsigned, irr::core::position2di, const irr::core::recti*,
                    irr::video::SColor, unsigned, unsigned, bool) override
    {
    }
    void drawImagePart(irr::video::ITexture*, const irr::core::recti& destination, const irr::core::recti& source,
                       const irr::core::recti*, irr::video::SColor) override
    {
        note(destination);
        note(source);
    }
    void fillGradient(const irr::video::SColor (&)[4], const irr::core::recti& rect, const irr::core::recti*) override
    {
        note(rect);
    }
    long long sum = 0;

private:
    void note(const irr::core::recti& r)
    {
        sum += (long long)r.getWidth() + r.getHeight();
    }
};

struct World {
    irr::IrrlichtDevice* device = nullptr;
    std::string skinPath, guiPath;
};

World& world()
{
    static World w = [] {
        World made;
        irr::SIrrlichtCreationParameters parameters;
        parameters.DriverType = irr::video::EDT_NULL;
        parameters.LoggingLevel = irr::ELL_NONE;
        made.device = irr::createDeviceEx(parameters);
        if (!made.device)
            std::abort();
        initDeviceGlobals(made.device);
        irr::video::IVideoDriver* driver = made.device->getVideoDriver();
        // Material lines name a texture of the registry: "gui_skin", as the menu's skin file does.
        irr::video::ITexture* atlas = driver->addTexture({256, 256}, "gui_skin");
        renderState.resources.textures.insertOrFind(L"gui_skin") = atlas;
        Skin::setSkinPainter(std::make_unique<CountingPainter>());
        char folder[] = "/tmp/qv-skin-fuzz-XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        made.skinPath = std::string(folder) + "/skin.txt";
        made.guiPath = std::string(folder) + "/gui.txt";
        return made;
    }();
    return w;
}

void drawEveryElement()
{
    const irr::core::recti into[] = {{0, 0, 800, 600}, {10, 10, 12, 11}, {-50, -50, 3000, 2000}, {5, 5, 5, 5}};
    const irr::core::recti clip(0, 0, 1024, 768);
    for (const auto& [name, element] : guiState.skinTable)
        for (const irr::core::recti& r : into)
            for (int index : {0, 1, 2, -1})
                element->draw(r, irr::video::SColor(0xFF808080), &clip, index);
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    World& w = world();
    std::ofstream(w.skinPath, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                         std::streamsize(size));
    loadSkinFile(w.skinPath.c_str(), false);
    drawEveryElement();
    clearSkins();
    // The same bytes as the colour file: colours and window-background pieces of the engine's skin.
    std::ofstream(w.guiPath, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                        std::streamsize(size));
    loadGuiSkinFile(w.device->getGUIEnvironment(), w.guiPath.c_str());
    return 0;
}
