// Gas sprite billboards.
#include "render/effects/internal/fading_billboard.h"

#include <irrlicht/irrlicht.h>

#include <algorithm>

#include "app/app_state.h"
#include "render/render_state.h"
#include "render/effects/internal/model_particle_sys.h"
#include "render/nodes/billboard_node.h"
#include "render/resources/resource_registry.h"
#include "universe/galaxy_gas.h"

using namespace irr;

namespace {

// Each read of the cursor is a round trip to the X server, and one frame updates every gas sprite of the galaxy
// (thousands in a large one): they share one read per millisecond of real time. Main thread.
core::position2di cursorPosition()
{
    static core::position2di last;
    static u32 readAt = 0;
    static bool read = false;
    const u32 now = renderState.device.timer ? renderState.device.timer->getRealTime() : 0;
    // Without a timer `now` stays 0, which would look like one endless millisecond, so the cursor
    // is then read on each call.
    if (!read || now != readAt || !renderState.device.timer) {
        last = renderState.device.cursor->getPosition();
        readAt = now;
        read = true;
    }
    return last;
}

} // namespace

// A sprite with a fade distance of 0 does not react to the cursor and has its full alpha at any
// distance above 0.
gfx_fading_bboard::gfx_fading_bboard(scene::ISceneManager* scene, const GalaxyGasSprite& sprite)
    : node(scene::addBillboardNode(scene, nullptr, {sprite.size, sprite.size}, sprite.position)),
      colour(sprite.colour), fadeDistance(sprite.fadeDistance), cursorFading(sprite.fadeDistance > 0)
{
    node->grab();
    node->setColor(colour);
    const video::SMaterial* shared = findMaterial(sprite.material);
    node->getMaterial(0) = *shared;
    node->setBatchMaterial(shared); // thousands in a large galaxy
}

gfx_fading_bboard::~gfx_fading_bboard()
{
    node->remove();
    node->drop();
}

// Distance and cursor each give a factor from 0 to 255, and the smaller one scales the sprite's
// alpha. With fade 100 and d 150 the ratio is 0.5 and k is 127; an alpha of 200 then gives 200 *
// 127 / 255 = 99.
unsigned gfx_fading_bboard::alphaAt(unsigned fullAlpha, float fade, bool cursor, float d, float pixels, float width)
{
    // For a fade of 0 or more this also catches a d of 0, which is divided by further down.
    if (d <= fade)
        return 0;
    const float ratio = fade > 0 ? (d - fade) / fade : 1.f;
    unsigned k = ratio >= 1 ? 255u : unsigned(255.f * ratio);
    if (k > 1 && cursor) {
        // The cursor's reach shrinks with distance as the sprite does on the screen. Width 10 at d
        // 150 gives a unit of 20 pixels: hidden within 20, untouched from 60 on, and at 30 pixels
        // u is 1.5 and the factor 63.
        const float u = pixels / (width * 300.f / d);
        const unsigned byCursor = u < 1 ? 0u : u < 3 ? unsigned((u - 1) * 0.5f * 255.f) : 255u;
        k = std::min(k, byCursor);
    }
    return fullAlpha * k / 255;
}

bool gfx_fading_bboard::update(float)
{
    const core::vector3df at = node->getAbsolutePosition();
    const float d = at.getDistanceFrom(effectCameraPosition());
    float pixels = 0;
    if (cursorFading && renderState.device.collision && renderState.device.cursor) {
        const core::position2di screen = renderState.device.collision->getScreenCoordinatesFrom3DPosition(at);
        const core::position2di mouse = cursorPosition();
        pixels = core::vector2df(f32(screen.X - mouse.X), f32(screen.Y - mouse.Y)).getLength();
    }
    const unsigned alpha = alphaAt(colour.getAlpha(), fadeDistance, cursorFading, d, pixels, node->getSize().Width);
    if (alpha < 2) {
        node->setVisible(false);
        return false;
    }
    // Each frame starts from the stored colour and not from the node's, so the fades do not
    // multiply up from frame to frame.
    video::SColor shown = colour;
    shown.setAlpha(alpha);
    node->setColor(shown);
    node->setVisible(true);
    return false;
}

void showGasSpriteBillboard(const GalaxyGasSprite& sprite)
{
    // Taken before the scene is looked at and held until the sprite is in the list, so the scene
    // cannot change hands in between under the same lock.
    MutexLock hold(appState.renderLock);
    if (renderState.device.sceneManager)
        addGfxEffect(new gfx_fading_bboard(renderState.device.sceneManager, sprite));
}
