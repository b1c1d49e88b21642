// The sprite bank registry and our bank class on the engine's sprite bank interface.
#include "render/resources/sprite_banks.h"

#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <map>

#include "render/render_state.h"

using namespace irr;

namespace {

// Keeps GUI sprite banks by name and draws their sprites through the video driver. A sprite is a
// list of frames, and each frame holds two indices, one into the bank's textures and one into its
// rectangles. Drawing picks the frame from the elapsed time, looks up both indices and skips the
// sprite if either leads nowhere. The bank counts a reference for each texture it holds, and the
// registry below owns one reference to each bank until it is cleared.
class CSpriteBank : public gui::IGUISpriteBank {
public:
    ~CSpriteBank() override { clear(); }

    core::array<core::rect<s32>>& getPositions() override { return rectangles; }
    core::array<gui::SGUISprite>& getSprites() override { return sprites; }
    u32 getTextureCount() const override { return textures.size(); }
    video::ITexture* getTexture(u32 index) const override
    {
        return index < textures.size() ? textures[index] : nullptr;
    }

    // Each texture is held by one reference while the bank has it.
    void addTexture(video::ITexture* texture) override
    {
        if (texture)
            texture->grab();
        // A null texture is stored as well, so it takes up an index like any other.
        textures.push_back(texture);
    }
    void setTexture(u32 index, video::ITexture* texture) override
    {
        // Fills the gap with nulls: index 3 on an empty bank makes four slots.
        while (index >= textures.size())
            textures.push_back(nullptr);
        // Grabbed before the old one is dropped: if both are the same texture and the bank holds
        // its last reference, dropping first would destroy it.
        if (texture)
            texture->grab();
        if (textures[index])
            textures[index]->drop();
        textures[index] = texture;
    }
    s32 addTextureAsSprite(video::ITexture* texture) override;
    void clear() override
    {
        for (u32 i = 0; i < textures.size(); ++i)
            if (textures[i])
                textures[i]->drop();
        textures.clear();
        rectangles.clear();
        sprites.clear();
    }

    void draw2DSprite(u32 index, const core::position2di& pos, const core::rect<s32>* clip, const video::SColor& color,
                      u32 starttime, u32 currenttime, bool loop, bool center) override;
    void draw2DSpriteBatch(const core::array<u32>& indices, const core::array<core::position2di>& pos,
                           const core::rect<s32>* clip, const video::SColor& color, u32 starttime, u32 currenttime,
                           bool loop, bool center) override
    {
        // Stops at the end of the shorter array, so an index without a position is not drawn.
        for (u32 i = 0; i < indices.size() && i < pos.size(); ++i)
            draw2DSprite(indices[i], pos[i], clip, color, starttime, currenttime, loop, center);
    }

private:
    const gui::SGUISpriteFrame* frameAt(u32 index, u32 elapsed, bool loop) const;

    core::array<video::ITexture*> textures;
    core::array<core::rect<s32>> rectangles;
    core::array<gui::SGUISprite> sprites;
};

s32 CSpriteBank::addTextureAsSprite(video::ITexture* texture)
{
    if (!texture)
        return -1;
    addTexture(texture);
    const core::dimension2du size = texture->getOriginalSize();
    rectangles.push_back(core::rect<s32>(0, 0, s32(size.Width), s32(size.Height)));
    gui::SGUISprite sprite;
    // Both indices point at the entries just appended, so this must come after the two pushes.
    sprite.Frames.push_back({textures.size() - 1, rectangles.size() - 1});
    sprites.push_back(sprite);
    return s32(sprites.size() - 1);
}

// The frame shown `elapsed` milliseconds into the sprite's animation; the last one once a sprite that does not
// loop has run out.
const gui::SGUISpriteFrame* CSpriteBank::frameAt(u32 index, u32 elapsed, bool loop) const
{
    // The empty check also protects the arithmetic below, where zero frames would mean a modulo by
    // zero or a last index that wraps round.
    if (index >= sprites.size() || sprites[index].Frames.empty())
        return nullptr;
    const gui::SGUISprite& sprite = sprites[index];
    // With 4 frames of 100 ms, 650 ms gives 6: looping shows frame 2, otherwise the last frame, 3.
    // A frame time of 0 stays on frame 0 and avoids the division.
    u32 frame = sprite.frameTime ? elapsed / sprite.frameTime : 0;
    frame = loop ? frame % sprite.Frames.size() : std::min(frame, sprite.Frames.size() - 1);
    return &sprite.Frames[frame];
}

void CSpriteBank::draw2DSprite(u32 index, const core::position2di& pos, const core::rect<s32>* clip,
                               const video::SColor& color, u32 starttime, u32 currenttime, bool loop, bool center)
{
    video::IVideoDriver* driver = renderState.device.driver;
    // Unsigned subtraction keeps the elapsed time right even when the millisecond counter wraps
    // between the two times.
    const gui::SGUISpriteFrame* frame = frameAt(index, currenttime - starttime, loop);
    // Callers can change the arrays directly through getPositions and getSprites, so the rectangle
    // index is checked at each draw.
    if (!driver || !frame || frame->rectNumber >= rectangles.size())
        return;
    video::ITexture* texture = getTexture(frame->textureNumber);
    if (!texture)
        return;
    const core::rect<s32>& source = rectangles[frame->rectNumber];
    core::position2di at = pos;
    // Halves are whole pixels: a 65 by 32 rectangle moves 32 left and 16 up.
    if (center)
        at -= core::position2di(source.getWidth() / 2, source.getHeight() / 2);
    driver->draw2DImage(texture, at, source, clip, color, true);
}

// Main thread; each bank holds the registry's one reference.
std::map<std::string, gui::IGUISpriteBank*> banks;

} // namespace

gui::IGUISpriteBank* createSpriteBank(const std::string& name)
{
    // One lookup both tests and reserves the name; a bank already there is left untouched.
    auto [at, added] = banks.try_emplace(name, nullptr);
    if (!added)
        return nullptr;
    // A new object starts with one reference, which becomes the registry's; the caller gets a
    // plain pointer and must not drop it.
    at->second = new CSpriteBank();
    return at->second;
}

gui::IGUISpriteBank* findSpriteBank(const std::string& name)
{
    auto found = banks.find(name);
    return found == banks.end() ? nullptr : found->second;
}

void clearSpriteBanks()
{
    // A bank someone else has grabbed outlives this loop. Emptying the map afterwards removes the
    // stale pointers and frees the names for createSpriteBank.
    for (auto& [name, bank] : banks)
        bank->drop();
    banks.clear();
}
