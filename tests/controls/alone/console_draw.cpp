// The console window on the null driver: its elements and ids, showing and hiding, and drawing a full buffer
// without allocating once the lines are wrapped.
#include <gtest/gtest.h>

#include <irrlicht/irrlicht.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "app/gui_event_type.h"
#include "controls/console.h"
#include "controls/console_window.h"
#include "controls/key_actions.h"
#include "controls/key_bindings.h"
#include "foundation/log.h"
#include "gui/gui_callbacks.h"
#include "gui/ttf_font.h"
#include "script/interface_script_faults.h"

// Every allocation of this test program goes through here; only the counting window looks at the count. The
// replacements pair malloc with free, which the compiler cannot see through the inlined operators.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size)
{
    if (counting.load(std::memory_order_relaxed))
        allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace irr;

class ConsoleWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        device = createDevice(video::EDT_NULL, core::dimension2du(800, 600));
        ASSERT_NE(device, nullptr);
        gui::IGUIEnvironment* gui = device->getGUIEnvironment();
        gui::IGUIFont* font = createTTFont(gui, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 12);
        ASSERT_NE(font, nullptr);
        gui->getSkin()->setFont(font);
        font->drop();
        initConsole(); // no program device: the buffer only
        createConsoleWindowIn(gui);
        ASSERT_NE(consoleWindowElement(), nullptr);
    }
    void TearDown() override
    {
        clearGuiCallbackTable();
        device->drop(); // the GUI goes, and with it the window
    }

    IrrlichtDevice* device = nullptr;
};

TEST_F(ConsoleWindowTest, BuiltHiddenWithItsIdsBoundAndToggled)
{
    gui::IGUIElement* window = consoleWindowElement();
    EXPECT_EQ(window->getID(), consoleWindowId);
    EXPECT_EQ(window->getAbsolutePosition(), core::recti(50, 50, 650, 550));
    EXPECT_FALSE(consoleVisible()) << "the console starts hidden";
    ASSERT_NE(findGuiCallback(consoleWindowId), nullptr);
    ASSERT_NE(findGuiCallback(consoleInputLineId), nullptr);
    EXPECT_EQ(consoleLineView()->getRelativePosition().getWidth(), 574);

    toggleConsole();
    EXPECT_TRUE(consoleVisible());
    gui::IGUIElement* focus = device->getGUIEnvironment()->getFocus();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->getID(), consoleInputLineId) << "the input line takes the focus";

    clearGuiCallbackTable();
    bindConsoleWindowCallbacks();
    const GuiCallbackEntry* closed = findGuiCallback(consoleWindowId);
    ASSERT_NE(closed, nullptr);
    EXPECT_TRUE(runGuiCallback(*closed, GUIEvent{window, nullptr, GEVT_Closed}));
    EXPECT_FALSE(consoleVisible()) << "closing hides";
    EXPECT_EQ(device->getGUIEnvironment()->getFocus(), nullptr);
    toggleConsole();
    hideConsole();
    EXPECT_FALSE(consoleVisible());
}

TEST_F(ConsoleWindowTest, TheInputLineRunsItsTextOnEnter)
{
    registerConsoleCommand(L"ping", [](const std::vector<std::wstring>&) { consolePrint(L"pong"); }, L"");
    gui::IGUIElement* input = consoleWindowElement()->getElementFromId(consoleInputLineId, true);
    ASSERT_NE(input, nullptr);
    input->setText(L"ping");
    clearConsoleLines();
    const GuiCallbackEntry* entry = findGuiCallback(consoleInputLineId);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(runGuiCallback(*entry, GUIEvent{input, nullptr, GEVT_EditBox_Enter_Pressed}));
    EXPECT_EQ(consoleLines(), (std::vector<std::wstring>{L"> ping", L"pong"}));
    EXPECT_STREQ(input->getText(), L"");
    EXPECT_TRUE(runGuiCallback(*entry, GUIEvent{input, nullptr, GEVT_EditBox_Enter_Pressed})) << "empty: consumed";
    EXPECT_EQ(consoleLines().size(), 2u);
}

