// End to end: the model editor of the real program on a private X server. "+developer" shows the editor buttons;
// the editor clears to Dark Blue, draws the model chosen in "Load Model" at the centre, turns it on Right and zooms on
// '-' and '='; clicks on it put the point (and normal) on the X clipboard; those numbers, written into a mod's model
// as a firing point, load cleanly and are drawn where the click was; File > Main Menu gives the keys back to the
// bindings.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/menus/menu_program.h"
#include "tests/support/file_bytes.h"
#include "tests/support/program_runner.h"
#include "tests/support/screen_tools.h"
#include "tests/support/temp_home.h"
#include "tests/support/ui_marks.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_server.h"
#include "tests/support/xwd_image.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

using qvtest::countColour;
using qvtest::runXTool;

constexpr qvtest::Rgb darkBlue{0, 0, 30};
constexpr qvtest::Rgb editorButtonFace{46, 62, 86}; // the plain engine buttons of the main menu
constexpr qvtest::Rgb firstFiringLine{0x79, 0x53, 0x00};

// A box 1.6 wide and high and 0.6 deep about the origin, faces wound counter-clockwise seen from outside: from the
// orbit's 2.25 it covers the middle of the screen whatever the yaw (so a click beside the message box that a pick
// opens still lands on it), and its outline changes as it turns.
constexpr char boxObj[] = "v -0.8 -0.8 -0.3\nv 0.8 -0.8 -0.3\nv 0.8 0.8 -0.3\nv -0.8 0.8 -0.3\n"
                          "v -0.8 -0.8 0.3\nv 0.8 -0.8 0.3\nv 0.8 0.8 0.3\nv -0.8 0.8 0.3\n"
                          "f 1 4 3\nf 1 3 2\nf 5 6 7\nf 5 7 8\nf 1 5 8\nf 1 8 4\n"
                          "f 2 3 7\nf 2 7 6\nf 4 8 7\nf 4 7 3\nf 1 2 6\nf 1 6 5\n";

class ModelEditorProgram : public testing::Test {
protected:
    void SetUp() override
    {
        QV_NEED_X_SERVER(x);
        writeMod("");
    }

    fs::path root() const { return home.path() / "Documents/My Games/Quorvane"; }
    std::string log() const { return qvtest::readFileBytes(root() / "log.txt"); }

    // The mod "edtest": its models.txt replaces the game's, so its one model "probe" heads the list.
    void writeMod(const std::string& extraLine) const
    {
        const fs::path mod = root() / "Mods/edtest";
        qvtest::writeFileBytes(mod / "modinfo.txt", "Name: Editor test\n");
        qvtest::writeFileBytes(mod / "Models/probe.obj", boxObj);
        qvtest::writeFileBytes(mod / "Models/models.txt", "Model: probe\nFile: probe.obj\n" + extraLine);
    }

    bool run(const std::vector<std::string>& arguments) { return runXTool(arguments, x.display()); }
    void click(int atX, int atY, const char* button = "1")
    {
        ASSERT_TRUE(run({"xdotool", "mousemove", "--sync", std::to_string(atX), std::to_string(atY)}));
        ASSERT_TRUE(run({"xdotool", "click", button}));
    }
    qvtest::XwdImage screen() const
    {
        std::string why;
        return qvtest::captureScreen(x.display(), home.path().string(), why);
    }
    template <class Check>
    bool screenShows(Check&& check, std::chrono::seconds limit = 60s)
    {
        std::string why;
        return qvtest::screenUntil(x.display(), home.path().string(), shot, check, 300ms, limit, why);
    }
    qvtest::UiRect mark(const std::string& name)
    {
        std::optional<qvtest::UiRect> found;
        const bool logged = qvtest::waitUntil([&] {
            std::this_thread::sleep_for(200ms);
            found = qvtest::loggedUiRect(log(), name);
            return found.has_value();
        }, 60s);
        return logged ? *found : qvtest::UiRect{};
    }
    // What the X clipboard holds (xclip, as a user pasting it would see it); empty while nobody owns it.
    std::string clipboard() const
    {
        qvtest::RunningProgram xclip({"-o", "-selection", "clipboard"}, {{"DISPLAY", x.display()}}, "xclip");
        const qvtest::ProgramEnd end = xclip.wait(30s);
        return end.ended && end.exitCode == 0 ? xclip.standardOutput() : std::string();
    }
    std::string clipboardChangedFrom(const std::string& before)
    {
        std::string now;
        const bool changed = qvtest::waitUntil([&] {
            std::this_thread::sleep_for(200ms);
            now = clipboard();
            return now != before;
        }, 30s);
        return changed ? now : std::string("(the clipboard did not change from \"" + before + "\")");
    }
    int centreX() const { return window.width / 2; }
    int centreY() const { return window.height / 2; }
    // Pixels of the model (anything but the background) in the square of half size `r` about the centre.
    int modelPixels(const qvtest::XwdImage& image, int r) const
    {
        return 4 * r * r - countColour(image, centreX() - r, centreY() - r, centreX() + r, centreY() + r, darkBlue);
    }
    size_t screenshotCount() const
    {
        const fs::path folder = root() / "Screenshots";
        std::error_code ec;
        size_t n = 0;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            ++n;
        return n;
    }

