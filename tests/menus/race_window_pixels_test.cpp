// The race window with the real skin, traits and empire images, drawn by OpenGL on a private X server: the flag
// shows in the chosen colour, and a mouse click on a trait that costs 2 points disables the accept button.
#include <gtest/gtest.h>
#include <irrlicht/irrlicht.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "empire/traits.h"
#include "gui/skin.h"
#include "gui/skin_elements.h"
#include "gui/skinned_elements.h"
#include "menus/internal/empire_settings_record.h"
#include "menus/lobby/internal/lobby_window.h"
#include "menus/lobby/internal/race_window.h"
#include "menus/lobby/internal/trait_panel.h"
#include "render/render_state.h"
#include "render/view/empire_images.h"
#include "tests/support/screen_tools.h"
#include "tests/support/temp_home.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"
#include "tests/support/xwd_image.h"

namespace fs = std::filesystem;
using namespace irr;
using namespace std::chrono_literals;

namespace {

constexpr int screenWidth = 1024, screenHeight = 768;
// The window is centred: its corner on the screen.
constexpr int frameLeft = screenWidth / 2 - 400, frameTop = screenHeight / 2 - 285;

class RaceWindowPixels : public testing::Test {
protected:
    void SetUp() override
    {
        QV_NEED_X_SERVER(x);
        setenv("DISPLAY", x.display().c_str(), 1);
        before = fs::current_path();
        fs::current_path(qvtest::sourceDir()); // the shipped content, read only
        device = createDevice(video::EDT_OPENGL, {screenWidth, screenHeight}, 24);
        ASSERT_NE(device, nullptr);
        device->setWindowCaption(L"Race window");
        initDeviceGlobals(device);
        installGuiSkin(device->getGUIEnvironment());
        loadGuiSkin(device->getGUIEnvironment());
        loadMenuSkin();
        loadTraitsFile("Game Data/traits.xml");
        loadEmpireImageLists();
        lobby = std::make_unique<LobbyWindow>();
        lobby->shipSetNames = {L"neumon"};
        lobby->shipSetIcons = {nullptr};
        window = std::make_unique<RaceWindow>(lobby.get());
        lobby->raceWindow = window.get();
    }
    void TearDown() override
    {
        if (!device)
            return;
        window.reset();
        lobby.reset();
        device->getGUIEnvironment()->clear();
        unloadEmpireImageLists();
        clearTraits();
        unloadMenuSkin();
        initDeviceGlobals(nullptr);
        device->closeDevice();
        device->run();
        device->drop();
        fs::current_path(before);
    }

    // `beneath` is what the screen shows where no element draws.
    void drawFrames(int count, video::SColor beneath = video::SColor(0xFF000000))
    {
        for (int i = 0; i < count && device->run(); ++i) {
            device->getVideoDriver()->beginScene(true, true, beneath);
            device->getGUIEnvironment()->drawAll();
            device->getVideoDriver()->endScene();
        }
    }

    qvtest::XwdImage screen()
    {
        std::string why;
        qvtest::XwdImage image = qvtest::captureScreen(x.display(), home.path().string(), why);
        EXPECT_FALSE(image.empty()) << why;
        return image;
    }

