// The universe's view of graphics objects.
#include "render/internal/object_graphics.h"

#include <mutex>

#include "universe/generic_object.h"
#include "universe/graphics_link.h"

namespace {
// Extension lists change under one lock (the graphics lock's least form).
std::mutex groupLock;

class GraphicsUniverseLink : public GraphicsLink {
public:
    void grab(graphicsObject* g) override { g->grab(); }
    bool drop(graphicsObject* g) override { return g->drop(); }
    void destroy(graphicsObject* g) override { delete g; }
    void teardown(graphicsObject* g, bool) override { g->tornDown = true; }
    void setVisible(graphicsObject* g, bool shown) override { g->visible.store(shown); }
    bool isMesh(const graphicsObject* g) const override { return g->isMesh(); }
    void addFleetIcon(graphicsObject* mesh) override
    {
        std::lock_guard<std::mutex> hold(groupLock);
        ++static_cast<gfxMesh*>(mesh)->fleetIcons;
    }
    void removeFleetIcons(graphicsObject* mesh) override
    {
        std::lock_guard<std::mutex> hold(groupLock);
        static_cast<gfxMesh*>(mesh)->fleetIcons = 0;
    }
    // The scene nodes that attaching moves come with the rendering subsystem.
    void attachToGroup(graphicsObject*, graphicsObject*) override {}
    void deselect(graphicsObject*) override {}
    bool isRenderGroup(const graphicsObject* g) const override { return g->isRenderGroup(); }
    // A render group keeps no state of its own yet: its saved state is empty.
    void saveRenderGroupState(SaveFileWriter&, graphicsObject*) const override {}
    void loadRenderGroupState(SaveFileReader&, graphicsObject*) override {}

    // The graphics objects themselves; their scene nodes come with the rendering subsystem.
    void createSystemGraphics(generic_object* system) override
    {
        auto* group = new renderGroup();
        group->radius = system->radius;
        system->setGraphics(group);
    }
    void resizeSystemGraphics(generic_object* system) override
    {
        if (graphicsObject* g = system->getGraphics(); g && g->isRenderGroup())
            static_cast<renderGroup*>(g)->radius = system->radius;
    }
    void createStarGraphics(generic_object* star, unsigned colour, float brightness) override
    {
        auto* corona = new starNode();
        corona->colour = colour;
        corona->brightness = brightness;
        star->setGraphics(corona);
    }
    void createPlanetGraphics(generic_object* planet) override { planet->setGraphics(new gfxMesh()); }
    void createShipGraphics(generic_object* ship) override { ship->setGraphics(new gfxMesh()); }
    void createOddityGraphics(generic_object* oddity, bool) override { oddity->setGraphics(new gfxMesh()); }
};
} // namespace

void installUniverseGraphicsLink()
{
    static GraphicsUniverseLink link;
    graphicsLink.install(&link);
}