    qvtest::RunningProgram start()
    {
        auto environment = qvtest::homeEnvironment(home.path(), x.display());
        environment["QUORVANE_TEST_UI_RECTS"] = "1";
        return qvtest::RunningProgram({"+developer", "+mod", "edtest", "-verbose"}, environment);
    }
    void openEditorAndChooseProbe();
    void turnAndZoom();
    void hideMovingLights();
    std::string pick(int atX, int atY, const char* button, const std::string& before);

    qvtest::TempHome home;
    qvtest::XServer x;
    qvtest::XServer::Window window;
    qvtest::XwdImage shot;
};

void ModelEditorProgram::openEditorAndChooseProbe()
{
    click(window.width - 65, window.height - 37); // "#MM_ModelEd"
    const int w = window.width, h = window.height;
    ASSERT_TRUE(screenShows([&](const qvtest::XwdImage& s) {
        return countColour(s, w / 2, 120, w - 20, h / 2, darkBlue) > (w / 2 - 20) * (h / 2 - 120) * 9 / 10;
    })) << "Dark Blue (0, 0, 30) fills the screen\n" << log();
    const qvtest::UiRect list = mark("Load Model list");
    ASSERT_GT(list.w, 0) << log();
    // Chosen again within the list's half second: a loaded machine may see the two clicks further apart, so the
    // double click is repeated until the model shows.
    const bool shown = qvtest::waitUntil([&] {
        run({"xdotool", "mousemove", "--sync", std::to_string(list.x + 40), std::to_string(list.y + 10)});
        run({"xdotool", "click", "--repeat", "2", "--delay", "100", "1"});
        run({"xdotool", "mousemove", "--sync", std::to_string(w - 5), std::to_string(h / 2)});
        return screenShows([&](const qvtest::XwdImage& s) { return modelPixels(s, 50) == 100 * 100; }, 5s);
    }, 90s);
    ASSERT_TRUE(shown) << "the model covers the centre\n" << log();
}

// The two circling lights (and their halos) off: the model's outline and colours then stand still.
void ModelEditorProgram::hideMovingLights()
{
    for (const char* name : {"Show/Hide White Light", "Show/Hide Orange Light"}) {
        const qvtest::UiRect button = mark(name);
        click(button.centreX(), button.centreY());
    }
}

std::string ModelEditorProgram::pick(int atX, int atY, const char* button, const std::string& before)
{
    click(atX, atY, button);
    return clipboardChangedFrom(before);
}

// The centre row's mask of model pixels, to see the outline move.
std::vector<bool> outline(const qvtest::XwdImage& s, int cx, int cy)
{
    std::vector<bool> mask;
    for (int y = cy - 300; y < cy + 300; y += 2)
        for (int x = cx - 300; x < cx + 300; x += 2) {
            const qvtest::Rgb p = s.at(x, y);
            mask.push_back(!(p.r < 8 && p.g < 8 && p.b > 22 && p.b < 38));
        }
    return mask;
}

int differing(const std::vector<bool>& a, const std::vector<bool>& b)
{
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += a[i] != b[i];
    return n;
}

// Holding Right turns the view (the outline changes); '-' and '=' arrive as the engine's KEY_MINUS and KEY_PLUS:
// ten taps away shrink the model, ten back restore it.
void ModelEditorProgram::turnAndZoom()
{
    const std::vector<bool> before = outline(screen(), centreX(), centreY());
    // Held for about 34 degrees (the box looks the same only every 180); again while a loaded program read the press
    // and the release in one pass and did not turn.
    const bool turnedView = qvtest::waitUntil([&] {
        run({"xdotool", "keydown", "Right"});
        std::this_thread::sleep_for(250ms);
        run({"xdotool", "keyup", "Right"});
        return screenShows([&](const qvtest::XwdImage& s) {
            return differing(before, outline(s, centreX(), centreY())) > 2000;
        }, 3s);
    }, 60s);
    EXPECT_TRUE(turnedView) << "holding Right turns the view";
    const int turned = modelPixels(shot, 300);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(run({"xdotool", "key", "minus"}));
    EXPECT_TRUE(screenShows([&](const qvtest::XwdImage& s) { return modelPixels(s, 300) < turned * 8 / 10; }, 30s))
        << "'-' moves the camera away";
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(run({"xdotool", "key", "equal"}));
    EXPECT_TRUE(screenShows([&](const qvtest::XwdImage& s) { return modelPixels(s, 300) > turned * 95 / 100; }, 30s))
        << "'=' brings it back";
}

