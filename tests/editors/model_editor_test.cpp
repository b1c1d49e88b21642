// The model editor on the null device: the orbit camera and its keys, the input callbacks' gate, the model view's
// animators, the tool bar's switches, the overlay colours and the pick texts.
#include <gtest/gtest.h>
#include <irrlicht/irrlicht.h>

#include <cmath>
#include <regex>
#include <string>

#include "app/app_state.h"
#include "app/gui_event_type.h"
#include "editors/internal/editors.h"
#include "editors/internal/model_editor.h"
#include "editors/internal/model_editor_parts.h"
#include "foundation/foundation_state.h"
#include "render/render_state.h"
#include "render/resources/resource_registry.h"

using namespace irr;

namespace {

class ModelEditor : public testing::Test {
protected:
    void SetUp() override
    {
        device = createDevice(video::EDT_NULL, {800, 600});
        ASSERT_NE(device, nullptr);
        initDeviceGlobals(device);
        modelEditor.orbitYaw = 45.f;
        modelEditor.orbitPitch = 15.f;
        modelEditor.orbitDistance = 2.25f;
        modelEditor.inputActive = true;
    }
    void TearDown() override
    {
        modelEditor.inputActive = false;
        modelEditor.moveLeft = modelEditor.moveRight = modelEditor.moveUp = modelEditor.moveDown = false;
        modelEditor.view.reset();
        modelEditor.currentModel = nullptr;
        modelEditor.trisText = nullptr;
        for (auto& step : modelEditor.cleanup)
            step();
        modelEditor.cleanup.clear();
        unloadGraphicsResources();
        initDeviceGlobals(nullptr);
        device->drop();
    }

    static SEvent key(EKEY_CODE code, bool down, bool shift = false)
    {
        SEvent e{};
        e.EventType = EET_KEY_INPUT_EVENT;
        e.KeyInput.Key = code;
        e.KeyInput.PressedDown = down;
        e.KeyInput.Shift = shift;
        return e;
    }
    static SEvent mouse(EMOUSE_INPUT_EVENT kind, float wheel = 0)
    {
        SEvent e{};
        e.EventType = EET_MOUSE_INPUT_EVENT;
        e.MouseInput.Event = kind;
        e.MouseInput.Wheel = wheel;
        return e;
    }
    // A press and a release: both zoom.
    static void tap(EKEY_CODE code, bool shift = false)
    {
        editorCameraKeys(key(code, true, shift));
        editorCameraKeys(key(code, false, shift));
    }

    // A model of `triangles` triangles (a cube has 12) entered in the registry.
    const ModelRef* addCubeModel(const wchar_t* name)
    {
        scene::IMesh* cube = device->getSceneManager()->getGeometryCreator()->createCubeMesh();
        auto* animated = new scene::SAnimatedMesh(cube);
        cube->drop();
        auto model = std::make_unique<ModelRef>();
        model->setMesh(animated);
        animated->drop();
        const ModelRef* made = model.get();
        renderState.resources.models.insertOrFind(name) = std::move(model);
        return made;
    }

