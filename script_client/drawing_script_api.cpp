// The 2D drawing functions of client scripts: textures, skin elements, sprites, text, rectangles, panes and
// lines, each doing nothing outside the game session's GUI draw pass or off the main thread.
#include <angelscript.h>
#include <irrlicht/IGUIEnvironment.h>
#include <irrlicht/IGUIFont.h>
#include <irrlicht/IGUISkin.h>
#include <irrlicht/IGUISpriteBank.h>
#include <irrlicht/IVideoDriver.h>

#include <atomic>

#include "app/app_state.h"
#include "app/frame_loop.h"
#include "app/main_thread_queue.h"
#include "app/process_state.h"
#include "gui/skin_elements.h"
#include "render/resources/sprite_banks.h"
#include "script/registration.h"
#include "script/script_string.h"
#include "script_client/internal/gui_script_parts.h"
#include "script_client/internal/gui_widget_parts.h"
#include "script_client/script_drawing.h"

using namespace AngelScript;
using irr::core::dimension2di;
using irr::core::recti;
using irr::core::vector2di;
using irr::video::ITexture;
using irr::video::SColor;
using Skin::Skinnable;

namespace {

// Opaque white leaves a texture's own colours unchanged when used as its tint.
const SColor white(0xFFFFFFFF);

// The flag says whether the stored rectangle counts. Clearing the clip lowers the flag only and
// leaves the old rectangle in place.
bool drawClipEnabled = false;
recti drawClip;
// A plain tally that orders no other data, so relaxed access is enough.
std::atomic<std::uint64_t> drawCalls{0};

// Null when there is no GUI environment, which callers take as a reason to draw nothing.
irr::video::IVideoDriver* driver()
{
    irr::gui::IGUIEnvironment* gui = scriptGui();
    return gui ? gui->getVideoDriver() : nullptr;
}
irr::gui::IGUISkin* skin()
{
    irr::gui::IGUIEnvironment* gui = scriptGui();
    return gui ? gui->getSkin() : nullptr;
}

// The driver when drawing is allowed now; counts the call.
irr::video::IVideoDriver* drawingDriver()
{
    // Permission is tested first, so a call at the wrong time or on the wrong thread neither
    // touches the GUI nor counts as a draw. Call this once per drawing, after other reasons to
    // skip have been ruled out, or the count goes wrong.
    irr::video::IVideoDriver* d = scriptDrawingAllowed() ? driver() : nullptr;
    if (d)
        drawCalls.fetch_add(1, std::memory_order_relaxed);
    return d;
}

irr::gui::IGUIFont* defaultFont()
{
    irr::gui::IGUISkin* s = skin();
    return s ? s->getFont() : nullptr;
}
// An unknown name, or a name stored with a null font, falls back to the skin's default font. The
// result can still be null when there is no skin.
irr::gui::IGUIFont* namedFont(const ScriptString& name)
{
    const auto found = appState.fontsById.find(name.wide());
    return found != appState.fontsById.end() && found->second ? found->second : defaultFont();
}

// Uses the size of the image as loaded, which Irrlicht may have changed for the stored texture,
// since source rectangles are measured in it. A 256 by 128 image gives (0, 0, 256, 128).
recti wholeOf(const ITexture* texture)
{
    const irr::core::dimension2du size = texture->getOriginalSize();
    return recti(0, 0, int(size.Width), int(size.Height));
}

void drawLine(const vector2di& from, const vector2di& to, SColor colour)
{
    // The driver's line call takes no clip rectangle, so the script's clip has no effect on lines.
    if (irr::video::IVideoDriver* d = drawingDriver())
        d->draw2DLine(from, to, colour);
}

void drawTextureAt(const ITexture* texture, const vector2di& at, const recti& source, SColor colour, bool alpha)
{
    // The texture is tested before the driver is asked for, so a null texture isn't counted.
    irr::video::IVideoDriver* d = texture ? drawingDriver() : nullptr;
    if (d)
        d->draw2DImage(texture, at, source, scriptDrawClip(), colour, alpha);
}
void drawWhole(const ITexture* texture, const vector2di& at)
{
    // Needed in addition to the test in drawTextureAt, because wholeOf reads the texture before
    // that call is made.
    if (texture)
        drawTextureAt(texture, at, wholeOf(texture), white, false);
}
void drawPart(const ITexture* texture, const vector2di& at, const recti& source)
{
    drawTextureAt(texture, at, source, white, false);
}
// The colours are either null, for no tint, or an array of four, one for each corner. The array is
// needed only during the call.
void drawScaled(const ITexture* texture, const recti& into, const recti& source, const SColor* colours, bool alpha)
{
    irr::video::IVideoDriver* d = texture ? drawingDriver() : nullptr;
    if (d)
        d->draw2DImage(texture, into, source, scriptDrawClip(), colours, alpha);
}
void drawScaledPlain(const ITexture* texture, const recti& into, const recti& source)
{
    drawScaled(texture, into, source, nullptr, false);
}
void drawScaledTinted(const ITexture* texture, const recti& into, const recti& source, SColor colour, bool alpha)
{
    // The driver wants a colour per corner; four equal ones give an even tint.
    const SColor colours[4] = {colour, colour, colour, colour};
    drawScaled(texture, into, source, colours, alpha);
}

void drawSkinnableIndexed(const Skinnable* element, const recti& into, SColor colour, int index)
{
    // The element draws itself, so the driver is asked for only to check permission and count the
    // call.
    if (element && drawingDriver())
        element->draw(into, colour, scriptDrawClip(), index);
}
void drawSkinnableTinted(const Skinnable* element, const recti& into, SColor colour)
{
    drawSkinnableIndexed(element, into, colour, 0);
}
void drawSkinnablePlain(const Skinnable* element, const recti& into) { drawSkinnableIndexed(element, into, white, 0); }

void drawSprite(const ScriptString& bankName, unsigned index, const vector2di& at)
{
    // Tested before the name is converted and the bank looked up, so a call outside the draw pass
    // costs little. The later drawingDriver call counts the draw, and only once a bank is found.
    if (!scriptDrawingAllowed())
        return;
    irr::gui::IGUISpriteBank* bank = findSpriteBank(bankName.narrow());
    // With start and current time both 0, the sprite shows its first frame. The last argument
    // turns centring off, so the position is the upper left corner.
    if (bank && drawingDriver())
        bank->draw2DSprite(index, at, scriptDrawClip(), white, 0, 0, true, false);
}

void drawTextIn(irr::gui::IGUIFont* font, const ScriptString& text, const recti& into, const SColor& colour,
                bool centreX, bool centreY)
{
    // The temporary wide string lasts until the draw call has returned.
    if (font && drawingDriver())
        font->draw(text.wide().c_str(), into, colour, centreX, centreY, scriptDrawClip());
}
void drawTextPlain(const ScriptString& text, const recti& into)
{
    // Tested ahead of drawTextIn's own check, so that no skin or font is looked up when drawing
    // isn't allowed.
    if (scriptDrawingAllowed())
        drawTextIn(defaultFont(), text, into, white, false, false);
}
void drawTextColoured(const ScriptString& text, const recti& into, const SColor& colour, bool centreX, bool centreY)
{
    if (scriptDrawingAllowed())
        drawTextIn(defaultFont(), text, into, colour, centreX, centreY);
}
void drawTextInFont(const ScriptString& text, const ScriptString& font, const recti& into, const SColor& colour,
                    bool centreX, bool centreY)
{
    if (scriptDrawingAllowed())
        drawTextIn(namedFont(font), text, into, colour, centreX, centreY);
}

// Measuring draws nothing, so it isn't bound to the draw pass and isn't counted. Scripts can lay
// out text at other times. Without a font the size is 0 by 0.
dimension2di dimensionIn(irr::gui::IGUIFont* font, const ScriptString& text)
{
    if (!font)
        return {0, 0};
    const irr::core::dimension2du size = font->getDimension(text.wide().c_str());
    return {int(size.Width), int(size.Height)};
}
dimension2di textDimension(const ScriptString& text) { return dimensionIn(defaultFont(), text); }
dimension2di textDimensionInFont(const ScriptString& text, const ScriptString& font)
{
    return dimensionIn(namedFont(font), text);
}

void drawSkinRect(const recti& into, SColor colour)
{
    irr::gui::IGUISkin* s = skin();
    // The rectangle goes through the skin, not straight to the driver, but still needs the driver
    // check for permission and counting.
    if (s && drawingDriver())
        s->draw2DRectangle(nullptr, colour, into, scriptDrawClip());
}
void drawFaceRect(const recti& into)
{
    irr::gui::IGUISkin* s = skin();
    // The skin is needed here just for its face colour. drawSkinRect fetches it again and does the
    // check and the single count.
    if (s)
        drawSkinRect(into, s->getColor(irr::gui::EGDC_3D_FACE));
}
void drawCornerRect(const recti& into, SColor topLeft, SColor topRight, SColor bottomLeft, SColor bottomRight)
{
    if (irr::video::IVideoDriver* d = drawingDriver())
        d->draw2DRectangle(into, topLeft, topRight, bottomLeft, bottomRight, scriptDrawClip());
}
// A horizontal gradient gives both left corners the first colour and both right corners the
// second. Otherwise the first colour runs along the top and the second along the bottom.
void drawGradientRect(const recti& into, SColor first, SColor second, bool horizontal)
{
    if (horizontal)
        drawCornerRect(into, first, second, first, second);
    else
        drawCornerRect(into, first, first, second, second);
}
void drawRectOutline(const recti& into, SColor colour)
{
    // Like lines, outlines ignore the script's clip, as the driver's call has no place for one.
    if (irr::video::IVideoDriver* d = drawingDriver())
        d->draw2DRectangleOutline(into, colour);
}
void drawPaneIn(const recti& into, SColor colour, bool flat)
{
    irr::gui::IGUISkin* s = skin();
    // The fixed true asks the skin to fill the pane's background with the colour, not only to draw
    // its border.
    if (s && drawingDriver())
        s->draw3DSunkenPane(nullptr, colour, flat, true, into, scriptDrawClip());
}
void drawFacePane(const recti& into)
{
    irr::gui::IGUISkin* s = skin();
    if (s)
        drawPaneIn(into, s->getColor(irr::gui::EGDC_3D_FACE), false);
}

} // namespace

