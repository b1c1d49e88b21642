// What a universe object asks of its graphics object (ObjectGraphics), answered by render's graphics objects.
#include <irrlicht/irrlicht.h>

#include <vector>

#include "app/main_thread_queue.h"
#include "app/app_state.h"
#include "render/render_state.h"
#include "render/object_sounds.h"
#include "render/objects/internal/gfx_mesh.h"
#include "render/objects/internal/graphic_extensions.h"
#include "render/objects/graphics_object.h"
#include "render/objects/internal/planet_extensions.h"
#include "render/objects/render_group.h"
#include "render/objects/internal/render_group_save.h"
#include "render/particles/internal/object_explosions.h"
#include "render/resources/resource_registry.h"
#include "render/resources/ship_sets.h"
#include "render/view/selection.h"
#include "universe/habitation.h"

void graphicsObject::destroy() { deleteGraphicsObject(this); }

void graphicsObject::setVisible(bool shown) { setHidden(shown, hideDocked); }

void graphicsObject::addFleetIcon()
{
    // The lock spans both the test and the addition, so no other holder of the lock can come
    // between them.
    MutexLock hold(appState.renderLock);
    if (isLive() && renderState.device.sceneManager)
        addExtension(new fleet_icon(*this));
}

// Every marker goes, however many a ship was given.
void graphicsObject::removeFleetIcons()
{
    MutexLock hold(appState.renderLock);
    // The markers are collected first and removed afterwards, so the walk over the extensions is
    // finished before `removeExtension` is called.
    std::vector<graphicExtension*> markers;
    for (graphicExtension* extension : getExtensions())
        if (dynamic_cast<fleet_icon*>(extension))
            markers.push_back(extension);
    for (graphicExtension* marker : markers)
        removeExtension(marker);
}

void graphicsObject::attachToGroup(ObjectGraphics* toGroup)
{
    // The `isRenderGroup` test is what makes the downcast valid; null or another kind of object
    // leaves this one where it is.
    if (toGroup && toGroup->isRenderGroup())
        attachGraphicsToGroup(static_cast<renderGroup*>(toGroup), this);
}

void graphicsObject::deselect() { deselectObject(this); }

// Scripts run on the simulation threads and the GUI worker, and an object's sounds are the main thread's, so the
// sound starts there (the object grabbed till then). The sound takes the velocity the object shows.
void graphicsObject::playSound(const std::wstring& name, const irr::core::vector3df&)
{
    // This reference keeps the object alive until the queued task runs. The task drops it on every
    // path, whether or not a sound starts, and carries its own copy of the name.
    grab();
    runOnMainThread([g = this, name] {
        audio::ISoundSource* source = objectSounds->findSound(name);
        // The state is tested when the task runs, not when it is queued, because the object may
        // have died or been hidden meanwhile. One hidden bit of any kind is enough for silence,
        // and a fallback source is not played.
        if (g->isLive() && g->hiddenBits() == 0 && !objectSounds->isFallback(source))
            g->addSoundToObject(source, false);
        g->drop();
    });
}

bool graphicsObject::addPlanetExtension(int extension, PlanetExtension& resolved, float a, float b, float speed)
{
    MutexLock hold(appState.renderLock);
    // On this early exit `resolved` is left untouched. Otherwise success is read from it: a
    // negative extension means that nothing was resolved.
    if (!isLive() || !getNode())
        return false;
    ::addPlanetExtension(getNode(), planetExtensionAt(extension), resolved, a, b, speed, -1);
    return resolved.extension >= 0;
}

void gfxMesh::attachShipParticles(const subSystem* instance, float angle, float spread)
{
    ::attachShipParticles(this, instance, angle, spread);
}

// The leading `::` is needed: inside the class the plain name finds the member, which hides the
// free function.
void gfxMesh::attachPlanetParticles(const subSystem* instance) { ::attachPlanetParticles(this, instance); }

// The text argument is ignored and the call goes to the overload without parameters.
void gfxMesh::addObjectParticles(const char*) { addObjectParticles(); }

bool gfxMesh::meshFacesAim() const { return model && model->hasFakeRotation(); }

bool gfxMesh::meshSpriteIcon(std::wstring& bank, unsigned& index) const
{
    // Without a model the answer is false, and `bank` and `index` keep what the caller had in
    // them.
    return model && findShipSetSprite(model, bank, index);
}

void renderGroup::saveRenderGroupState(SaveFileWriter& out) { ::saveRenderGroupState(out, *this); }

void renderGroup::loadRenderGroupState(SaveFileReader& in) { ::loadRenderGroupState(in, *this); }
