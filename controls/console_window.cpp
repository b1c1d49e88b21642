// The console window and its line view. The line view copies new text from the buffer under the console output
// lock, then wraps and draws it on the main thread (fonts belong to it); with nothing new, drawing allocates nothing.
#include "controls/console_window.h"

#include <irrlicht/irrlicht.h>

#include <algorithm>
#include <deque>
#include <string>

#include "app/app_state.h"
#include "app/gui_event_type.h"
#include "app/process_state.h"
#include "controls/console.h"
#include "controls/internal/console_buffer.h"
#include "controls/internal/console_input_line.h"
#include "foundation/log.h"
#include "gui/gui_callbacks.h"
#include "gui/skinned_elements.h"
#include "script/interface_script_faults.h"

using namespace irr;

namespace {

constexpr int windowLeft = 50, windowTop = 50, windowRight = 650, windowBottom = 550;
constexpr int viewRight = 578, viewBottom = 470;

struct ConsoleWindow {
    gui::IGUIEnvironment* environment = nullptr;
    gui::IGUIWindow* window = nullptr;
    gui::IGUIElement* inputLine = nullptr;
    gui::IGUIScrollBar* scrollBar = nullptr;
    gui::IGUIElement* lineView = nullptr;
    int titleHeight = 0;    // the skin's window-button width + 4
    int shownPosition = -1; // the position last given to the scroll bar; another one there is the user's
    int shownMaximum = -1;
};
// The window's elements belong to the GUI root; this record only names them (null until built).
ConsoleWindow console;

int lineHeight(gui::IGUIFont* font) { return font ? std::max(int(font->getDimension(L"A").Height), 1) : 1; }

gui::IGUIFont* skinFont(gui::IGUIEnvironment* environment)
{
    gui::IGUISkin* skin = environment ? environment->getSkin() : nullptr;
    return skin ? skin->getFont() : nullptr;
}

bool focusInsideWindow(gui::IGUIEnvironment* environment)
{
    for (gui::IGUIElement* e = environment->getFocus(); e; e = e->getParent())
        if (e == console.window)
            return true;
    return false;
}

// The line view's own copy of the buffer, wrapped: main thread only, so drawing needs no lock and a font that logs
// while it draws cannot take the log lock under the console lock (the sink takes them the other way round).
struct ViewLine {
    uint64_t serial = 0;
    std::vector<core::stringw> rows;
};
struct LineViewState {
    std::deque<ViewLine> lines;                           // the buffer's lines, same serials, oldest first
    std::vector<std::pair<uint64_t, std::wstring>> fresh; // texts taken under the lock, wrapped after it
    std::vector<std::wstring> rows;                       // the wrapper's output, reused
    int scrollPosition = 0, scrollMaximum = 0;
};
LineViewState view;

// Under the lock: the user's scroll, then copies of the lines that are new or grew since the last frame (only the
// newest lines can change, so the walk stops at the first line already copied). Nothing is copied or allocated
// when nothing was printed.
void takeNewText(ConsoleBuffer& buffer, uint64_t& oldest)
{
    gui::IGUIScrollBar* bar = console.scrollBar;
    if (bar && console.shownPosition >= 0 && bar->getPos() != console.shownPosition)
        buffer.scrollPosition = std::clamp(bar->getPos(), 0, buffer.scrollMaximum);
    view.scrollPosition = buffer.scrollPosition;
    view.scrollMaximum = buffer.scrollMaximum;
    oldest = buffer.lines.empty() ? buffer.nextSerial : buffer.lines.front().serial;
    const uint64_t seen = view.lines.empty() ? 0 : view.lines.back().serial + 1;
    view.fresh.clear();
    auto line = buffer.lines.end();
    while (line != buffer.lines.begin()) {
        --line;
        if (!line->changed && line->serial < seen)
            break;
        line->changed = false;
        view.fresh.emplace_back(line->serial, line->text);
    }
}

// After the lock: drops what the buffer dropped, wraps what was copied.
void wrapNewText(uint64_t oldest, gui::IGUIFont* font, int width)
{
    while (!view.lines.empty() && view.lines.front().serial < oldest)
        view.lines.pop_front();
    const auto measure = [font](wchar_t c) {
        const wchar_t one[2] = {c, 0};
        return font ? int(font->getDimension(one).Width) : 0;
    };
    for (auto fresh = view.fresh.rbegin(); fresh != view.fresh.rend(); ++fresh) {
        if (fresh->first < oldest)
            continue;
        // Only the newest lines change: a line already shown is at the back.
        if (view.lines.empty() || view.lines.back().serial < fresh->first)
            view.lines.push_back({fresh->first, {}});
        ViewLine& line = view.lines.back();
        wrapConsoleText(fresh->second, width, measure, view.rows);
        line.rows.clear();
        for (const std::wstring& row : view.rows)
            line.rows.emplace_back(row.c_str());
    }
    view.fresh.clear();
}

class ConsoleRenderLines : public gui::IGUIElement {
public:
    ConsoleRenderLines(gui::IGUIEnvironment* environment, gui::IGUIElement* parent, const core::recti& area)
        : IGUIElement(gui::EGUIET_ELEMENT, environment, parent, -1, area)
    {
    }

