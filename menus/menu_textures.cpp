// The main menu's textures in the graphics resource registry.
#include "menus/internal/menu_textures.h"

#include <irrlicht/IFileSystem.h>
#include <irrlicht/IGUISpriteBank.h>
#include <irrlicht/ITexture.h>

#include "foundation/text_convert.h"
#include "render/render_state.h"
#include "render/resources/resource_registry.h"
#include "render/resources/sprite_banks.h"

// Loads image files into the shared texture registry under a name, and cuts such an image into the
// tiles of a sprite bank. A file that does not exist or does not load leaves the registry
// unchanged and yields false. The sprite bank function registers its image first and then looks it
// up under the same name.
bool registerMenuTexture(const std::wstring& name, const std::string& path)
{
    if (!renderState.device.fileSystem || !renderState.device.fileSystem->existFile(path.c_str()))
        return false;
    irr::video::ITexture* texture = loadTextureWithinBudget(path);
    if (!texture)
        return false;
    renderState.resources.textures.insertOrFind(name) = texture;
    return true;
}

void addMenuSpriteBank(const char* name, const std::string& path, int width, int height)
{
    // The image is registered under its path, so the registry removes it with the rest at the menu's exit.
    if (width <= 0 || height <= 0 || !registerMenuTexture(toWide(path), path))
        return;
    irr::video::ITexture* texture = *renderState.resources.textures.find(toWide(path));
    irr::gui::IGUISpriteBank* bank = createSpriteBank(name);
    if (!bank)
        return;
    bank->addTexture(texture);
    const irr::core::dimension2du size = texture->getOriginalSize();
    const irr::u32 textureIndex = bank->getTextureCount() - 1;
    // Goes down each column in turn and takes whole tiles only: a 70 by 64 image with 32 by 32
    // tiles gives four sprites, the second below the first, and the last 6 pixels of width are
    // left out.
    for (irr::s32 x = 0; x + width <= irr::s32(size.Width); x += width) {
        for (irr::s32 y = 0; y + height <= irr::s32(size.Height); y += height) {
            bank->getPositions().push_back({x, y, x + width, y + height});
            irr::gui::SGUISprite sprite;
            sprite.frameTime = 0;
            sprite.Frames.push_back({textureIndex, bank->getPositions().size() - 1});
            bank->getSprites().push_back(sprite);
        }
    }
}
