// GUI elements that show skin elements: a button, a window with skinned title buttons, draggable frames with and
// without a skin, and a plain element that only shows one. The constructors without an environment use the
// program's one (renderState.device.gui); a null parent is its root element. The engine library exports no button or
// window class to derive from, so the button and the plain window are ours, on the engine's interfaces.
#pragma once
#include <irrlicht/IGUIButton.h>
#include <irrlicht/IGUIWindow.h>

#include "gui/skin_elements.h"

namespace irr::gui {

// A window drawn by the GUI skin: caption and frame from the skin, dragged by its title bar, closed by its close
// button (the close event goes to the parent, and the window is removed unless the parent took the event).
class CGUIPlainWindow : public IGUIWindow {
public:
    CGUIPlainWindow(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::recti& rectangle);
    ~CGUIPlainWindow() override;

    bool OnEvent(const SEvent& event) override;
    void draw() override;

    IGUIButton* getCloseButton() const override { return closeButton; }
    IGUIButton* getMinimizeButton() const override { return minimizeButton; }
    IGUIButton* getMaximizeButton() const override { return restoreButton; }
    bool isDraggable() const override { return draggable; }
    void setDraggable(bool on) override;
    void setDrawBackground(bool on) override { drawBackground = on; }
    bool getDrawBackground() const override { return drawBackground; }
    void setDrawTitlebar(bool on) override { drawTitlebar = on; }
    bool getDrawTitlebar() const override { return drawTitlebar; }
    core::recti getClientRect() const override;

protected:
    // The height of the strip at the top that drags the window.
    virtual s32 titleBarHeight() const;
    // Takes the buttons out of the window (the skinned window puts its own in their place).
    void dropTitleButtons();

    IGUIButton* closeButton = nullptr;    // children, one reference each held here too
    IGUIButton* minimizeButton = nullptr;
    IGUIButton* restoreButton = nullptr;

private:
    bool handleMouse(const SEvent::SMouseInput& mouse);
    void closedByButton();

    core::position2di dragStart;
    bool dragging = false;
    bool draggable = true;
    bool drawBackground = true;
    bool drawTitlebar = true;
};

// A frame that follows the mouse once per frame by the distance gathered since the last frame.
class GUIDraggable : public IGUIElement {
public:
    GUIDraggable(const core::recti& rectangle, IGUIElement* parent, s32 id, bool mouseTransparent,
                 bool dragOnlySelf);
    ~GUIDraggable() override;

    bool OnEvent(const SEvent& event) override;
    bool isPointInside(const core::position2di& point) const override;
    void OnPostRender(u32 timeMs) override;

    bool dragging = false;
    bool mouseTransparent = false; // clicks fall through to what lies beneath
    bool dragOnlySelf = false;     // a press starts a drag only on the frame itself or a direct child
    core::position2di dragStart, dragCurrent;

private:
    bool heldBySelf(const core::position2di& at);
    bool startDrag(const core::position2di& at);
};

} // namespace irr::gui

namespace Skin {

// A button drawn by a skin element: variant 2 while pressed, 1 while its alpha flag is on, else 0. A push button
// in the engine's sense (`setIsPushButton`) toggles; the others are pressed while held.
class SkinnedButton : public irr::gui::IGUIButton {
public:
    SkinnedButton(const Skinnable* skin, irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent,
                  irr::s32 id, const irr::core::recti& rectangle);
    ~SkinnedButton() override;

    void draw() override;
    bool OnEvent(const irr::SEvent& event) override;

    void setOverrideFont(irr::gui::IGUIFont* font = nullptr) override;
    irr::gui::IGUIFont* getOverrideFont() const override { return overrideFont; }
    irr::gui::IGUIFont* getActiveFont() const override;
    void setImage(irr::video::ITexture* image = nullptr) override;
    void setImage(irr::video::ITexture* image, const irr::core::recti& pos) override;
    void setPressedImage(irr::video::ITexture* image = nullptr) override;
    void setPressedImage(irr::video::ITexture* image, const irr::core::recti& pos) override;
    void setSpriteBank(irr::gui::IGUISpriteBank* bank = nullptr) override;
    void setSprite(irr::gui::EGUI_BUTTON_STATE state, irr::s32 index, irr::video::SColor color, bool loop) override;
    void setIsPushButton(bool isPushButton = true) override { pushButton = isPushButton; }
    void setPressed(bool isPressed = true) override { pressed = isPressed; }
    bool isPressed() const override { return pressed; }
    void setUseAlphaChannel(bool on = true) override { useAlpha = on; }
    bool isAlphaChannelUsed() const override { return useAlpha; }
    bool isPushButton() const override { return pushButton; }
    void setDrawBorder(bool on = true) override { drawBorder = on; }
    bool isDrawingBorder() const override { return drawBorder; }
    void setScaleImage(bool on = true) override { scaleImage = on; }
    bool isScalingImage() const override { return scaleImage; }

