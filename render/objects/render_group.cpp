// Render groups: membership, culling box, and what the viewing empire sees of a system.
#include "render/objects/render_group.h"

#include <irrlicht/irrlicht.h>

#include "app/render_lock.h"
#include "empire/empire_registry.h"
#include "render/device_globals.h"
#include "render/objects/system_culling_node.h"
#include "universe/generic_object.h"
#include "universe/object_flags.h"

using namespace irr;

namespace {
renderGroup* viewed = nullptr;

SystemCullingNode* newCullingNode(const generic_object* container)
{
    return new SystemCullingNode(deviceGlobals.sceneManager, groupNodeFor(container));
}
} // namespace

renderGroup* viewedRenderGroup() { return viewed; }

renderGroup::renderGroup(generic_object* container)
    : graphicsObject(container, newCullingNode(container)), culling(static_cast<SystemCullingNode*>(node))
{
    node->drop(); // the creation reference: the scene root and this object hold their own
    renderGroupMap()[container] = this;
    if (container->getKind() == kindGalaxy) {
        node->setAutomaticCulling(scene::EAC_OFF); // the galaxy is never out of view as a whole
        viewed = this;
    }
    setRadius(container->radius);
}

void renderGroup::setRadius(float r)
{
    radius = r;
    if (r == appliedRadius)
        return;
    appliedRadius = r;
    culling->setRadius(r);
}

void renderGroup::remove(bool silent)
{
    {
        MutexLock hold(renderLock);
        auto& map = renderGroupMap();
        auto found = map.find(object);
        if (found != map.end() && found->second == this)
            map.erase(found);
        if (viewed == this)
            viewed = nullptr;
    }
    graphicsObject::remove(silent);
}

// Planets, once seen, stay drawn; another empire's ships show only while the viewer sees the system. The viewer's
// own objects always show.
void renderGroup::showWhatIsSeen()
{
    const empire* viewer = getPlayerEmpire();
    const bool seen = object->getKind() == kindGalaxy || object->isVisibleTo(viewer);
    for (graphicsObject* child : children) {
        const generic_object* inside = child->getObject();
        const int kind = inside->getKind();
        if (kind == kindSystem)
            continue;
        const bool own = viewer && inside->getOwner() == viewer;
        if (own || seen)
            child->setHidden(true, hideUnseen);
        else if (kind == kindHulled)
            child->setHidden(false, hideUnseen);
    }
}

bool renderGroup::update()
{
    if (!object->isValid()) {
        remove(object->getFlag(objSilentDestroy));
        return true;
    }
    if (object->getKind() != kindGalaxy) {
        node->setPosition(object->position);
        node->updateAbsolutePosition();
        setRadius(object->radius);
        showWhatIsSeen();
    }
    updateChildren();
    return false;
}

void renderGroup::pickRay(RayPickQuery& query)
{
    if (hideMask != 0)
        return;
    // A system's objects lie within twice its radius (one that leaves goes to deep space): a ray that passes the
    // system farther than that, plus a child's radius and the near-miss tolerance there, picks none of them. The
    // galaxy's own group is always searched. Without this cut every hover walks every object of the galaxy.
    if (object && object->getKind() != kindGalaxy) {
        const core::vector3df c = node->getAbsolutePosition();
        const core::vector3df q = closestPointOnSegment(c, core::line3df(query.start, query.end));
        const float reach = 3.f * radius + ((q - query.start).getLength() + 2.f * radius) * query.tolerance;
        if ((c - q).getLengthSQ() > reach * reach)
            return;
    }
    for (graphicsObject* child : children)
        child->pickRay(query);
}
