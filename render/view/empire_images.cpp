// The empire image lists: loading and unloading their files, drawing an image, and their lookups.
#include "render/view/empire_images.h"

#include <irrlicht/irrlicht.h>

#include "app/data_discovery.h"
#include "empire/empire_registry.h"
#include "foundation/key_value_lines.h"
#include "foundation/skipped_lines.h"
#include "foundation/text_convert.h"
#include "foundation/tokenizer.h"
#include "render/render_state.h"

namespace {

EmpireImageList flags, portraits, backgrounds;

enum class ImageKey { name, colour };

// The driver's texture for the path, with a reference of the list's own: the driver's cache is shared, so an
// unload drops this reference instead of removing the texture from under other users.
irr::video::ITexture* holdTexture(const std::wstring& path)
{
    irr::video::IVideoDriver* driver = renderState.device.driver;
    if (!driver)
        return nullptr;
    // UTF-8, as every path here: a name beyond Latin-1 must not lose its high bits.
    irr::video::ITexture* texture = driver->getTexture(resolveDataPath(toNarrow(path)).c_str());
    if (texture)
        texture->grab();
    return texture;
}

void loadList(EmpireImageList& list, const std::string& path, ImageKey key)
{
    KeyValueFile lines;
    if (!lines.read(path)) {
        reportUnreadableFile(path, "EI002", "the empires go without these images");
        return;
    }
    const std::vector<uint32_t> colours = key == ImageKey::colour ? empirePoolColorsInFileOrder()
                                                                  : std::vector<uint32_t>();
    size_t keyed = 0; // background lines that split: a line without ':' uses up no colour
    SkippedLines skipped(path, "EI001"); // random bytes or another kind of file: one line, not silence
    lines.forEachLine([&](const KeyValueLine& line) {
        const std::wstring& name = line.key;
        const std::wstring& image = line.value;
        // An empty name is allowed (the entry is kept unnamed); control characters are junk, not a name.
        if (!line.keyed || (!name.empty() && !isNameText(name)) || !isNameText(image, 260)) {
            skipped.skip(line.line);
            return;
        }
        auto entry = std::make_unique<empireImage>();
        entry->name = name;
        entry->texture = holdTexture(image);
        if (key == ImageKey::name)
            list.byName[name] = entry.get();
        else
            list.byColour[keyed < colours.size() ? colours[keyed] : 0u] = entry.get();
        ++keyed;
        list.entries.push_back(std::move(entry));
    });
    skipped.report("'name: image' lines");
}

void unloadList(EmpireImageList& list)
{
    for (const auto& entry : list.entries)
        if (entry->texture)
            entry->texture->drop();
    list.entries.clear();
    list.byName.clear();
    list.byColour.clear();
}

} // namespace

const EmpireImageList& empireFlags() { return flags; }
const EmpireImageList& empirePortraits() { return portraits; }
const EmpireImageList& empireBackgrounds() { return backgrounds; }

void loadEmpireFlags(const std::string& path) { loadList(flags, path, ImageKey::name); }
void loadEmpirePortraits(const std::string& path) { loadList(portraits, path, ImageKey::name); }
void loadEmpireBackgrounds(const std::string& path) { loadList(backgrounds, path, ImageKey::colour); }
void unloadEmpireFlags() { unloadList(flags); }
void unloadEmpirePortraits() { unloadList(portraits); }
void unloadEmpireBackgrounds() { unloadList(backgrounds); }

void loadEmpireImageLists()
{
    unloadEmpireImageLists();
    loadEmpireFlags(resolveDataPath("Game Data/EmpireFlags.txt"));
    loadEmpirePortraits(resolveDataPath("Game Data/EmpirePortraits.txt"));
    loadEmpireBackgrounds(resolveDataPath("Game Data/EmpireBackgrounds.txt"));
}

void unloadEmpireImageLists()
{
    unloadEmpireFlags();
    unloadEmpirePortraits();
    unloadEmpireBackgrounds();
}

void drawEmpireImage(const empireImage* image, const irr::core::recti& destination, const irr::core::recti& clip,
                     irr::video::SColor colour)
{
    if (!image || !image->texture || !renderState.device.driver)
        return;
    const irr::core::dimension2du size = image->texture->getOriginalSize();
    const irr::core::recti source(0, 0, irr::s32(size.Width), irr::s32(size.Height));
    const irr::video::SColor corners[4] = {colour, colour, colour, colour};
    renderState.device.driver->draw2DImage(image->texture, destination, source, &clip, corners, true);
}

const empireImage* findEmpireBackground(uint32_t colour)
{
    const auto found = backgrounds.byColour.find(colour);
    if (found != backgrounds.byColour.end())
        return found->second;
    return backgrounds.entries.empty() ? nullptr : backgrounds.entries.front().get();
}

unsigned getFlagCount() { return unsigned(flags.entries.size()); }
unsigned getPortraitCount() { return unsigned(portraits.entries.size()); }
unsigned getBackgroundCount() { return unsigned(backgrounds.entries.size()); }

int getBackgroundID(uint32_t colour)
{
    const auto found = backgrounds.byColour.find(colour);
    if (found == backgrounds.byColour.end())
        return -1;
    for (size_t i = 0; i < backgrounds.entries.size(); ++i)
        if (backgrounds.entries[i].get() == found->second)
            return int(i);
    return -1;
}