    qvtest::XServer x;
    qvtest::TempHome home;
    fs::path before;
    IrrlichtDevice* device = nullptr;
    std::unique_ptr<LobbyWindow> lobby;
    std::unique_ptr<RaceWindow> window;
};

// The window hides the lobby beneath it: over a black and over a white screen every pixel of it is the same.
TEST_F(RaceWindowPixels, TheWindowIsOpaqueOverWhateverLiesBeneath)
{
    EmpireSettings s;
    s.color = 0xFF00C000;
    window->open(&s);
    device->getGUIEnvironment()->removeFocus(device->getGUIEnvironment()->getFocus()); // no blinking edit cursor
    drawFrames(3);
    ASSERT_NE(x.waitForWindow("Race window", 30s).id, 0u);
    std::vector<qvtest::XwdImage> shots;
    for (const video::SColor beneath : {video::SColor(0xFF000000), video::SColor(0xFFFFFFFF)}) {
        drawFrames(2, beneath);
        shots.push_back(screen());
        ASSERT_FALSE(shots.back().empty());
    }
    const core::recti at = window->frame->getAbsolutePosition();
    ASSERT_EQ(at.UpperLeftCorner, core::position2di(frameLeft, frameTop));
    int showingThrough = 0;
    for (int row = at.UpperLeftCorner.Y; row < at.LowerRightCorner.Y; ++row)
        for (int column = at.UpperLeftCorner.X; column < at.LowerRightCorner.X; ++column) {
            const qvtest::Rgb over = shots[0].at(column, row), under = shots[1].at(column, row);
            showingThrough += over.r != under.r || over.g != under.g || over.b != under.b;
        }
    EXPECT_EQ(showingThrough, 0) << "pixels of the window that show what lies beneath, of "
                                 << at.getWidth() * at.getHeight();
}

TEST_F(RaceWindowPixels, TheFlagShowsInTheEmpireColourAndACostlyTraitDisablesAccept)
{
    ASSERT_GE(getFlagCount(), 1u);
    EmpireSettings s;
    s.color = 0xFF00C000;
    s.flag = 0;                 // white and grey bands, tinted by the colour
    s.portrait = 0xFFFFFFFF;    // no portrait over the flag
    window->open(&s);
    drawFrames(3);
    ASSERT_NE(x.waitForWindow("Race window", 30s).id, 0u);
    drawFrames(2);
    const qvtest::XwdImage shown = screen();
    // The flag's square: (328, 30) to (464, 166) in the window. Its light bands are the colour itself.
    const int flagLeft = frameLeft + 328, flagTop = frameTop + 30;
    const int green = qvtest::countColour(shown, flagLeft, flagTop, flagLeft + 136, flagTop + 136, {0, 192, 0});
    EXPECT_GT(green, 136 * 136 / 3) << "the flag in the empire's colour";
    EXPECT_EQ(qvtest::countColour(shown, flagLeft, flagTop, flagLeft + 136, flagTop + 136, {255, 255, 255}), 0)
        << "no untinted flag pixels";

    // The first category's page; its first trait costs 2 points. A click on its title bar chooses it.
    TraitPanel* costly = nullptr;
    for (TraitPanel* panel : window->traitPanels)
        if (!costly && traitCost(*panel->trait) == 2)
            costly = panel;
    ASSERT_NE(costly, nullptr) << "the shipped traits have one of cost 2";
    window->page = 1;
    window->layoutPage();
    while (!costly->isVisible() && window->page < int(window->tabButtons.size())) {
        ++window->page;
        window->layoutPage();
    }
    drawFrames(2);
    EXPECT_TRUE(window->acceptButton->isEnabled());
    const core::recti bar = costly->titleButton->getAbsolutePosition();
    const int clickX = bar.LowerRightCorner.X - 8, clickY = bar.UpperLeftCorner.Y + 28;
    ASSERT_TRUE(qvtest::runXTool({"xdotool", "search", "--name", "^Race window$", "windowfocus", "--sync"},
                                 x.display()));
    ASSERT_TRUE(qvtest::runXTool({"xdotool", "mousemove", "--sync", std::to_string(clickX), std::to_string(clickY)},
                                 x.display()));
    ASSERT_TRUE(qvtest::runXTool({"xdotool", "click", "1"}, x.display()));
    ASSERT_TRUE(qvtest::waitUntil([&] {
        drawFrames(1);
        return costly->isSelected();
    }, 30s)) << "the click never reached the trait";
    EXPECT_FALSE(window->acceptButton->isEnabled());
    EXPECT_EQ(window->points, -2);
}

}