    IrrlichtDevice* device = nullptr;
};

TEST_F(ModelEditor, PitchStaysWithin89DegreesWhileYawGrowsWithoutBound)
{
    editorCameraKeys(key(KEY_UP, true));
    editorCameraKeys(key(KEY_KEY_D, true));
    for (int i = 0; i < 100; ++i)
        updateEditorCamera(1.f);
    EXPECT_FLOAT_EQ(modelEditor.orbitPitch, 89.f);
    EXPECT_FLOAT_EQ(modelEditor.orbitYaw, 45.f + 100 * 135.f);
    editorCameraKeys(key(KEY_UP, false));
    editorCameraKeys(key(KEY_DOWN, true));
    for (int i = 0; i < 100; ++i)
        updateEditorCamera(1.f);
    EXPECT_FLOAT_EQ(modelEditor.orbitPitch, -89.f);
}

TEST_F(ModelEditor, TheCameraSitsOnTheOrbitLookingAtTheOrigin)
{
    addEditorCamera();
    const core::vector3df at = modelEditor.camera->getAbsolutePosition();
    EXPECT_NEAR(at.getLength(), 2.25f, 1e-4f);
    EXPECT_NEAR(at.Y, 2.25f * std::sin(15.f * core::DEGTORAD), 1e-4f);
    EXPECT_NEAR(at.X, at.Z, 1e-4f) << "a yaw of 45 degrees";
    EXPECT_EQ(modelEditor.camera->getTarget(), core::vector3df(0, 0, 0));
}

TEST_F(ModelEditor, ZoomKeysActOnPressAndReleaseWithinOneAndAHundred)
{
    for (int i = 0; i < 10; ++i)
        tap(KEY_PLUS);
    EXPECT_NEAR(modelEditor.orbitDistance, 2.25 * std::pow(0.975, 20), 1e-4);
    modelEditor.orbitDistance = 2.f;
    tap(KEY_MINUS, true);
    EXPECT_NEAR(modelEditor.orbitDistance, 2.f * 1.125f * 1.125f, 1e-4) << "Shift zooms by 0.125";
    for (int i = 0; i < 100; ++i)
        tap(KEY_PLUS, true);
    EXPECT_FLOAT_EQ(modelEditor.orbitDistance, 1.f);
    for (int i = 0; i < 100; ++i)
        tap(KEY_MINUS, true);
    EXPECT_FLOAT_EQ(modelEditor.orbitDistance, 100.f);
}

TEST_F(ModelEditor, TheWheelZoomsByAnEighthWithinOneAndAHundred)
{
    modelEditor.orbitDistance = 4.f;
    EXPECT_TRUE(pickEditorPoint(mouse(EMIE_MOUSE_WHEEL, 1.f)));
    EXPECT_FLOAT_EQ(modelEditor.orbitDistance, 3.5f);
    pickEditorPoint(mouse(EMIE_MOUSE_WHEEL, -2.f));
    EXPECT_FLOAT_EQ(modelEditor.orbitDistance, 4.375f);
    pickEditorPoint(mouse(EMIE_MOUSE_WHEEL, 100.f));
    EXPECT_FLOAT_EQ(modelEditor.orbitDistance, 1.f);
}

TEST_F(ModelEditor, TheCallbacksTakeEveryEventOnlyWhileTheEditorRuns)
{
    EXPECT_TRUE(editorCameraKeys(key(KEY_KEY_Q, true)));
    EXPECT_TRUE(pickEditorPoint(mouse(EMIE_MOUSE_MOVED)));
    modelEditor.inputActive = false;
    EXPECT_FALSE(editorCameraKeys(key(KEY_PLUS, true)));
    EXPECT_FALSE(pickEditorPoint(mouse(EMIE_MOUSE_WHEEL, 1.f)));
    EXPECT_FLOAT_EQ(modelEditor.orbitDistance, 2.25f) << "nothing acted";
}

// A closed window is one way out: the editor returns at once, and nothing of it stays on the next screen.
TEST_F(ModelEditor, AfterTheEditorReturnsItsCallbacksAreOffAndTheScreenIsClean)
{
    device->closeDevice();
    runModelEditor();
    EXPECT_FALSE(modelEditor.inputActive);
    EXPECT_FALSE(editorCameraKeys(key(KEY_LEFT, true)));
    EXPECT_FALSE(pickEditorPoint(mouse(EMIE_LMOUSE_LEFT_UP)));
    EXPECT_TRUE(device->getGUIEnvironment()->getRootGUIElement()->getChildren().empty());
    EXPECT_TRUE(device->getSceneManager()->getRootSceneNode()->getChildren().empty());
    EXPECT_EQ(device->getSceneManager()->getActiveCamera(), nullptr);
    EXPECT_FALSE(device->getSceneManager()->getMeshCache()->isMeshLoaded("__ship_direction_internal"));
    EXPECT_TRUE(appState.sessionActive) << "a closed window is the shell's to notice";
}

struct FacingCase {
    core::vector3df position;
    float yaw;
};

TEST_F(ModelEditor, ShipFacingTurnsTheNodeToItsBearingFromTheOrigin)
{
    const FacingCase cases[] = {
        {{3, 0, 0}, 0.f}, {{0, 1, -2}, 90.f}, {{0, 0, 5}, -90.f}, {{-2, 0, -2}, 135.f}, {{1, 0, -1}, 45.f}};
    scene::ISceneNode* node = device->getSceneManager()->addEmptySceneNode();
    ShipFacing facing(node);
    for (const FacingCase& c : cases) {
        node->setPosition(c.position);
        facing.animateNode(node, 0);
        EXPECT_NEAR(node->getRotation().Y, c.yaw, 1e-3f) << c.position.X << "," << c.position.Z;
        EXPECT_EQ(node->getPosition(), c.position);
    }
    facing.animateNode(node, 0); // nothing moved it since
    EXPECT_EQ(node->getRotation(), core::vector3df(0, 0, 0));
    EXPECT_EQ(node->getPosition(), core::vector3df(0, 0, 0));
}

TEST_F(ModelEditor, AModelChosenTwiceKeepsOneShipFacingAndCountsItsTriangles)
{
    modelEditor.trisText = device->getGUIEnvironment()->addStaticText(L"Tris: Pick Model", {0, 0, 100, 16});
    createEditorModelView();
    modelEditor.currentModel = addCubeModel(L"cube");
    showEditorModel();
    showEditorModel();
    const auto& animators = modelEditor.view->node->getAnimators();
    ASSERT_EQ(animators.size(), 1u);
    EXPECT_EQ(*animators.begin(), modelEditor.view->facing);
    EXPECT_EQ(std::wstring(modelEditor.trisText->getText()), L"Tris: 12");
    ASSERT_NE(modelEditor.view->selector, nullptr);
    EXPECT_EQ(modelEditor.view->selector->getReferenceCount(), 1) << "the old selector was dropped";
}

// Choosing a model while "Animate Ship" is pressed drops the circling; the button stays pressed, and the next two
// clicks (release, press) bring it back.
TEST_F(ModelEditor, ChoosingAModelStopsTheAnimationUntilTheButtonIsClickedTwice)
{
    createEditorModelView();
    modelEditor.currentModel = addCubeModel(L"cube");
    showEditorModel();
    scene::ISceneNode* node = modelEditor.view->node;
    scene::ISceneNodeAnimator* circle =
        device->getSceneManager()->createFlyCircleAnimator({0, 0, 0}, 5.f, 0.00025f, {0, 1, 0}, 0.f, 0.f);
    AnimToggle toggle(circle, node, true);
    circle->drop();
    gui::IGUIButton* button = device->getGUIEnvironment()->addButton({0, 0, 10, 10}, nullptr, -45010);
    button->setIsPushButton(true);
    const auto click = [&](bool pressedAfter) {
        button->setPressed(pressedAfter);
        GUIEvent event;
        event.Caller = button;
        event.EventType = GEVT_Clicked;
        EXPECT_FALSE(toggle.OnEvent(event));
    };
    click(true);
    EXPECT_EQ(node->getAnimators().size(), 2u);
    showEditorModel();
    EXPECT_EQ(node->getAnimators().size(), 1u);
    EXPECT_TRUE(button->isPressed());
    click(false);
    EXPECT_EQ(node->getAnimators().size(), 1u);
    click(true);
    EXPECT_EQ(node->getAnimators().size(), 2u);
}

TEST_F(ModelEditor, SwitchesFollowTheButtonAndLetTheEventGoOn)
{
    gui::IGUIButton* button = device->getGUIEnvironment()->addButton({0, 0, 10, 10}, nullptr, -45006);
    button->setIsPushButton(true);
    scene::ISceneNode* node = device->getSceneManager()->addEmptySceneNode();
    bool shown = false;
    NodeToggle visible(node, true), hidden(node, false);
    BoolToggle flag(&shown);
    GUIEvent event;
    event.Caller = button;
    button->setPressed(true);
    EXPECT_FALSE(flag.OnEvent(event));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(hidden.OnEvent(event));
    EXPECT_FALSE(node->isVisible()) << "pressed means hidden without the flag";
    EXPECT_FALSE(visible.OnEvent(event));
    EXPECT_TRUE(node->isVisible());
    event.EventType = GEVT_Mouse_Over;
    button->setPressed(false);
    flag.OnEvent(event);
    EXPECT_TRUE(shown) << "only a click acts";
}

TEST_F(ModelEditor, MenuCallbacksConsumeEveryItemSelectionAndNothingElse)
{
    gui::IGUIContextMenu* menu = device->getGUIEnvironment()->addContextMenu({0, 0, 100, 100});
    menu->addItem(L"Main Menu", 0);
    GUIEvent event;
    event.Caller = menu;
    event.EventType = GEVT_Menu_Item_Selected;
    EXPECT_TRUE(onEditorFileMenu(event)) << "no item selected";
    EXPECT_TRUE(onEditorBackgroundMenu(event));
    EXPECT_FALSE(modelEditor.mainMenuRequest);
    event.EventType = GEVT_Clicked;
    EXPECT_FALSE(onEditorFileMenu(event));
    EXPECT_FALSE(onEditorBackgroundMenu(event));
}

struct OverlayCase {
    unsigned region, line;
    bool impact;
    uint32_t colour;
};

TEST(RegionOverlay, ColoursComeFromThePaletteTintedPerLine)
{
    const OverlayCase cases[] = {
        {0, 0, false, 0xFF795300}, {0, 0, true, 0xFFCC0000},  {1, 1, false, 0xFF7799CC},
        {2, 1, true, 0xFFCCFF76},  {4, 2, false, 0xFFFFC353}, {5, 0, false, 0xFF795300},
    };
    for (const OverlayCase& c : cases)
        EXPECT_EQ(regionOverlayColour(c.region, c.line, c.impact), c.colour)
            << "region " << c.region << " line " << c.line;
}

TEST(RegionOverlay, ChannelsAreCappedWithoutCarryingIntoTheNext)
{
    EXPECT_EQ(addColourCapped(0xFFF0F0F0, 0x00535353), 0xFFFFFFFFu);
    EXPECT_EQ(addColourCapped(0x10FF0010, 0x00010203), 0x10FF0213u);
}

TEST(PickTexts, ARightClickCopiesThePointALeftClickThePointAndTheNormal)
{
    const core::vector3df point(0.5f, -1.25f, 2.f), normal(0, 1, 0);
    const PickTexts right = formatPickTexts(point, nullptr);
    EXPECT_EQ(right.clipboard, "0.5000,-1.2500,2.0000");
    EXPECT_EQ(right.message, "Pos: <0.5000,-1.2500,2.0000>\n\nCopied to clipboard");
    const PickTexts left = formatPickTexts(point, &normal);
    EXPECT_EQ(left.clipboard, "0.5000,-1.2500,2.0000, 0.0000,1.0000,0.0000");
    EXPECT_EQ(left.message, "Pos: <0.5000,-1.2500,2.0000>\nNormal: <0.0000,1.0000,0.0000>\n\nCopied to clipboard");
}

}
