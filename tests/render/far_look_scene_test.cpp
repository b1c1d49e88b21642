// The far look on graphics objects over the null driver: extensions made by the factory, switched by their owner's
// hide mask and deleted with it, the shield following its object's "Shields" state, and a distant icon placed and
// coloured beside its owner.
#include <gtest/gtest.h>
#include <irrlicht/irrlicht.h>

#include <utility>

#include "foundation/xml_files.h"
#include "render/nodes/billboard_node.h"
#include "render/objects/internal/graphic_extensions.h"
#include "render/render_state.h"
#include "render/resources/object_icons.h"
#include "tests/render/graphics_objects_fixture.h"
#include "universe/habitation.h"
#include "universe/object_state.h"

using namespace irr;

namespace {

// Attaches distant icons, shields and fleet markers to scene objects, changes what they depend on
// (relative distance, colour, hide mask, selection, object state), and reads the resulting scene
// nodes back. The tests call update themselves, so a changed distance, colour or state shows only
// after the next update, while a change of the hide mask is expected to act at once. Loaded icons
// are shared beyond one test, so they are unloaded after each; a test that needs them loads its
// own set first.
class FarLook : public qvtest::GraphicsObjects {
protected:
    void TearDown() override
    {
        GraphicsObjects::TearDown();
        unloadObjectIcons();
    }
    // Gives the first extension in the owner's list whose dynamic type is T, or null. The owner
    // keeps the extension, so the pointer is good only until that extension or its owner is
    // removed.
    template <class T>
    static T* find(graphicsObject& owner)
    {
        for (graphicExtension* e : owner.getExtensions())
            if (auto* found = dynamic_cast<T*>(e))
                return found;
        return nullptr;
    }
    // Wraps the given icon elements in the root element and loads them. The reader comes from a
    // create function, so the reference it carries is given up here with drop.
    static void loadIcons(const std::string& body)
    {
        irr::io::IXMLReader* xml = createXmlReaderFromBytes("<icons>" + body + "</icons>");
        loadObjectIcons(xml);
        xml->drop();
    }
};

TEST_F(FarLook, PlanetsGetADistantIconAndAShield)
{
    auto* planet = new objHabitation(nullptr, nullptr, objHabitation::Bare{});
    planet->radius = 4.f;
    planet->setParent(systems[0]);
    graphicsLink->createPlanetGraphics(planet);
    graphicsObject& mesh = *sceneGraphics(planet->getGraphics());
    // Stops the test on a shorter list, since the fixed indexes below would read past its end. The
    // factory may add more extensions after these two.
    ASSERT_GE(mesh.getExtensions().size(), 2u);
    EXPECT_NE(dynamic_cast<distant_icon*>(mesh.getExtensions()[0]), nullptr) << "in the factory's order";
    EXPECT_NE(dynamic_cast<shield_gfx*>(mesh.getExtensions()[1]), nullptr);
}

// The marker hides with its owner, goes when the ship stops leading, and every extension goes with the owner.
TEST_F(FarLook, ExtensionsFollowTheirOwnersMaskAndRemoval)
{
    generic_object* ship = addMesh(systems[0], {10, 0, 0}, 1);
    gfxMesh& mesh = meshOf(ship);
    // The mesh owns the icon from here on, which is why nothing in the test deletes it.
    mesh.addExtension(new distant_icon(mesh));
    mesh.addFleetIcon();
    fleet_icon* marker = find<fleet_icon>(mesh);
    ASSERT_NE(marker, nullptr);
    scene::CBillboardNode* billboard = marker->getBillboard();
    // Shown by hand because no update runs here; otherwise the check after docking could pass on a
    // marker that had never been visible.
    billboard->setVisible(true);
    // The first argument means "visible": false sets the given hide reason and true lifts it
    // again. The billboard must follow without an update between.
    mesh.setHidden(false, hideDocked);
    EXPECT_FALSE(billboard->isVisible()) << "docked: the marker hides";
    mesh.setHidden(true, hideDocked);
    EXPECT_TRUE(billboard->isVisible());

    // A second marker, so that the removal has to take more than the first one it meets. Only the
    // distant icon may be left, hence the size of 1.
    mesh.addFleetIcon();
    mesh.removeFleetIcons();
    EXPECT_EQ(find<fleet_icon>(mesh), nullptr) << "every marker went";
    ASSERT_EQ(mesh.getExtensions().size(), 1u);

    scene::CBillboardNode* icon = find<distant_icon>(mesh)->getBillboard();
    // The extra reference keeps the node alive when its extension is deleted, so that its parent
    // can still be read afterwards; the drop at the end releases it.
    icon->grab();
    EXPECT_EQ(icon->getParent(), mesh.getNode()->getParent()) << "beside the mesh, not under it";
    mesh.remove(true);
    EXPECT_EQ(icon->getParent(), nullptr) << "the removal deleted the icon, which left the scene";
    icon->drop();
}

TEST_F(FarLook, TheShieldFollowsTheShieldsState)
{
    generic_object* object = addMesh(systems[0], {10, 0, 0}, 1);
    gfxMesh& mesh = meshOf(object);
    auto* shield = new shield_gfx;
    mesh.addExtension(shield);
    mesh.relativeDistance = 0.1f;
    // The last failed try falls on the tenth of these updates: with a try every five, that is at 5
    // and 10, so the next comes at 15. Another number of updates here would shift the counts of
    // four and one below.
    for (int i = 0; i < 10; ++i)
        shield->update(mesh);
    EXPECT_EQ(shield->getNode(), nullptr) << "no shields state: nothing is built";

    // The reference stays bound to the object's state, so the later writes to val and max are what
    // the shield reads at its next update.
    State& shields = object->getOrCreateState(L"Shields");
    shields.val = 50;
    shields.max = 100;
    for (int i = 0; i < 4; ++i)
        shield->update(mesh);
    EXPECT_EQ(shield->getNode(), nullptr) << "a failed build waits five updates";
    shield->update(mesh);
    ASSERT_NE(shield->getNode(), nullptr) << "built at the fifth update since the last try";
    for (int i = 0; i < 5; ++i)
        shield->update(mesh);
    // This pointer is used through all the cases below, so the shield must show and hide the one
    // node it built and not replace it.
    scene::IMeshSceneNode* node = shield->getNode();
    EXPECT_TRUE(node->isVisible());
    // 50 of 100 gives 0.5 * 255 = 127.5, cut to 127 in each colour channel, while alpha stays at
    // 255.
    EXPECT_EQ(node->getMaterial(0).DiffuseColor, video::SColor(255, 127, 127, 127)) << "half full";

    // The grey is compared only in rows that are shown; the zeros of the hidden rows are fillers.
    // The row with a maximum of 0 covers a share that cannot be had by division.
    const struct {
        const char* name;
        float value, maximum, q;
        bool shown;
        unsigned grey;
    } cases[] = {{"full", 100, 100, 0.1f, true, 255}, {"empty", 0, 100, 0.1f, false, 0},
                 {"a maximum of 0 hides it", 30, 0, 0.1f, false, 0}, {"far away", 100, 100, 0.9f, false, 0}};
    for (const auto& c : cases) {
        shields.val = c.value;
        shields.max = c.maximum;
        mesh.relativeDistance = c.q;
        shield->update(mesh);
        EXPECT_EQ(node->isVisible(), c.shown) << c.name;
        if (c.shown) {
            EXPECT_EQ(node->getMaterial(0).DiffuseColor.getRed(), c.grey) << c.name;
        }
    }
}

TEST_F(FarLook, ADistantIconShowsBesideItsOwnerInItsColour)
{
    generic_object* orphan = addMesh(systems[0], {10, 0, 0}, 1);
    // Lives on the stack and is never added to the mesh, so it goes with this scope. It has to be
    // tried before the icons are loaded, as it checks the look without them.
    distant_icon without(meshOf(orphan));
    without.update(meshOf(orphan));
    EXPECT_FALSE(without.getBillboard()->isVisible()) << "no icon loaded: nothing shows";

    loadIcons("<icon><texture size=\"2\"/><microtexture size=\"1\"/></icon>");
    generic_object* object = addMesh(systems[0], {10, 0, 0}, 1);
    gfxMesh& mesh = meshOf(object);
    mesh.update();
    auto* icon = new distant_icon(mesh);
    mesh.addExtension(icon);
    // Far enough for the small picture; the 0.3 further down brings the full one back.
    mesh.relativeDistance = 14.f;
    mesh.iconColour = 0xFF112233u;
    icon->update(mesh);
    scene::CBillboardNode* billboard = icon->getBillboard();
    ASSERT_TRUE(billboard->isVisible());
    EXPECT_TRUE(icon->isMicro());
    EXPECT_EQ(billboard->getAbsolutePosition(), mesh.getNode()->getAbsolutePosition());
    video::SColor top, bottom;
    billboard->getColor(top, bottom);
    // Alpha 128 / 2 = 64 = 0x40. Red, green and blue come from iconColour, whose own alpha of 0xFF
    // is not used.
    EXPECT_EQ(top.color, 0x40112233u) << "alpha 128 halved: the object has no owner";

    mesh.relativeDistance = 0.3f;
    icon->update(mesh);
    EXPECT_FALSE(icon->isMicro());
    // No update follows: the mask alone has to hide the billboard.
    mesh.setHidden(false, hideUnseen);
    EXPECT_FALSE(billboard->isVisible());
}

// A selected object drawn as its icon alone (its mesh too far to draw) shows a ring about the icon, larger than the
// icon; near, where the mesh and the mesh's own ring are drawn, hidden, unselected or its icon gone, it shows none.
TEST_F(FarLook, ASelectedFarObjectShowsARingAboutItsIcon)
{
    loadIcons("<icon><texture size=\"2\"/><microtexture size=\"1\"/></icon>");
    // The render state is shared by the whole program, so the old scale is kept and put back at
    // the end. A fixed scale keeps the sizes compared below from depending on what ran before.
    const float scaleBefore = std::exchange(renderState.orbitCamera.screenScale, 100.f);
    generic_object* object = addMesh(systems[0], {10, 0, 0}, 1);
    gfxMesh& mesh = meshOf(object);
    auto* icon = new distant_icon(mesh);
    mesh.addExtension(icon);
    mesh.update();
    mesh.relativeDistance = 5.f;
    // The rows run in order on one icon, so each starts from what the row before left: the ring
    // has to go and come back, not merely appear once.
    const struct {
        const char* what;
        bool selected, meshDrawn, hidden;
        float relativeDistance;
        bool ring;
    } cases[] = {
        {"selected, as an icon", true, false, false, 5.f, true},
        {"not selected", false, false, false, 5.f, false},
        {"selected, its mesh drawn", true, true, false, 5.f, false},
        {"selected again, as an icon", true, false, false, 5.f, true},
        {"selected, hidden", true, false, true, 5.f, false},
        {"selected, too far for its icon", true, false, false, 1e9f, false},
        {"selected, back in reach", true, false, false, 5.f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mesh.selected = c.selected;
        mesh.relativeDistance = c.relativeDistance;
        // Set before the update, which has to tell from it whether the mesh itself is drawn or the
        // icon stands alone.
        mesh.getNode()->setVisible(c.meshDrawn);
        mesh.setHidden(!c.hidden, hideUnseen);
        icon->update(mesh);
        scene::CBillboardNode* ring = icon->getSelectionRing();
        // The ring may be null while none is shown, which counts as no ring. It is asked for anew
        // in each row for that reason.
        EXPECT_EQ(ring && ring->isVisible(), c.ring);
        if (!c.ring || !ring)
            continue;
        ASSERT_TRUE(icon->getBillboard()->isVisible());
        EXPECT_EQ(ring->getParent(), mesh.getNode()->getParent());
        EXPECT_EQ(ring->getAbsolutePosition(), mesh.getNode()->getAbsolutePosition());
        // For an icon 2 wide the ring must be more than 3 wide.
        EXPECT_GT(ring->getSize().Width, 1.5f * icon->getBillboard()->getSize().Width) << "clear of the picture";
        video::SColor top, bottom;
        ring->getColor(top, bottom);
        EXPECT_EQ(top.color, 0xFFFFFFFFu) << "no owner: white";
    }
    renderState.orbitCamera.screenScale = scaleBefore;
}

// An icon that has shown its owner for a while looks, after each change of what it shows, as a new icon of the same
// owner does: where the owner stands, under the owner's parent, as large, as coloured, as shown; also after updates
// in which nothing changed and after its owner was hidden or left unplaced and shown again.
TEST_F(FarLook, ADistantIconLooksAsANewOneAfterEveryChange)
{
    loadIcons("<icon><texture size=\"2\"/><microtexture size=\"1\"/></icon>");
    const float scaleBefore = std::exchange(renderState.orbitCamera.screenScale, 100.f);
    generic_object* object = addMesh(systems[0], {10, 0, 0}, 1);
    gfxMesh& mesh = meshOf(object);
    auto* icon = new distant_icon(mesh);
    mesh.addExtension(icon);
    mesh.update();
    mesh.relativeDistance = 5.f;
    mesh.iconColour = 0xFF112233u;
    // The steps add up: each changes the same mesh and leaves it so for the next. The functions
    // capture nothing, as plain function pointers require, so the mesh and the other system are
    // handed in.
    const struct {
        const char* change;
        bool shown;
        void (*apply)(gfxMesh& mesh, solarSystem* other);
    } steps[] = {
        {"nothing", true, [](gfxMesh&, solarSystem*) {}},
        {"nothing again", true, [](gfxMesh&, solarSystem*) {}},
        {"the owner moves", true, [](gfxMesh& m, solarSystem*) { m.getNode()->setPosition({30, 5, 0}); }},
        {"the owner turns", true, [](gfxMesh& m, solarSystem*) { m.getNode()->setRotation({0, 45, 0}); }},
        {"the camera moves", true, [](gfxMesh&, solarSystem*) { renderState.orbitCamera.position = {0, 400, 0}; }},
        {"nearer", true, [](gfxMesh& m, solarSystem*) { m.relativeDistance = 0.3f; }},
        {"another colour", true, [](gfxMesh& m, solarSystem*) { m.iconColour = 0xFF445566u; }},
        {"selected", true, [](gfxMesh& m, solarSystem*) { m.selected = true; }},
        {"no longer selected", true, [](gfxMesh& m, solarSystem*) { m.selected = false; }},
        {"hidden", false, [](gfxMesh& m, solarSystem*) { m.setHidden(false, hideUnseen); }},
        {"shown again as it was", true, [](gfxMesh& m, solarSystem*) { m.setHidden(true, hideUnseen); }},
        {"hidden while its owner was unplaced", true,
         [](gfxMesh& m, solarSystem*) {
             // Hides the extensions directly and leaves the owner's hide mask alone. The update in
             // this same step must show the icon again although nothing it reads from the owner
             // has changed.
             for (graphicExtension* e : m.getExtensions())
                 e->setVisible(false);
         }},
        {"updated again as it was", true, [](gfxMesh&, solarSystem*) {}},
        {"too far to show", false, [](gfxMesh& m, solarSystem*) { m.relativeDistance = 1e6f; }},
        {"back in reach", true, [](gfxMesh& m, solarSystem*) { m.relativeDistance = 5.f; }},
        {"its node under another system's", true,
         [](gfxMesh& m, solarSystem* other) {
             // The local position stays {30, 5, 0} but now counts from the other system, so the
             // icon must change its parent as well as its place.
             m.getNode()->setParent(sceneGraphics(other->getGraphics())->getNode());
         }},
    };
    for (const auto& step : steps) {
        step.apply(mesh, systems[1]);
        // In Irrlicht setPosition and setParent change only the relative placing; the absolute one
        // is stale until this call, and both icons are to see the current one.
        mesh.getNode()->updateAbsolutePosition();
        icon->update(mesh);
        // Made anew for each step, so it carries nothing over from earlier ones. It is not added
        // to the mesh and goes at the end of the round.
        distant_icon fresh(mesh);
        fresh.update(mesh);
        scene::CBillboardNode* kept = icon->getBillboard();
        scene::CBillboardNode* made = fresh.getBillboard();
        // The new icon is held against the table first, so that two icons agreeing on the wrong
        // visibility still fail.
        EXPECT_EQ(made->isVisible(), step.shown) << step.change;
        ASSERT_EQ(kept->isVisible(), made->isVisible()) << step.change;
        // Place, size and colour are compared only while shown; a hidden icon may keep old ones.
        if (!made->isVisible())
            continue;
        EXPECT_EQ(icon->isMicro(), fresh.isMicro()) << step.change;
        EXPECT_EQ(kept->getParent(), made->getParent()) << step.change;
        EXPECT_EQ(kept->getPosition(), made->getPosition()) << step.change;
        EXPECT_EQ(kept->getAbsolutePosition(), made->getAbsolutePosition()) << step.change;
        EXPECT_EQ(kept->getSize(), made->getSize()) << step.change;
        video::SColor keptTop, madeTop, bottom;
        kept->getColor(keptTop, bottom);
        made->getColor(madeTop, bottom);
        EXPECT_EQ(keptTop.color, madeTop.color) << step.change;
    }
    // Undoes the step that moved the camera, which is shared like the scale.
    renderState.orbitCamera.position = {0, 0, 0};
    renderState.orbitCamera.screenScale = scaleBefore;
}

} // namespace
