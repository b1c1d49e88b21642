// The program's own GUI skin: the engine's skin class is not public, and the program's skin draws window
// backgrounds from nine images and keeps icon slots past the engine's own.
#pragma once
#include <irrlicht/IGUISkin.h>
#include <irrlicht/irrString.h>

#include <array>
#include <memory>

#include "gui/skin.h"
#include "gui/skin_painter.h"

namespace irr::gui {

class CGuiSkin : public IGUISkin {
public:
    CGuiSkin(IGUIEnvironment* environment, std::unique_ptr<ISkinPainter> painter);
    ~CGuiSkin() override;

    video::SColor getColor(EGUI_DEFAULT_COLOR color) const override;
    void setColor(EGUI_DEFAULT_COLOR which, video::SColor newColor) override;
    s32 getSize(EGUI_DEFAULT_SIZE size) const override;
    void setSize(EGUI_DEFAULT_SIZE which, s32 size) override;
    const wchar_t* getDefaultText(EGUI_DEFAULT_TEXT text) const override;
    void setDefaultText(EGUI_DEFAULT_TEXT which, const wchar_t* newText) override;
    IGUIFont* getFont(EGUI_DEFAULT_FONT which = EGDF_DEFAULT) const override;
    void setFont(IGUIFont* font, EGUI_DEFAULT_FONT which = EGDF_DEFAULT) override;
    IGUISpriteBank* getSpriteBank() const override;
    void setSpriteBank(IGUISpriteBank* bank) override;
    // Slots 23 to 31 are the window-background pieces (WindowBackgroundSlot); a slot out of range reads unset.
    u32 getIcon(EGUI_DEFAULT_ICON icon) const override;
    void setIcon(EGUI_DEFAULT_ICON icon, u32 index) override;

    void draw3DButtonPaneStandard(IGUIElement* element, const core::rect<s32>& rect,
        const core::rect<s32>* clip = nullptr) override;
    void draw3DButtonPanePressed(IGUIElement* element, const core::rect<s32>& rect,
        const core::rect<s32>* clip = nullptr) override;
    void draw3DSunkenPane(IGUIElement* element, video::SColor bgcolor, bool flat, bool fillBackGround,
        const core::rect<s32>& rect, const core::rect<s32>* clip = nullptr) override;
    core::rect<s32> draw3DWindowBackground(IGUIElement* element, bool drawTitleBar, video::SColor titleBarColor,
        const core::rect<s32>& rect, const core::rect<s32>* clip = nullptr,
        core::rect<s32>* checkClientArea = nullptr) override;
    void draw3DMenuPane(IGUIElement* element, const core::rect<s32>& rect,
        const core::rect<s32>* clip = nullptr) override;
    void draw3DToolBar(IGUIElement* element, const core::rect<s32>& rect,
        const core::rect<s32>* clip = nullptr) override;
    void draw3DTabButton(IGUIElement* element, bool active, const core::rect<s32>& rect,
        const core::rect<s32>* clip = nullptr, EGUI_ALIGNMENT alignment = EGUIA_UPPERLEFT) override;
    void draw3DTabBody(IGUIElement* element, bool border, bool background, const core::rect<s32>& rect,
        const core::rect<s32>* clip = nullptr, s32 tabHeight = -1, EGUI_ALIGNMENT alignment = EGUIA_UPPERLEFT) override;
    void drawIcon(IGUIElement* element, EGUI_DEFAULT_ICON icon, const core::position2di position,
        u32 starttime = 0, u32 currenttime = 0, bool loop = false, const core::rect<s32>* clip = nullptr) override;
    void draw2DRectangle(IGUIElement* element, const video::SColor& color, const core::rect<s32>& pos,
        const core::rect<s32>* clip = nullptr) override;

private:
    // A raised (or, with `pressed`, sunken) bevel filled with the face colour.
    void drawBevel(const core::rect<s32>& rect, const core::rect<s32>* clip, bool pressed);
    // The nine pieces; false (nothing drawn) while any piece has no texture.
    bool drawPieces(const core::rect<s32>& rect, const core::rect<s32>* clip);
    void fill(EGUI_DEFAULT_COLOR colour, const core::rect<s32>& rect, const core::rect<s32>* clip);

    std::unique_ptr<ISkinPainter> painter;
    std::array<video::SColor, EGDC_COUNT> colours;
    std::array<s32, EGDS_COUNT> sizes;
    std::array<core::stringw, EGDT_COUNT> texts;
    std::array<IGUIFont*, EGDF_COUNT> fonts{};      // one reference each
    IGUISpriteBank* spriteBank = nullptr;            // one reference
    std::array<u32, guiSkinIconSlots> icons;
};

}
