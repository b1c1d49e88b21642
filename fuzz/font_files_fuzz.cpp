// Feeds arbitrary bytes to the font list reader as a damaged or hostile "fonts/fonts.xml" would reach it, and to the
// TrueType reader as a font file: whatever the bytes, a font that cannot be read is left out with its line, never a
// crash, a read past the bytes or an allocation sized by a number from the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include <irrlicht/irrlicht.h>

#include "app/fonts.h"
#include "gui/gui_library.h"
#include "gui/ttf_font.h"

#include <stdlib.h>

namespace {

struct World {
    irr::IrrlichtDevice* device = nullptr;
    std::string listPath, fontPath;
};

World& world()
{
    static World w = [] {
        World made;
        registerGuiLibrary(); // the shell's TrueType fonts
        irr::SIrrlichtCreationParameters parameters;
        parameters.DriverType = irr::video::EDT_NULL;
        parameters.LoggingLevel = irr::ELL_NONE;
        made.device = irr::createDeviceEx(parameters);
        char folder[] = "/tmp/qv-font-fuzz-XXXXXX";
        if (!made.device || !mkdtemp(folder))
            std::abort();
        made.listPath = std::string(folder) + "/fonts.xml";
        made.fontPath = std::string(folder) + "/face.ttf";
        return made;
    }();
    return w;
}

void write(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                  std::streamsize(size));
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    World& w = world();
    irr::gui::IGUIEnvironment* environment = w.device->getGUIEnvironment();
    write(w.listPath, data, size);
    loadFonts(environment, w.listPath);
    releaseFonts();
    // The same bytes as a font file, at a few sizes.
    write(w.fontPath, data, size);
    for (int pixels : {1, 12, 200})
        if (irr::gui::IGUIFont* font = createTTFont(environment, w.fontPath, pixels)) {
            font->draw(L"Quorvane \u00e9\u4e2d", {0, 0, 200, 40}, irr::video::SColor(0xFFFFFFFF));
            font->drop();
        }
    return 0;
}