// Typed keys edit the line at its cursor; Enter raises the edit-box enter event that the callback table routes.
TEST_F(ConsoleWindowTest, TheInputLineEditsAtItsCursor)
{
    toggleConsole();
    gui::IGUIEnvironment* gui = device->getGUIEnvironment();
    gui::IGUIElement* input = gui->getFocus();
    ASSERT_NE(input, nullptr);
    ASSERT_EQ(input->getID(), consoleInputLineId);
    const auto key = [&](EKEY_CODE code, wchar_t c, bool control = false) {
        SEvent event{};
        event.EventType = EET_KEY_INPUT_EVENT;
        event.KeyInput.Key = code;
        event.KeyInput.Char = c;
        event.KeyInput.PressedDown = true;
        event.KeyInput.Control = control;
        return gui->postEventFromUser(event);
    };
    for (wchar_t c : std::wstring(L"ecxo"))
        EXPECT_TRUE(key(KEY_KEY_A, c));
    EXPECT_TRUE(key(KEY_LEFT, 0));
    EXPECT_TRUE(key(KEY_BACK, 0)) << "removes the x before the cursor";
    EXPECT_TRUE(key(KEY_KEY_H, L'h'));
    EXPECT_TRUE(key(KEY_END, 0));
    EXPECT_TRUE(key(KEY_SPACE, L' '));
    EXPECT_TRUE(key(KEY_HOME, 0));
    EXPECT_TRUE(key(KEY_DELETE, 0));
    EXPECT_TRUE(key(KEY_KEY_E, L'e'));
    EXPECT_STREQ(input->getText(), L"echo ");
    EXPECT_FALSE(key(KEY_F5, 0)) << "keys that type nothing go on to the key bindings";
    EXPECT_FALSE(key(KEY_KEY_S, 0, true)) << "as do Ctrl shortcuts other than paste";
    SEvent released{};
    released.EventType = EET_KEY_INPUT_EVENT;
    released.KeyInput.Key = KEY_KEY_A;
    released.KeyInput.Char = L'a';
    EXPECT_FALSE(gui->postEventFromUser(released)) << "releases are not the line's";
    EXPECT_STREQ(input->getText(), L"echo ");
}

// The key that opens the console closes it from its own focused input line: the line leaves that key to the key
// bindings, as the shell hands on a key the GUI does not take, instead of typing "~" or "`".
TEST_F(ConsoleWindowTest, TheConsoleKeyClosesItFromItsInputLine)
{
    const NativeKeyAction* action = findKeyAction(L"console");
    if (!action)
        action = registerKeyAction(L"console", [](uint8_t flags) {
            if (flags & KF_Pressed)
                toggleConsole();
            return false;
        });
    activateKeyBindings();
    bindKeyFromConfigLine(L"~", L"console", true);
    toggleConsole();
    gui::IGUIEnvironment* gui = device->getGUIEnvironment();
    gui::IGUIElement* input = gui->getFocus();
    ASSERT_NE(input, nullptr);
    ASSERT_EQ(input->getID(), consoleInputLineId);
    // The shell's order: the GUI first, the key's binding when the GUI did not take the key.
    const auto press = [&](EKEY_CODE code, wchar_t c, bool shift) {
        SEvent event{};
        event.EventType = EET_KEY_INPUT_EVENT;
        event.KeyInput.Key = code;
        event.KeyInput.Char = c;
        event.KeyInput.PressedDown = true;
        event.KeyInput.Shift = shift;
        if (!gui->postEventFromUser(event))
            runKeyBinding(int(code), KF_Pressed | (shift ? KF_Shift : 0));
    };
    press(KEY_KEY_A, L'a', false);
    EXPECT_STREQ(input->getText(), L"a");
    press(KEY_OEM_3, L'~', true);
    EXPECT_STREQ(input->getText(), L"a") << "the console key types nothing";
    EXPECT_FALSE(consoleVisible()) << "it closes the console";
    press(KEY_OEM_3, L'`', false);
    EXPECT_TRUE(consoleVisible()) << "and opens it again";
    press(KEY_OEM_3, L'`', false);
    EXPECT_FALSE(consoleVisible());

    unbindKey(0xC0);
    toggleConsole();
    press(KEY_OEM_3, L'~', true);
    EXPECT_STREQ(input->getText(), L"a~") << "unbound, the key is a character like any other";
    EXPECT_TRUE(consoleVisible());
}