// Both conditions must hold: the draw pass is on and the caller is the main thread. The flag alone
// isn't enough, as another thread could call while it is raised.
bool scriptDrawingAllowed() { return appState.guiDrawingFlag.load(std::memory_order_acquire) && isMainThread(); }

// The rectangle is copied, so the script's own value may change or go away afterwards. The clip
// stays in force for later drawing calls until it is cleared or replaced.
void setScriptDrawClip(const recti& clip)
{
    drawClip = clip;
    drawClipEnabled = true;
}
void clearScriptDrawClip() { drawClipEnabled = false; }
// Points at the shared rectangle, so a later setScriptDrawClip changes what the pointer shows; use
// it within the call and don't store it. Null means no clipping, which is how Irrlicht's drawing
// calls read it.
const recti* scriptDrawClip() { return drawClipEnabled ? &drawClip : nullptr; }
std::uint64_t scriptDrawCallCount() { return drawCalls.load(std::memory_order_relaxed); }

void registerDrawingScriptApi(asIScriptEngine* engine)
{
    // Several natives share a script name and are told apart by their parameters. Each declaration
    // must match its native in order and in passing by value or reference, since asFUNCTION
    // doesn't check this. Textures come as "@+", so the engine releases them and the natives must
    // not.
    registerScriptFunctions(
        engine,
        {
            {"void drawLine(const pos2di&, const pos2di&, Color)", asFUNCTION(drawLine)},
            {"void drawTexture(const Texture@+, const pos2di&)", asFUNCTION(drawWhole)},
            {"void drawTexture(const Texture@+, const pos2di&, const recti&)", asFUNCTION(drawPart)},
            {"void drawTexture(const Texture@+, const pos2di&, const recti&, Color, bool)",
             asFUNCTION(drawTextureAt)},
            {"void drawTexture(const Texture@+, const recti&, const recti&)", asFUNCTION(drawScaledPlain)},
            {"void drawTexture(const Texture@+, const recti&, const recti&, Color, bool)",
             asFUNCTION(drawScaledTinted)},
            {"void drawSkinnable(const Skinnable@, const recti&)", asFUNCTION(drawSkinnablePlain)},
            {"void drawSkinnable(const Skinnable@, const recti&, Color)", asFUNCTION(drawSkinnableTinted)},
            {"void drawSkinnable(const Skinnable@, const recti&, Color, int)", asFUNCTION(drawSkinnableIndexed)},
            {"void drawSprite(const string &, uint, const pos2di&)", asFUNCTION(drawSprite)},
            {"void drawText(const string &, const recti&)", asFUNCTION(drawTextPlain)},
            {"void drawText(const string &, const recti&, const Color&, bool, bool)", asFUNCTION(drawTextColoured)},
            {"void drawText(const string &, const string&, const recti&, const Color&, bool, bool)",
             asFUNCTION(drawTextInFont)},
            {"dim2di getTextDimension(const string &)", asFUNCTION(textDimension)},
            {"dim2di getTextDimension(const string &, const string &)", asFUNCTION(textDimensionInFont)},
            {"void drawRect(const recti&)", asFUNCTION(drawFaceRect)},
            {"void drawRect(const recti&, Color)", asFUNCTION(drawSkinRect)},
            {"void drawRect(const recti&, Color, Color, bool)", asFUNCTION(drawGradientRect)},
            {"void drawRect(const recti&, Color, Color, Color, Color)", asFUNCTION(drawCornerRect)},
            {"void drawRectOutline(const recti&, Color)", asFUNCTION(drawRectOutline)},
            {"void drawPane(const recti&)", asFUNCTION(drawFacePane)},
            {"void drawPane(const recti&, Color, bool)", asFUNCTION(drawPaneIn)},
            {"void setDrawClip(const recti &)", asFUNCTION(setScriptDrawClip)},
            {"void clearDrawClip()", asFUNCTION(clearScriptDrawClip)},
        });
}