    virtual void setTextOffset(irr::core::position2di offset) { textOffset = offset; }
    virtual void setPressOffset(bool on) { pressOffset = on; }
    virtual void setTextCentring(bool horizontal, bool vertical);
    void setSkin(const Skinnable* newSkin) { skin = newSkin; }
    const Skinnable* getSkin() const { return skin.get(); }
    // The element as a skinned button, or null. The engine's own buttons report the same element type and its
    // library's classes carry no type information to cast by: the live skinned buttons are kept in a set.
    static SkinnedButton* fromElement(irr::gui::IGUIElement* element);

    irr::core::position2di textOffset;
    bool textCentreX = true, textCentreY = true;
    bool pressOffset = true;

private:
    bool onMouse(const irr::SEvent::SMouseInput& mouse);
    bool onKey(const irr::SEvent::SKeyInput& key);
    void sendClick();
    void drawText();

    SkinRef skin;
    irr::gui::IGUIFont* overrideFont = nullptr; // one reference
    irr::video::ITexture* image = nullptr;       // one reference each
    irr::video::ITexture* pressedImage = nullptr;
    irr::core::recti imageRect, pressedImageRect;
    irr::gui::IGUISpriteBank* spriteBank = nullptr; // one reference
    struct Sprite {
        irr::s32 index = -1;
        irr::video::SColor colour;
        bool loop = false;
    } sprites[irr::gui::EGBS_COUNT];
    bool pressed = false, pushButton = false, useAlpha = false, drawBorder = true, scaleImage = false;
};

// A plain window whose look is one skin element and whose title buttons are skinned buttons: close at W-30 to W,
// restore and minimize (hidden) at W-62 and W-94, all 14 pixels high at the top.
class SkinnedGuiWindow : public irr::gui::CGUIPlainWindow {
public:
    SkinnedGuiWindow(const Skinnable* windowSkin, const Skinnable* titleButtonSkin, irr::gui::IGUIElement* parent,
                     irr::s32 id, const irr::core::recti& rectangle);
    ~SkinnedGuiWindow() override;
    void draw() override;

    SkinRef skin;

protected:
    irr::s32 titleBarHeight() const override;
};

// The window's close, minimize and restore buttons take the skins, when they are skinned buttons.
void setTitleButtonSkins(irr::gui::IGUIWindow* window, const Skinnable* close, const Skinnable* minimize,
                         const Skinnable* restore);

class SkinnedDraggable : public irr::gui::GUIDraggable {
public:
    SkinnedDraggable(const Skinnable* skin, const irr::core::recti& rectangle, irr::gui::IGUIElement* parent,
                     irr::s32 id, bool mouseTransparent, bool dragOnlySelf);
    ~SkinnedDraggable() override;
    void draw() override;

    SkinRef skin;
};

// Shows one skin element (variant 0) in its tint.
class SkinnedElement : public irr::gui::IGUIElement {
public:
    SkinnedElement(const irr::core::recti& rectangle, const Skinnable* skin, irr::gui::IGUIElement* parent,
                   irr::s32 id);
    ~SkinnedElement() override;
    void draw() override;

    virtual void setColor(irr::video::SColor tint) { colour = tint; }
    virtual void setSkin(const Skinnable* newSkin) { skin = newSkin; }

    SkinRef skin;
    irr::video::SColor colour{0xFFFFFFFF};
};

// A button of the skin element "Button" (the engine's plain button when the table has none), under `parent`.
irr::gui::IGUIButton* addSkinnedButton(irr::gui::IGUIEnvironment* environment, const irr::core::recti& rectangle,
                                       irr::gui::IGUIElement* parent, irr::s32 id, const wchar_t* text);

} // namespace Skin