    ~ConsoleRenderLines() override
    {
        if (console.lineView == this) {
            console = ConsoleWindow{};
            view.lines.clear();
        }
    }

    void draw() override
    {
        if (!IsVisible)
            return;
        gui::IGUISkin* skin = Environment->getSkin();
        gui::IGUIFont* font = skin ? skin->getFont() : nullptr;
        if (skin)
            skin->draw3DSunkenPane(this, skin->getColor(gui::EGDC_3D_LIGHT), true, true, AbsoluteRect,
                                   &AbsoluteClippingRect);
        const int h = lineHeight(font);
        uint64_t oldest = 0;
        {
            MutexLock hold(consoleOutputLock());
            takeNewText(consoleBuffer(), oldest);
        }
        wrapNewText(oldest, font, AbsoluteRect.getWidth());
        showScroll();
        if (font && skin)
            drawLines(font, skin->getColor(gui::EGDC_BUTTON_TEXT), h);
        IGUIElement::draw();
    }

    bool OnEvent(const SEvent& event) override
    {
        if (event.EventType == EET_MOUSE_INPUT_EVENT && event.MouseInput.Event == EMIE_MOUSE_WHEEL) {
            const ConsoleScroll scroll = consoleScroll();
            setConsoleScrollPosition(int(float(scroll.position) - event.MouseInput.Wheel * 3.f));
            return true;
        }
        if (event.EventType == EET_KEY_INPUT_EVENT && event.KeyInput.PressedDown && onKey(event))
            return true;
        return Parent ? Parent->OnEvent(event) : false;
    }

private:
    void showScroll()
    {
        gui::IGUIScrollBar* bar = console.scrollBar;
        if (!bar)
            return;
        if (console.shownMaximum != view.scrollMaximum) {
            bar->setMax(view.scrollMaximum);
            console.shownMaximum = view.scrollMaximum;
        }
        if (bar->getPos() != view.scrollPosition)
            bar->setPos(view.scrollPosition);
        console.shownPosition = bar->getPos();
    }

    void drawLines(gui::IGUIFont* font, video::SColor colour, int h)
    {
        if (view.lines.empty())
            return;
        auto line = std::prev(view.lines.end());
        for (int back = view.scrollMaximum - view.scrollPosition; back > 0 && line != view.lines.begin(); --back)
            --line;
        int top = AbsoluteRect.LowerRightCorner.Y - 2 - h;
        const int limit = AbsoluteRect.UpperLeftCorner.Y + console.titleHeight - h;
        const int left = AbsoluteRect.UpperLeftCorner.X + 4, right = AbsoluteRect.LowerRightCorner.X - 2;
        while (true) {
            for (auto row = line->rows.rbegin(); row != line->rows.rend(); ++row) {
                if (top <= limit)
                    return;
                font->draw(*row, core::recti(left, top, right, top + h), colour, false, false,
                           &AbsoluteClippingRect);
                top -= h;
            }
            if (line == view.lines.begin())
                return;
            --line;
        }
    }

