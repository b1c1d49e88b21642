// The loading screen: what it shows, and the hand-over of stage texts from other threads to the main thread.
#include "app/loading_screen.h"

#include <irrlicht/irrlicht.h>

#include <ctime>
#include <filesystem>
#include <mutex>
#include <thread>

#include "app/app_state.h"
#include "app/data_discovery.h"
#include "app/process_state.h"
#include "foundation/localisation.h"
#include "foundation/random.h"
#include "foundation/text_file.h"

namespace {

using irr::core::recti;
using irr::video::SColor;

// Draws the frames a player sees during loading, from one state object that belongs to the main
// thread. The first showLoadingScreen call picks a background and reads the tips; each later call
// with a text adds a line and redraws everything. Another thread may not draw, so postLoadingStage
// queues its text under a lock until showPostedLoadingStages collects it on the main thread.
// closeLoadingScreen resets the state, which makes the next show prepare afresh.
struct LoadingScreen {
    bool prepared = false;
    irr::video::ITexture* background = nullptr; // the driver's; removed from it when the screen closes
    std::vector<std::wstring> lines;
    std::vector<std::wstring> tips;
    int currentTip = 0;
    // Starting at 0 makes the first drawn frame that has tips choose one at once.
    std::time_t lastTipChange = 0;
};
LoadingScreen screen; // main thread only

// Texts other threads left for the main thread.
std::mutex postedLock;
// Touched only while postedLock is held.
std::vector<std::wstring> posted;
// The thread that draws: the main thread, which runs the static initialisers.
const std::thread::id drawingThread = std::this_thread::get_id();

bool fileExists(const std::string& path)
{
    // With the error code, a path that cannot be examined counts as missing instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

void loadBackground(irr::video::IVideoDriver* driver)
{
    const std::vector<std::string> candidates = loadingBackgroundCandidates();
    if (candidates.empty() || !driver)
        return;
    // Drops the two lowest bits of the draw before the modulo: a draw of 14 gives 3, which picks
    // index 1 of 2 candidates.
    const size_t pick = size_t(rand15() >> 2) % candidates.size();
    // May be null when the picture cannot be read; drawBackground then leaves the screen black.
    screen.background = driver->getTexture(candidates[pick].c_str());
}

void loadTips()
{
    screen.tips.clear();
    // The player's language comes first and English second; the first file that exists ends the
    // search, even when it holds no lines.
    for (const std::string& language : {processOptions.currentLocale, std::string("english")}) {
        const std::string path = resolveDataPath("Locales/" + language + "_tips.txt");
        if (fileExists(path)) {
            readTextLinesWide(path, screen.tips);
            return;
        }
    }
}

void prepare(irr::video::IVideoDriver* driver)
{
    // Marks the attempt, not its success, so a missing picture or tips file is not looked for
    // again on each call.
    screen.prepared = true;
    loadBackground(driver);
    loadTips();
}

void drawBackground(irr::video::IVideoDriver* driver)
{
    if (!screen.background)
        return;
    const irr::core::dimension2du screenSize = driver->getScreenSize();
    const irr::core::dimension2du size = screen.background->getOriginalSize();
    // A zero size would divide by zero in the scale below.
    if (size.Width == 0 || size.Height == 0)
        return;
    // The smaller ratio keeps the whole picture visible: 1024x768 on a 1920x1080 screen has ratios
    // 1.875 and 1.40625, so it is drawn 1440x1080 at x = 240, y = 0.
    const float scale = std::min(float(screenSize.Width) / float(size.Width),
                                 float(screenSize.Height) / float(size.Height));
    const int w = int(float(size.Width) * scale), h = int(float(size.Height) * scale);
    const int x = (int(screenSize.Width) - w) / 2, y = (int(screenSize.Height) - h) / 2;
    driver->draw2DImage(screen.background, recti(x, y, x + w, y + h), recti(0, 0, int(size.Width), int(size.Height)),
                        nullptr, nullptr, true);
}

irr::gui::IGUIFont* skinFont(irr::gui::IGUIEnvironment* gui)
{
    irr::gui::IGUISkin* skin = gui ? gui->getSkin() : nullptr;
    return skin ? skin->getFont() : nullptr;
}

void drawStageLines(irr::gui::IGUIFont* font)
{
    if (!font)
        return;
    for (size_t i = 0; i < screen.lines.size(); ++i) {
        // Lines are 14 pixels apart: the third (i = 2) has its black shadow at y = 31 and its
        // green text over it at y = 30.
        const int top = int(14 * i);
        font->draw(screen.lines[i].c_str(), recti(3, 3 + top, 6003, 17 + top), SColor(0xFF000000));
        font->draw(screen.lines[i].c_str(), recti(2, 2 + top, 6002, 16 + top), SColor(0xFF0AFF0A));
    }
}

// Centred text with a black shadow one pixel right and down.
void drawShadowed(irr::gui::IGUIFont* font, const wchar_t* text, const recti& box, SColor colour)
{
    font->draw(text, recti(box.UpperLeftCorner.X + 1, box.UpperLeftCorner.Y + 1, box.LowerRightCorner.X + 1,
                           box.LowerRightCorner.Y + 1), SColor(0xFF000000), true, false);
    font->draw(text, box, colour, true, false);
}

void drawTip(irr::video::IVideoDriver* driver, irr::gui::IGUIEnvironment* gui)
{
    if (screen.tips.empty())
        return;
    const std::time_t now = std::time(nullptr);
    // The clock counts whole seconds, so a tip stays for at least 9 counted seconds, and changes
    // only when a frame is drawn.
    if (now - screen.lastTipChange > 8) {
        screen.lastTipChange = now;
        screen.currentTip = chooseNextTip(screen.currentTip, int(screen.tips.size()), rand15());
    }
    const auto frank = appState.fontsById.find(L"frank_12");
    // A missing entry and a null font are treated alike: both fall back to the skin's font.
    irr::gui::IGUIFont* font = frank != appState.fontsById.end() && frank->second ? frank->second : skinFont(gui);
    if (!font)
        return;
    const int w = int(driver->getScreenSize().Width), h = int(driver->getScreenSize().Height);
    const std::wstring heading = translate(L"#tip");
    drawShadowed(font, heading.c_str(), recti(0, h - 60, w, h - 40), SColor(0xFFFF8080));
    drawShadowed(font, screen.tips[size_t(screen.currentTip)].c_str(), recti(0, h - 40, w, h - 4), SColor(0xFFFFFFFF));
}

// Uses the device without a test; showLoadingScreen has checked it before calling.
void drawFrame()
{
    irr::video::IVideoDriver* driver = appState.engineDevice->getVideoDriver();
    if (!driver)
        return;
    driver->beginScene(true, false, SColor(0xFF000000));
    drawBackground(driver);
    drawStageLines(skinFont(appState.engineDevice->getGUIEnvironment()));
    drawTip(driver, appState.engineDevice->getGUIEnvironment());
    driver->endScene();
}

bool onDrawingThread() { return std::this_thread::get_id() == drawingThread; }

} // namespace

void showLoadingScreen(const wchar_t* text)
{
    if (!appState.engineDevice || !onDrawingThread())
        return;
    if (!screen.prepared)
        prepare(appState.engineDevice->getVideoDriver());
    // Also lets the window handle its events during a long load. When it returns false the device
    // is closing, and the text is neither kept nor drawn.
    if (!appState.engineDevice->run())
        return;
    if (!text && screen.lines.empty()) {
        if (irr::video::IVideoDriver* driver = appState.engineDevice->getVideoDriver()) {
            driver->beginScene(true, false, SColor(0xFF000000));
            driver->endScene();
        }
        return;
    }
    // Added before drawFrame() so that the new line shows in this very frame.
    if (text)
        screen.lines.emplace_back(text);
    drawFrame();
}

void showLoadingStage(const wchar_t* key)
{
    const std::wstring text = translate(key);
    showLoadingScreen(text.c_str());
}

void closeLoadingScreen()
{
    // Has to precede the reset below, which forgets the pointer; the driver would otherwise keep
    // the texture loaded.
    if (screen.background && appState.engineDevice && appState.engineDevice->getVideoDriver())
        appState.engineDevice->getVideoDriver()->removeTexture(screen.background);
    screen = LoadingScreen{};
}

void postLoadingStage(const std::wstring& text)
{
    // The main thread skips the queue, so its text appears ahead of those still waiting there.
    if (onDrawingThread()) {
        showLoadingScreen(text.c_str());
        return;
    }
    std::lock_guard<std::mutex> hold(postedLock);
    posted.push_back(text);
}

void showPostedLoadingStages()
{
    std::vector<std::wstring> texts;
    {
        // Only the swap happens under the lock, so a posting thread never waits for the frames
        // drawn below.
        std::lock_guard<std::mutex> hold(postedLock);
        texts.swap(posted);
    }
    for (const std::wstring& text : texts)
        showLoadingScreen(text.c_str());
}

// Refers to the live list: the next stage extends it and closeLoadingScreen() empties it.
const std::vector<std::wstring>& loadingStageLines() { return screen.lines; }

std::vector<std::string> loadingBackgroundCandidates()
{
    std::vector<std::string> candidates;
    const std::string first = resolveDataPath("Images/loading_background.png");
    if (!fileExists(first))
        return candidates;
    candidates.push_back(first);
    const std::string folder = std::filesystem::path(first).parent_path().string();
    // The empty case avoids a leading slash, which would point at the root folder.
    const std::string prefix = (folder.empty() ? std::string() : folder + "/") + "loading_background";
    // Stops at the first gap: with variants 1, 2 and 4 present, 4 is not found.
    for (int n = 1;; ++n) {
        const std::string path = prefix + std::to_string(n) + ".png";
        if (!fileExists(path))
            break;
        candidates.push_back(path);
    }
    return candidates;
}

int chooseNextTip(int current, int count, int draw)
{
    // Also keeps the modulo below from dividing by zero.
    if (count <= 0)
        return 0;
    const int pick = draw % count;
    // With 5 tips a draw of 12 gives 2, or 3 when 2 is already showing; from the last tip it wraps
    // to 0. A single tip repeats, since (0 + 1) % 1 is 0.
    return pick == current ? (pick + 1) % count : pick;
}
