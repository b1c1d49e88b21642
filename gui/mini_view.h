// The mini view: one container object (a solar system) as a small map of its planets and their orbits, its stars,
// ships and oddities, seen from above or from the side. Scripts rebuild it with `update`; between rebuilds it only
// redraws what the last rebuild found, following its own moves. Hover, clicks, box selection and right-click moves
// act as in the galaxy view.
#pragma once
#include <irrlicht/IGUIElement.h>
#include <memory>
#include <string>
#include <vector>

#include "gui/gui_element_types.h"
#include "render/view/name_labels.h"

class generic_object;
class OrbitOtherMover;
namespace irr::video {
class ITexture;
}

namespace irr::gui {

class IGUIFont;

struct MiniItem {
    enum Kind { planet = 1, star = 2, unit = 3, oddity = 4 };
    core::recti rect;
    s32 kind = 0;
    u32 color = 0;
    std::wstring name;
    bool nameShown = false; // the last draw found room for the name: no name shown before it stands there
    bool selected = false;
    bool hovered = false;
};

enum MiniViewMode { MVM_Top = 0, MVM_Side = 1 };

class MiniView : public IGUIElement {
public:
    static constexpr int orbitPoints = 32;
    struct OrbitPoint {
        s32 x, y;
    };

    // A null parent is the environment's root element.
    MiniView(const core::recti& rectangle, IGUIEnvironment* environment, IGUIElement* parent, s32 id);
    ~MiniView() override;

    bool OnEvent(const SEvent& event) override;
    void draw() override;

    // Shows another object (null: none). The items stay for reuse; the orbits go until the next rebuild.
    void setObject(generic_object* object);
    generic_object* getObject() const { return shownObject; }
    // Rebuilds the items from the shown object, under its system lock. Only the thread that owns the GUI.
    void update();

    // Which planets' names the next draw shows: a name that would stand on one shown before it is left out (the
    // hovered and selected planets' names first, then in the rebuild's order). Called by draw; null font: none.
    void chooseNames(IGUIFont* font);

    // Where an object at this local position is drawn, with the rectangle as it stands.
    core::vector2di mapPoint(const core::vector3df& local) const;

    // What the last rebuild found (tests and drawing).
    const std::vector<MiniItem>& items() const { return miniItems; }
    u32 itemCount() const { return usedItems; }
    u32 orbitCount() const { return usedOrbits; }
    const OrbitPoint* orbit(u32 i) const { return orbitLines[i].get(); }
    generic_object* hovered() const { return hoveredObject; }
    bool isShownToPlayer() const { return visibleToPlayer; }
    float radiusAtRebuild() const { return shownRadius; }

    bool display_planets = true;
    bool display_units = true;
    bool display_smallunits = true;
    bool display_oddities = true;
    bool display_names = true;
    bool display_orbits = true;
    s32 mode = MVM_Top;

private:
    void freeOrbits();
    void rebuildLocked(generic_object& shown);
    bool shows(const generic_object& object) const;
    MiniItem& nextItem();
    OrbitPoint* nextOrbit();
    void addOrbit(const OrbitOtherMover& orbit);
    void applyHover(MiniItem& item, generic_object* object, bool& found);
    void followMovement();
    void drawItem(MiniItem& item, IGUIFont* font, video::ITexture* planetImage, video::ITexture* starImage);
    void onLeftUp();
    void onRightUp();
    void clearFocus();

    generic_object* shownObject = nullptr;   // one reference
    generic_object* hoveredObject = nullptr; // one reference
    std::vector<MiniItem> miniItems; // reused from rebuild to rebuild
    std::vector<NameLabel> nameLabels; // reused from draw to draw
    u32 usedItems = 0;
    std::vector<std::unique_ptr<OrbitPoint[]>> orbitLines; // blocks of `orbitPoints`, kept until the object changes
    u32 usedOrbits = 0;
    bool hoverReported = false;
    bool visibleToPlayer = false;
    core::vector2di cursor;
    core::vector2di boxStart;
    s32 boxState = 0; // 0 none, 1 dragging, 2 released and waiting for the rebuild
    core::vector2di drawOffset;
    core::recti lastAbsoluteRect;
    float shownRadius = 0;
};

// Adds a mini view under `parent` (null: the root); the caller holds the construction reference.
MiniView* addMiniView(IGUIEnvironment* environment, const core::recti& rectangle, IGUIElement* parent, s32 id);

// Forgets the cached "void onDoubleClick(Object@)" of the gui module (the session's end).
void resetMiniViewHooks();

} // namespace irr::gui