    bool onKey(const SEvent& event)
    {
        const int h = lineHeight(skinFont(Environment));
        const int page = std::max(AbsoluteRect.getHeight() / h, 1);
        const ConsoleScroll scroll = consoleScroll();
        switch (event.KeyInput.Key) {
        case KEY_PRIOR: setConsoleScrollPosition(scroll.position - page); return true;
        case KEY_NEXT: setConsoleScrollPosition(scroll.position + page); return true;
        case KEY_HOME: setConsoleScrollPosition(0); return true;
        case KEY_UP: setConsoleScrollPosition(scroll.position - 1); return true;
        case KEY_DOWN: setConsoleScrollPosition(scroll.position + 1); return true;
        case KEY_END:
            setConsoleScrollPosition(scroll.maximum);
            return Parent && Parent->OnEvent(event);
        default: break;
        }
        if (event.KeyInput.Char && console.inputLine && console.inputLine->OnEvent(event))
            return Environment->setFocus(console.inputLine);
        return false;
    }
};

bool onWindowEvent(const GUIEvent& event)
{
    if (event.EventType == GEVT_Closed) {
        toggleConsole();
        return true;
    }
    if (event.EventType != GEVT_Clicked || !console.window || !appState.engineDevice)
        return false;
    const core::position2di cursor = appState.engineDevice->getCursorControl()->getPosition();
    const core::vector2di at = cursor - console.window->getAbsolutePosition().UpperLeftCorner;
    if (at.X < 4 || at.X > 580 || at.Y < console.titleHeight + 2 || at.Y > viewBottom)
        return false;
    appState.engineDevice->getGUIEnvironment()->setFocus(console.scrollBar);
    return true;
}

bool onInputLineEvent(const GUIEvent& event)
{
    if (event.EventType != GEVT_EditBox_Enter_Pressed)
        return false;
    if (!console.inputLine)
        return true;
    const std::wstring line = console.inputLine->getText();
    if (!line.empty()) {
        console.inputLine->setText(L"");
        runConsoleCommand(line, true);
    }
    return true;
}

} // namespace

void createConsoleWindow()
{
    if (appState.engineDevice)
        createConsoleWindowIn(appState.engineDevice->getGUIEnvironment());
}

void createConsoleWindowIn(gui::IGUIEnvironment* environment)
{
    if (!environment || console.window)
        return;
    gui::IGUISkin* skin = environment->getSkin();
    const int t = (skin ? skin->getSize(gui::EGDS_WINDOW_BUTTON_WIDTH) : 0) + 4;
    const int h = lineHeight(skinFont(environment));
    console.titleHeight = t;
    console.environment = environment;
    // Our own window and input line: the engine's copy their texts every frame they are drawn.
    console.window = new gui::CGUIPlainWindow(environment, environment->getRootGUIElement(), consoleWindowId,
                                              {windowLeft, windowTop, windowRight, windowBottom});
    console.window->drop(); // the root holds it
    console.window->setText(L"Console");
    auto* lines = new ConsoleRenderLines(environment, console.window, {4, t + 2, viewRight, viewBottom});
    lines->drop(); // the window holds it
    console.lineView = lines;
    console.scrollBar = environment->addScrollBar(false, {580, t + 2, 598, viewBottom}, console.window, -1);
    console.scrollBar->setPos(0);
    console.scrollBar->setMax(0);
    console.scrollBar->setSmallStep(2);
    console.scrollBar->setLargeStep(5);
    setConsoleVisibleLines(unsigned(std::max(viewBottom - t, 0) / h));
    console.inputLine = new ConsoleInputLine(environment, console.window, consoleInputLineId, {4, 472, 596, 494});
    console.inputLine->drop(); // the window holds it
    bindConsoleWindowCallbacks();
    toggleConsole();
}

void bindConsoleWindowCallbacks()
{
    bindGuiCallbackFunction(consoleWindowId, onWindowEvent);
    bindGuiCallbackFunction(consoleInputLineId, onInputLineEvent);
}

void toggleConsole()
{
    if (!console.window)
        return;
    gui::IGUIEnvironment* environment = console.environment;
    if (console.window->isVisible()) {
        hideConsole();
        return;
    }
    console.window->setVisible(true);
    if (gui::IGUIElement* parent = console.window->getParent())
        parent->bringToFront(console.window);
    environment->setFocus(console.inputLine);
}

void hideConsole()
{
    if (!console.window)
        return;
    gui::IGUIEnvironment* environment = console.environment;
    console.window->setVisible(false);
    if (focusInsideWindow(environment))
        environment->removeFocus(environment->getFocus());
}

bool consoleVisible() { return console.window && console.window->isVisible(); }

void showInterfaceScriptFault()
{
    std::string report;
    if (!takeInterfaceScriptFault(report))
        return;
    // Through the log, so that log.txt has it too; the console copies every log line, this one last.
    logError("Interface script error at %s\n", report.c_str());
    if (!consoleVisible())
        toggleConsole();
}

gui::IGUIElement* consoleLineView() { return console.lineView; }
gui::IGUIElement* consoleWindowElement() { return console.window; }