// A failed interface script opens the console once a game, with the place of the first failure as its newest line;
// a console the player already opened stays open, and a later failure of the same game does not nag.
TEST_F(ConsoleWindowTest, AFailedInterfaceScriptOpensTheConsoleAtItsPlace)
{
    forgetInterfaceScriptFault();
    showInterfaceScriptFault();
    EXPECT_FALSE(consoleVisible()) << "nothing failed";

    ASSERT_TRUE(addLogSink(consoleLogSink)); // as the shell does: the console copies every log line
    const auto newest = [] {
        const std::vector<std::wstring> lines = consoleLines();
        return lines.empty() ? std::wstring() : lines.back();
    };
    noteInterfaceScriptFault("Game Data/gui/top_bar.as", 12, "No matching symbol 'x'");
    noteInterfaceScriptFault("Game Data/gui/fleets.as", 40, "Null pointer access");
    clearConsoleLines();
    showInterfaceScriptFault();
    EXPECT_TRUE(consoleVisible());
    EXPECT_EQ(newest(), L"Interface script error at Game Data/gui/top_bar.as line 12: No matching symbol 'x'")
        << "the first failure, which explains the rest";

    const size_t shown = consoleLines().size();
    showInterfaceScriptFault();
    noteInterfaceScriptFault("raising.as", 5, "Null pointer access");
    showInterfaceScriptFault();
    EXPECT_EQ(consoleLines().size(), shown) << "told once a game";
    EXPECT_TRUE(consoleVisible()) << "an open console stays open";

    hideConsole();
    forgetInterfaceScriptFault(); // the next game
    noteInterfaceScriptFault("raising.as", 5, "Null pointer access");
    showInterfaceScriptFault();
    EXPECT_TRUE(consoleVisible());
    EXPECT_EQ(newest(), L"Interface script error at raising.as line 5: Null pointer access");
    removeConsoleLogSink(consoleLogSink);
    hideConsole();
}

// The whole open console, frame, caption, close button, line view, scroll bar and an input line holding text, is
// drawn without allocating once the lines are wrapped.
TEST_F(ConsoleWindowTest, DrawingTheOpenConsoleAllocatesNothing)
{
    for (int i = 0; i < 600; ++i)
        consolePrint(L"line " + std::to_wstring(i) + L": " + std::wstring(size_t(40 + i % 120), L'w'));
    toggleConsole();
    gui::IGUIEnvironment* gui = device->getGUIEnvironment();
    video::IVideoDriver* driver = device->getVideoDriver();
    gui::IGUIElement* scrollBar = nullptr;
    for (gui::IGUIElement* child : consoleWindowElement()->getChildren())
        if (child->getType() == gui::EGUIET_SCROLL_BAR)
            scrollBar = child;
    ASSERT_NE(scrollBar, nullptr);
    consoleWindowElement()->getElementFromId(consoleInputLineId, true)->setText(
        L"a typed command longer than the input line is wide, so that it scrolls to keep its cursor in view");
    driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
    gui->drawAll(); // wraps every line once and lays the glyphs out
    driver->endScene();
    setConsoleScrollPosition(consoleScroll().maximum - 30); // a view scrolled back draws other lines
    driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
    gui->drawAll();
    driver->endScene();
    allocations = 0;
    counting = true;
    for (int i = 0; i < 100; ++i) {
        driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
        gui->drawAll();
        driver->endScene();
    }
    counting = false;
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(static_cast<gui::IGUIScrollBar*>(scrollBar)->getPos(), consoleScroll().position);
}

}
