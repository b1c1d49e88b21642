// The skin atlas: named pieces of one texture ("Game Data/skin.txt") that cover any rectangle of the screen, kept
// in one table by name. Buttons, windows, frames and scripts look them up and let them draw themselves.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <irrlicht/SColor.h>
#include <irrlicht/irrString.h>
#include <irrlicht/rect.h>


class ISkinPainter;

namespace irr::video {
class ITexture;
}

namespace Skin {

// What every element is: it draws itself into `rect`, each texture piece tinted by `colour`, clipped by `clip`
// (null: no clip). `index` picks a variant (SkinnedVector) and is passed on by gradients; other kinds ignore it.
// The plain element draws nothing: the default of a name that is not in the table.
class Skinnable {
public:
    virtual ~Skinnable() = default;
    virtual void draw(irr::core::recti rect, irr::video::SColor colour, const irr::core::recti* clip, int index) const;

    irr::video::ITexture* texture = nullptr; // not owned (the driver's cache); null: the image kinds draw nothing
};

// A nine-piece frame: corners at their size, edges and centre stretched or tiled, the last tile cut.
class SkinnedArea : public Skinnable {
public:
    void draw(irr::core::recti rect, irr::video::SColor colour, const irr::core::recti* clip, int index) const override;

    irr::core::recti source;
    unsigned border = 0;
    bool fillCentre = false, stretchX = false, stretchY = false;
};

// A horizontal strip: two caps at their source height, the middle over the destination's height.
class SkinnedHoriz : public Skinnable {
public:
    void draw(irr::core::recti rect, irr::video::SColor colour, const irr::core::recti* clip, int index) const override;

    bool stretch = true;
    irr::core::recti startCap, middle, endCap;
};

// The same turned by a quarter.
class SkinnedVert : public Skinnable {
public:
    void draw(irr::core::recti rect, irr::video::SColor colour, const irr::core::recti* clip, int index) const override;

    bool stretch = true;
    irr::core::recti startCap, middle, endCap;
};

class SkinnedImage : public Skinnable {
public:
    void draw(irr::core::recti rect, irr::video::SColor colour, const irr::core::recti* clip, int index) const override;

    irr::core::recti source;
};

// A window made of three other elements of the table (not owned; any may be null): background, body, title on top.
class SkinnedWindow : public Skinnable {
public:
    void draw(irr::core::recti rect, irr::video::SColor colour, const irr::core::recti* clip, int index) const override;

    const Skinnable* title = nullptr;
    const Skinnable* body = nullptr;
    const Skinnable* background = nullptr;
    int titleHeight = 0, bodyTop = 0, backgroundInset = 0;
};

// Variants: the item at the index draws (buttons: 0 normal, 1 alpha flag on, 2 pressed). Items are not owned.
class SkinnedVector : public Skinnable {
public:
    void draw(irr::core::recti rect, irr::video::SColor colour, const irr::core::recti* clip, int index) const override;

    std::vector<const Skinnable*> items;
};

// An optional base element, then a four-colour rectangle placed by one of five rules (0 to 4).
class SkinnedGradient : public Skinnable {
public:
    void draw(irr::core::recti rect, irr::video::SColor colour, const irr::core::recti* clip, int index) const override;

    const Skinnable* base = nullptr;
    int placement = 0;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    irr::video::SColor colours[4]; // top-left, top-right, bottom-left, bottom-right
};

// Where the elements draw: the video driver in the running program (installGuiSkin sets it), a recorder in tests.
// Null: nothing is drawn. The table keeps the painter.
void setSkinPainter(std::unique_ptr<ISkinPainter> painter);

// Raised by every clearSkins. An element that keeps a skin pointer keeps the generation with it and takes the
// pointer as null once the generation moved on: a window left open across a clear draws nothing instead of
// reading a freed element.
unsigned skinGeneration();

// A pointer into the table that goes null by itself when the table is cleared.
class SkinRef {
public:
    SkinRef() = default;
    SkinRef(const Skinnable* skin) : pointer(skin), generation(skinGeneration()) { }
    const Skinnable* get() const { return generation == skinGeneration() ? pointer : nullptr; }

private:
    const Skinnable* pointer = nullptr;
    unsigned generation = 0;
};

} // namespace Skin

// Null when the name is not in the table.
const Skin::Skinnable* findSkinnable(const irr::core::stringw& name);
// guiState.defaultSkinnable when the name is not in the table.
const Skin::Skinnable* findSkinnableOrDefault(const irr::core::stringw& name);
// Adds the elements of the file to the table. "Material" lines name a material of the resource registry (with
// `useMaterials`) or a texture of its texture list. A missing file changes nothing. Main thread.
void loadSkinFile(const char* path, bool useMaterials);
// Frees every element (replaced ones too) and the default; the table is empty afterwards. Main thread.
void clearSkins();

// The skin of a game session: "Game Data/skin.txt" along the active mod's chain, with materials.
void loadSessionSkin();
// The main menu's: registers "Images/GUI/gui_skin.png" as the texture "gui_skin" and loads the base game's file
// with textures. unloadMenuSkin clears the table again.
void loadMenuSkin();
void unloadMenuSkin();
