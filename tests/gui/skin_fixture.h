// A null device whose skin elements draw into a recorder, with a texture "atlas" in the resource registry, and a
// skin file written into a temporary folder. Every test leaves the skin table empty.
#pragma once
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/skin_elements.h"
#include "gui/skin_painter.h"
#include "render/render_state.h"
#include "render/resources/resource_registry.h"
#include "tests/gui/sized_texture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_home.h"

namespace qvtest {

// Gives corner coordinates as left,top,right,bottom, not a width and height. The expected strings
// of the tests are written in this format, so changing it breaks them.
inline std::string text(const irr::core::recti& r)
{
    return std::to_string(r.UpperLeftCorner.X) + "," + std::to_string(r.UpperLeftCorner.Y) + ","
           + std::to_string(r.LowerRightCorner.X) + "," + std::to_string(r.LowerRightCorner.Y);
}

// One recorded call. An image piece fills source, tint and texture, a gradient fills the four
// colours; what does not apply keeps its default.
struct DrawnPiece {
    bool isGradient = false;
    irr::core::recti destination, source, clip;
    irr::video::SColor tint{0};
    irr::video::SColor gradient[4] = {irr::video::SColor(0), irr::video::SColor(0), irr::video::SColor(0),
                                      irr::video::SColor(0)};
    irr::video::ITexture* texture = nullptr;
};

// Keeps only image parts and gradients; plain fills, whole images and sprites are swallowed and
// leave no trace in the list. It writes into a vector it does not own, which has to outlive it.
class PieceRecorder : public ISkinPainter {
public:
    explicit PieceRecorder(std::vector<DrawnPiece>& into) : drawn(into) { }
    void fillRect(irr::video::SColor, const irr::core::recti&, const irr::core::recti*) override { }
    void drawImage(irr::video::ITexture*, const irr::core::recti&, const irr::core::recti*) override { }
    void drawSprite(irr::gui::IGUISpriteBank*, unsigned, irr::core::position2di, const irr::core::recti*,
                    irr::video::SColor, unsigned, unsigned, bool) override
    {
    }
    void drawImagePart(irr::video::ITexture* texture, const irr::core::recti& destination,
                       const irr::core::recti& source, const irr::core::recti* clip, irr::video::SColor tint) override
    {
        DrawnPiece piece;
        piece.destination = destination;
        piece.source = source;
        // A null clip is stored as a rectangle of -1 values, so that a test can tell it from a
        // clip that was passed.
        piece.clip = clip ? *clip : irr::core::recti(-1, -1, -1, -1);
        piece.tint = tint;
        piece.texture = texture;
        drawn.push_back(piece);
    }
    void fillGradient(const irr::video::SColor (&colours)[4], const irr::core::recti& rect,
                      const irr::core::recti* clip) override
    {
        DrawnPiece piece;
        piece.isGradient = true;
        piece.destination = rect;
        piece.clip = clip ? *clip : irr::core::recti(-1, -1, -1, -1);
        for (int c = 0; c < 4; ++c)
            piece.gradient[c] = colours[c];
        drawn.push_back(piece);
    }

private:
    std::vector<DrawnPiece>& drawn;
};

class SkinFixture : public testing::Test {
protected:
    void SetUp() override
    {
        device = irr::createDevice(irr::video::EDT_NULL);
        ASSERT_TRUE(device);
        gui = device->getGUIEnvironment();
        initDeviceGlobals(device);
        Skin::setSkinPainter(std::make_unique<PieceRecorder>(drawn));
        // Created with one reference, which TearDown gives back.
        atlas = new qvtest::SizedTexture(256, 256);
        // This is the name that the line "Material: atlas" in a skin file finds.
        renderState.resources.textures.insertOrFind(L"atlas") = atlas;
    }
    // The order matters: the elements and the registry let go of the atlas before the fixture's
    // reference is dropped, the painter is removed before the vector it writes to is destroyed,
    // and the globals are reset before the device they were set from goes.
    void TearDown() override
    {
        clearSkins();
        renderState.resources.textures.clear();
        atlas->drop();
        Skin::setSkinPainter(nullptr);
        initDeviceGlobals(nullptr);
        device->drop();
    }

    std::string file() const { return (folder.path() / "skin.txt").string(); }
    // Writes the skin file and loads it with textures.
    void load(const std::string& bytes)
    {
        writeFileBytes(folder.path() / "skin.txt", bytes);
        loadSkinFile(file().c_str(), false);
    }
    // The drawn pieces as "destination <- source", gradients as "gradient destination".
    std::vector<std::string> pieces() const
    {
        std::vector<std::string> out;
        for (const DrawnPiece& p : drawn)
            out.push_back(p.isGradient ? "gradient " + text(p.destination)
                                       : text(p.destination) + " <- " + text(p.source));
        return out;
    }

    // The fixture holds the reference and drops it in TearDown; gui belongs to the device and is
    // not dropped.
    irr::IrrlichtDevice* device = nullptr;
    irr::gui::IGUIEnvironment* gui = nullptr;
    qvtest::SizedTexture* atlas = nullptr;
    // Grows over a whole test, so a test that compares several draws clears it in between.
    std::vector<DrawnPiece> drawn;
    TempHome folder;
};

} // namespace qvtest
