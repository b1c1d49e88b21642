// The script faces of the skin atlas: a script looks elements up by name and makes skinned elements and draggable
// frames with them; the native elements show what each factory and method reached.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include "gui/gui_element_types.h"
#include "gui/skinned_elements.h"
#include "render/render_state.h"
#include "tests/script_client/client_scripts_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_home.h"

using irr::gui::IGUIElement;

namespace {

// Adds to the script fixture what skinned elements need: the device globals and a skin file with
// two entries, Frame and Other. Both have to be in place before a script asks for a skin by name.
class SkinScripts : public qvtest::ClientScripts {
protected:
    void SetUp() override
    {
        // The base comes first because it provides the device that the next line passes on.
        ClientScripts::SetUp();
        initDeviceGlobals(device);
        qvtest::writeFileBytes(folder.path() / "skin.txt", "Image Frame: 0,0,1,1\nImage Other: 1,1,2,2\n");
        loadSkinFile((folder.path() / "skin.txt").c_str(), false);
    }
    void TearDown() override
    {
        // Elements are removed before the skins they point to, and both go before the device
        // globals are reset and the base tears down: the reverse of SetUp.
        gui->clear();
        clearSkins();
        initDeviceGlobals(nullptr);
        ClientScripts::TearDown();
    }
    IGUIElement* made(int id, OwnGuiElementType type) const
    {
        // Searches the whole tree, as one of the frames hangs below the skinned element and not on
        // the root.
        IGUIElement* element = gui->getRootGUIElement()->getElementFromId(id, true);
        return element && element->getType() == toEngineType(type) ? element : nullptr;
    }

    qvtest::TempHome folder;
};

TEST_F(SkinScripts, ScriptsMakeSkinnedElementsAndFramesFromNamedSkins)
{
    // make creates four elements in a row, so their ids run from shown.getID() to that plus 3. The
    // shown element starts with Frame and is switched to Other, which tells setSkin's effect from
    // the factory's.
    build(false, R"(
        GuiSkinnable@ shown;
        GuiDraggable@ passing;
        GuiDraggable@ selfOnly;
        GuiDraggable@ skinned;
        int lookups() {
            return (getSkinnable("Frame") !is null ? 10 : 0) + (getSkinnable("frame") is null ? 1 : 0);
        }
        int make() {
            const Skinnable@ frame = getSkinnable("Frame");
            @shown = GuiSkinnable(frame, recti(1, 2, 30, 40), null);
            shown.setColor(Color(0x80FF8000));
            shown.setSkin(getSkinnable("Other"));
            @passing = GuiDraggable(recti(0, 0, 10, 10), false, null);
            @selfOnly = GuiDraggable(recti(0, 0, 10, 10), true, true, null);
            @skinned = GuiDraggable(frame, recti(0, 0, 10, 10), true, shown);
            return shown.getID();
        }
        int castBothWays() {
            GuiElement@ e = shown;
            GuiSkinnable@ back = e;
            GuiDraggable@ wrong = e;
            GuiElement@ f = skinned;
            GuiDraggable@ frame = f;
            return (back is shown ? 100 : 0) + (wrong is null ? 10 : 0) + (frame is skinned ? 1 : 0);
        }
    )");
    // 10 for the name found and 1 for the lower-case one that is not: lookups respect case.
    EXPECT_EQ(run(false, "lookups"), 11);
    const int id = run(false, "make");
    auto* shown = static_cast<Skin::SkinnedElement*>(made(id, OwnGuiElementType::skinned));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->colour.color, 0x80FF8000u);
    EXPECT_EQ(shown->skin.get(), findSkinnable(L"Other"));
    EXPECT_EQ(shown->getRelativePosition(), irr::core::recti(1, 2, 30, 40));

    // The first flag arrives inverted: passing false makes the frame transparent to the mouse. The
    // second is dragOnlySelf, and it stays false in the factories that do not take it.
    const struct {
        int id;
        bool transparent, onlySelf;
        IGUIElement* parent;
    } frames[] = {{id + 1, true, false, gui->getRootGUIElement()},
                  {id + 2, false, true, gui->getRootGUIElement()},
                  {id + 3, false, false, shown}};
    for (const auto& f : frames) {
        SCOPED_TRACE(f.id - id);
        auto* frame = static_cast<irr::gui::GUIDraggable*>(made(f.id, OwnGuiElementType::draggable));
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->mouseTransparent, f.transparent);
        EXPECT_EQ(frame->dragOnlySelf, f.onlySelf);
        EXPECT_EQ(frame->getParent(), f.parent);
    }
    // A skinned frame reports the same type as a plain one, so the type check does not prove this
    // cast. It rests on id + 3 being the frame made with a skin.
    EXPECT_EQ(static_cast<Skin::SkinnedDraggable*>(made(id + 3, OwnGuiElementType::draggable))->skin.get(),
              findSkinnable(L"Frame"));
    // Three independent digits: the cast back to the skinned element, the refused cast to a frame,
    // and the frame's own round trip.
    EXPECT_EQ(run(false, "castBothWays"), 111);
}

}
