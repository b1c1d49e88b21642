// The main menu's backdrop drawn once into a screen-sized texture and re-used while nothing in it moves a pixel.
//
// Under a software rasteriser the starfield, the planet with its atmosphere and the sun's glow fill most of the
// screen several times over in every frame. Their pieces move slowly: at 1280 x 1024 the atmosphere's surface
// about 150 pixels a second at its nearest, the planet's 45, the station's 25, the sun's glow 19 and the planet's
// light-dark edge 14. So the scene is drawn into a render target only when the largest screen motion of any of
// its pieces since the last draw reaches a pixel (or the screen's size changes); every frame in between shows the
// texture as one quad. The texture has no multisampling and the quad is drawn with the engine's 2D material,
// which switches multisampling off, so the scene's fill does not pay for the window's antialiasing.
#include "menus/internal/menu_backdrop_cache.h"

#include <irrlicht/ITexture.h>
#include <irrlicht/IVideoDriver.h>

#include <cstdlib>

#include "foundation/log.h"
#include "menus/internal/menu_scene.h"
#include "render/render_state.h"

using namespace irr;

namespace {

struct BackdropCache {
    video::ITexture* target = nullptr; // in the driver's texture cache: removed from there by release
    core::dimension2du size;
    bool current = false;          // the texture holds a drawn scene
    unsigned drawn = 0, shown = 0; // since the menu's entry
};
BackdropCache cache_;

// Test hook: QUORVANE_TEST_MENU_NO_CACHE draws the whole backdrop in every frame, the picture the cache must match.
bool cacheTurnedOff()
{
    static const bool off = std::getenv("QUORVANE_TEST_MENU_NO_CACHE") != nullptr;
    return off;
}

bool redraw(video::IVideoDriver* driver)
{
    // Depth only, as the frame clears the window: the starfield's quad covers the whole texture anyway, and a
    // colour clear would be one more whole-screen fill.
    if (!driver->setRenderTarget(cache_.target, false, true))
        return false;
    drawMenuScene();
    // Back to the window, keeping what the frame drew there so far.
    driver->setRenderTarget(nullptr, false, false);
    noteMenuSceneDrawn();
    cache_.current = true;
    ++cache_.drawn;
    return true;
}

// The starfield and the scene straight to the window, as without a cache.
void drawWhole(video::IVideoDriver* driver, bool depthCleared)
{
    if (!depthCleared)
        driver->clearZBuffer();
    drawMenuScene();
}

}

bool prepareMenuBackdropCache()
{
    video::IVideoDriver* driver = renderState.device.driver;
    if (cacheTurnedOff() || !driver->queryFeature(video::EVDF_RENDER_TO_TARGET))
        return false;
    const core::dimension2du screen = driver->getScreenSize();
    if (cache_.target && cache_.size == screen)
        return true;
    releaseMenuBackdropCache(); // a resized window needs a texture of its new size, drawn afresh
    if (screen.Width == 0 || screen.Height == 0)
        return false;
    cache_.target = driver->addRenderTargetTexture(screen, "menu backdrop cache");
    cache_.size = screen;
    return cache_.target != nullptr;
}

void drawMenuBackground(const bool cached)
{
    video::IVideoDriver* driver = renderState.device.driver;
    ++cache_.shown;
    if (!cached || !cache_.target) {
        drawWhole(driver, !cached);
        return;
    }
    animateMenuScene();
    if ((!cache_.current || menuScenePixelsMoved() >= 1.f) && !redraw(driver)) {
        drawWhole(driver, false);
        return;
    }
    driver->draw2DImage(cache_.target, core::position2di(0, 0));
}

void releaseMenuBackdropCache()
{
    if (cache_.target && renderState.device.driver)
        renderState.device.driver->removeTexture(cache_.target);
    cache_.target = nullptr;
    cache_.size = {};
    cache_.current = false;
}

void endMenuBackdropCache()
{
    logInfo("Menu backdrop: drawn %u times for %u frames\n", cache_.drawn, cache_.shown);
    releaseMenuBackdropCache();
    cache_.drawn = cache_.shown = 0;
}