// The picks come first, from the orbit every run starts with: a later run with the picked point as the model's
// firing point sees it at the same place on the screen.
TEST_F(ModelEditorProgram, PicksPointsThatLoadAsFiringPointsAndHandsTheKeysBack)
{
    std::string six;
    {
        qvtest::RunningProgram program = start();
        ASSERT_TRUE(program.started()) << program.problem();
        qvtest::XwdImage menu;
        ASSERT_TRUE(menutest::waitForMainMenu(x, home.path(), window, menu)) << program.output() << log();
        const int w = window.width, h = window.height;
        EXPECT_GT(countColour(menu, w - 130, h - 50, w, h - 25, editorButtonFace), 1500) << "#MM_ModelEd";
        EXPECT_GT(countColour(menu, w - 130, h - 25, w, h, editorButtonFace), 1500) << "#MM_PartEd";
        ASSERT_TRUE(run({"xdotool", "search", "--name", "^Quorvane$", "windowfocus", "--sync"}));
        openEditorAndChooseProbe();
        hideMovingLights();

        // A left click at the centre copies the point and the normal, a right click below its message box the point.
        six = pick(centreX(), centreY(), "1", "");
        const std::string number = R"(-?\d+\.\d{4})";
        const std::string point = number + "," + number + "," + number;
        EXPECT_TRUE(std::regex_match(six, std::regex(point + ", " + point))) << six;
        const std::string three = pick(centreX(), centreY() + 160, "3", six);
        EXPECT_TRUE(std::regex_match(three, std::regex(point))) << three;

        turnAndZoom();

        // Keys stay with the editor (F11, the screenshot key, makes none) until File > Main Menu.
        ASSERT_TRUE(run({"xdotool", "key", "F11"}));
        const qvtest::UiRect file = mark("Editor File menu");
        click(file.x + 10, file.y / 2);
        click(file.x + 20, file.y + 11); // "Main Menu"
        ASSERT_TRUE(menutest::waitForMainMenu(x, home.path(), window, menu)) << log();
        EXPECT_EQ(screenshotCount(), 0u);
        ASSERT_TRUE(run({"xdotool", "key", "F11"}));
        EXPECT_TRUE(qvtest::waitUntil([&] {
            std::this_thread::sleep_for(200ms);
            return screenshotCount() == 1;
        }, 30s)) << "keys reach the bindings again";
        x.closeWindow(window);
        const qvtest::ProgramEnd end = program.wait(120s);
        EXPECT_TRUE(end.ended && end.exitCode == 0) << program.output() << log();
    }

    // The mod's model now fires from the picked point: its first outline line starts where the click was.
    writeMod("Firing Point: point, " + six + ", 30\n");
    qvtest::RunningProgram program = start();
    ASSERT_TRUE(program.started()) << program.problem();
    qvtest::XwdImage menu;
    ASSERT_TRUE(menutest::waitForMainMenu(x, home.path(), window, menu)) << program.output() << log();
    ASSERT_TRUE(run({"xdotool", "search", "--name", "^Quorvane$", "windowfocus", "--sync"}));
    openEditorAndChooseProbe();
    hideMovingLights();
    const qvtest::UiRect firing = mark("Show/Hide Firing Points");
    click(firing.centreX(), firing.centreY());
    EXPECT_TRUE(screenShows([&](const qvtest::XwdImage& s) {
        return countColour(s, centreX() - 12, centreY() - 12, centreX() + 13, centreY() + 13, firstFiringLine) >= 3;
    }, 30s)) << "the firing point's overlay at the picked place";
    EXPECT_EQ(log().find("Bad firing point"), std::string::npos) << log();
    x.closeWindow(window);
    const qvtest::ProgramEnd end = program.wait(120s);
    EXPECT_TRUE(end.ended && end.exitCode == 0) << program.output() << log();
}

}
