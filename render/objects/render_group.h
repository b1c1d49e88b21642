// Render groups: the graphics object of a solar system or of the galaxy, whose children are the graphics objects
// inside it; its culling node hides the whole system from the renderer when its box is out of view.
#pragma once
#include "render/objects/graphics_object.h"

class SystemCullingNode;

// The galaxy's group, whose update the frame calls; null while there is no galaxy. Guarded by the render lock.
renderGroup* viewedRenderGroup();

class renderGroup : public graphicsObject {
public:
    // Enters itself in renderGroupMap under `container`. Under the render lock.
    explicit renderGroup(generic_object* container);

    bool isRenderGroup() const override { return true; }
    bool update() override;
    void remove(bool silent) override;
    // A group offers its children, not itself: the system is picked by what is in it.
    void pickRay(RayPickQuery& query) override;
    // The box follows the container's radius; the same radius again does nothing.
    void setRadius(float r);

private:
    // Which children the viewing empire sees: every frame, before they update.
    void showWhatIsSeen();

    SystemCullingNode* culling;
    float appliedRadius = -1.f;
};
